#!/usr/bin/env python3
"""Writes the seed corpus of every fuzz target, one folder per target, from Ombrex's own files:
the factory presets and the default user preset, a state saved by the test host and a globals
file written by the plug-in (fuzz/seeds/), the hostile documents the plug-in must refuse, small
zip archives made here, the build's factory archive, and a few event blocks.

    make_seeds.py OUT_FOLDER [FACTORY_ARCHIVE]
"""
import io
import pathlib
import shutil
import struct
import sys
import warnings
import zipfile

HERE = pathlib.Path(__file__).resolve().parent
REPO = HERE.parent
PRESETS = sorted((REPO / "resources" / "presets").rglob("*.vlpreset"))


def repeated(text, times):
    return text * times


def hostile_documents():
    """Documents that made the framework's XML parser crash or expand without end, in sizes just
    past our limits (256 levels) so that a run reads them quickly."""
    entities = "".join('<!ENTITY %s "%s">' % (c, repeated("&%s;" % chr(ord(c) - 1), 10)) for c in "bcdefghij")
    return {
        "recursive-entity": '<!DOCTYPE r [<!ENTITY a "&xa;">]><OmbrexSettings x="&a;"><Parameters/></OmbrexSettings>',
        "exponential-entities": '<!DOCTYPE r [<!ENTITY a "%s">%s]><OmbrexSettings PresetName="&j;"><Parameters/></OmbrexSettings>'
        % (repeated("ha", 10), entities),
        "comment-quote-in-start-tag": '<OmbrexSettings <!-- " --> >' + repeated("<a>", 300),
        "unknown-entity-as-markup": "<OmbrexSettings><Parameters>&" + repeated("<a>", 300) + ";</Parameters></OmbrexSettings>",
        "deep-nesting": "<OmbrexSettings>" + repeated("<Parameters>", 300),
        "foreign-root": "<Foreign><Parameters/></Foreign>",
        "byte-order-mark-only": "\ufeff",
        "no-parameters": '<OmbrexSettings PresetName="No Parameters" Version="65536"/>',
        "partial": '<OmbrexSettings PresetName="Partial"><Parameters><PARAM id="Cutoff" value="1200.0"/>'
        '<PARAM id="Voices" value="banana"/><PARAM id="Tune" value="1e999"/><PARAM id="Unknown" value="1"/>'
        "</Parameters></OmbrexSettings>",
        "lower-case-tag": '<ombrexsettings PresetName="lower"><Parameters><PARAM id="Volume" value="-6"/></Parameters></ombrexsettings>',
        "old-name-attribute": '<OmbrexSettings presetName="" PresetName="Both"><PluginState PresetName="Inner"/><Parameters/></OmbrexSettings>',
        "character-references": '<OmbrexSettings PresetName="&#x263A; &amp; &#169; &lt;&gt;"><Parameters><![CDATA[x]]><?pi x?><!-- c --></Parameters></OmbrexSettings>',
    }


def host_state(text):
    data = text.encode("utf-8")
    return b"VC2!" + struct.pack("<I", len(data)) + data


def write(folder, name, data):
    folder.mkdir(parents=True, exist_ok=True)
    (folder / name).write_bytes(data if isinstance(data, bytes) else data.encode("utf-8"))


def documents(folder):
    """The factory presets, the default preset and the hostile documents, as files."""
    for preset in PRESETS:
        shutil.copyfile(preset, folder / ("%s-%s" % (preset.parent.name, preset.name)))
    for name, text in hostile_documents().items():
        write(folder, name + ".vlpreset", text)


def settings_document_seeds(folder):
    documents(folder)
    text = PRESETS[0].read_text(encoding="utf-8")
    write(folder, "utf8-bom.vlpreset", b"\xef\xbb\xbf" + text.encode("utf-8"))
    write(folder, "utf16-le.vlpreset", b"\xff\xfe" + text.encode("utf-16-le"))
    write(folder, "utf16-be.vlpreset", b"\xfe\xff" + text.encode("utf-16-be"))
    write(folder, "crlf.vlpreset", text.replace("\n", "\r\n"))


def host_state_seeds(folder):
    for seed in (HERE / "seeds" / "host_state").iterdir():
        shutil.copyfile(seed, folder / seed.name)
    for preset in PRESETS:
        text = preset.read_text(encoding="utf-8").replace('Version="65536"', 'Version="65536" uiWidth="1400" uiHeight="646"')
        write(folder, "%s-%s.state" % (preset.parent.name, preset.stem), host_state(text))
    for name, text in hostile_documents().items():
        write(folder, name + ".state", host_state(text))
    write(folder, "empty-record.state", b"VC2!" + bytes(4))
    write(folder, "blanks.state", host_state("   "))
    write(folder, "length-beyond-data.state", b"VC2!" + struct.pack("<I", 0x7FFFFFFF) + b"<OmbrexSettings><Parameters/></OmbrexSettings>")


def globals_file_seeds(folder):
    written = (HERE / "seeds" / "globals_file" / "Ombrex_globals.txt").read_text(encoding="utf-8")
    write(folder, "Ombrex_globals.txt", written)
    write(folder, "changed.txt", written.replace('uiWidth="1200"', 'uiWidth="1733"').replace('panelColor="0"', 'panelColor="4"')
          .replace('mpeMode="0"', 'mpeMode="1"').replace('atAttack="50.0"', 'atAttack="12.5"'))
    write(folder, "hand-edited.txt", '<OmbrexGlobals uiHeight="700" saveAudio="1" atRelease="abc" standaloneMidiChannel="99"/>')
    write(folder, "other-root.txt", '<Settings uiWidth="-5" uiHeight="99999" pbOverrideRange="1000" atAttack="nan"/>')
    for name, text in hostile_documents().items():
        write(folder, name + ".txt", text)


# The presets of the small library the favourites and cache targets read (fuzz/support/SmallLibrary.h).
SMALL_LIBRARY = ["Factory/BASS/Low.vlpreset", "Factory/PAD/Wide.vlpreset", "User/Broken.vlpreset",
                 "User/Link.vlpreset", "User/Mine.vlpreset", "User/Sample.vlpreset"]


def favorites_seeds(folder):
    def favorites(paths, root="Favorites"):
        children = "".join('\r\n  <Favorite path="%s"/>' % p for p in paths)
        return '<?xml version="1.0" encoding="UTF-8"?>\r\n\r\n<%s version="1.0">%s\r\n</%s>\r\n' % (root, children, root)

    write(folder, "all.xml", favorites(SMALL_LIBRARY))
    write(folder, "one.xml", favorites(["User/Mine.vlpreset"]))
    write(folder, "duplicates.xml", favorites(["User/Mine.vlpreset", "User/Mine.vlpreset", "Factory/BASS/Low.vlpreset"]))
    write(folder, "to-prune.xml", favorites(["User/Gone.vlpreset", "User/Folder.vlpreset", "User/notes.txt",
                                             "../Outside.vlpreset", "/etc/passwd", ""]))
    write(folder, "odd-paths.xml", favorites(["./User//Mine.vlpreset", "User\\Mine.vlpreset", "user/mine.VLPRESET",
                                              "~Mine.vlpreset", "~/User/Mine.vlpreset"]))
    write(folder, "capitals.xml", favorites(["User/Sample.vlpreset"], "FAVORITES"))
    write(folder, "other-root.xml", favorites(["User/Mine.vlpreset"], "Favourites"))
    for name, text in hostile_documents().items():
        write(folder, name + ".xml", text)


def preset_cache_seeds(folder):
    def cache(entries, version="2", count=None):
        children = "".join('\r\n  <Preset path="%s" name="%s" type="%s" size="%s" modified="%s"/>' % e for e in entries)
        count = len(entries) if count is None else count
        return ('<?xml version="1.0" encoding="UTF-8"?>\r\n\r\n<PresetCache version="%s" pluginName="Ombrex" fileCount="%d">%s\r\n'
                "</PresetCache>\r\n" % (version, count, children))

    names = [("Low", 2), ("Wide", 2), ("", 2), ("Outside", 2), ("Mine", 2), ("Sample", 3)]
    entries = [(path, name, kind, 180, 1767268800123456789) for path, (name, kind) in zip(SMALL_LIBRARY, names)]
    write(folder, "trusted.xml", cache(entries))
    write(folder, "old-version.xml", cache(entries, "1"))
    write(folder, "count-off-by-one.xml", cache(entries, "2", 5))
    write(folder, "stale-and-odd.xml", cache([("User/Gone.vlpreset", "Gone", 2, 1, 1), ("User/Mine.vlpreset", "", 7, -5, -1),
                                              ("User/Mine.vlpreset", "Twice", 3, 99999999999999999999, 9223372036854775807),
                                              ("../Outside.vlpreset", "Outside", 2, 0, 0)], "2", 6))
    write(folder, "no-attributes.xml", '<PresetCache version="2" fileCount="6"><Preset/><Preset path="User/Mine.vlpreset"/></PresetCache>')
    for name, text in hostile_documents().items():
        write(folder, name + ".xml", text)


def zip_bytes(entries, compression=zipfile.ZIP_DEFLATED):
    """An archive of (name, data) entries; data None makes a folder entry, ("link", target) a link."""
    warnings.filterwarnings("ignore", "Duplicate name", UserWarning)
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", compression) as archive:
        for name, data in entries:
            info = zipfile.ZipInfo(name, date_time=(2026, 1, 1, 12, 0, 0))
            info.compress_type = compression
            if data is None:
                info.external_attr = (0o40755 << 16) | 0x10
                archive.writestr(info, b"")
            elif isinstance(data, tuple):
                info.create_system = 3
                info.external_attr = 0o120777 << 16
                archive.writestr(info, data[1])
            else:
                info.external_attr = 0o100644 << 16
                archive.writestr(info, data)
    return out.getvalue()


def zip_seeds(folder, factory_archive):
    preset = PRESETS[0].read_bytes()
    write(folder, "one-preset.zip", zip_bytes([("Mine.vlpreset", preset)]))
    write(folder, "stored.zip", zip_bytes([("A/one.vlpreset", b"1"), ("B/Deep/two.vlpreset", b"2")], zipfile.ZIP_STORED))
    write(folder, "folders.zip", zip_bytes([("A/", None), ("A/one.vlpreset", b"1"), ("Empty/", None)]))
    write(folder, "macosx.zip", zip_bytes([("Factory/FX/x.vlpreset", b"x"), ("__MACOSX/Factory/._x.vlpreset", b"\x00\x05\x16\x07")]))
    write(folder, "duplicates.zip", zip_bytes([("Same.vlpreset", b"first"), ("Same.vlpreset", b"second")]))
    write(folder, "file-then-folder.zip", zip_bytes([("A", b"file"), ("A/", None), ("A/b", b"b")]))
    write(folder, "own-staging-names.zip", zip_bytes([(".unpacking/x.vlpreset", b"x"), (".unpacking(2)", b"f"), ("a.vlpreset", b"a")]))
    write(folder, "backslashes.zip", zip_bytes([("User\\Win\\p.vlpreset", b"p")]))
    write(folder, "dot-segments.zip", zip_bytes([("./A//b.vlpreset", b"b"), ("A/./c.vlpreset", b"c")]))
    write(folder, "tilde-names.zip", zip_bytes([("~Backup.vlpreset", b"b"), ("~/x.vlpreset", b"x"), ("~root/y", b"y")]))
    for i, name in enumerate(["../escape.vlpreset", "A/../../escape.vlpreset", "..\\escape.vlpreset",
                              "/tmp/absolute.vlpreset", "C:\\escape.vlpreset", "A/.."]):
        write(folder, "hostile-%d.zip" % i, zip_bytes([("first.vlpreset", b"1"), (name, b"evil"), ("after.vlpreset", b"3")]))
    write(folder, "link.zip", zip_bytes([("link", ("link", b"../../outside")), ("link/through.vlpreset", b"x")]))
    write(folder, "bomb.zip", zip_bytes([("big.vlpreset", bytes(2 * 1024 * 1024))]))
    write(folder, "empty.zip", zip_bytes([]))
    if factory_archive is not None and factory_archive.is_file():
        for count in (1, 4):
            write(folder, "factory-first-%d.zip" % count, first_entries(factory_archive.read_bytes(), count))


def first_entries(archive, count):
    """The first entries of an archive, byte for byte as its writer made them (local records,
    central directory records), with an end record to match: small seeds in the form the
    build's factory archive has."""
    end = archive.rindex(b"PK\x05\x06")
    directory_size, directory_offset = struct.unpack_from("<II", archive, end + 12)
    records, position = [], directory_offset
    while len(records) < count + 1 and position < directory_offset + directory_size:
        name_length, extra_length, comment_length = struct.unpack_from("<HHH", archive, position + 28)
        length = 46 + name_length + extra_length + comment_length
        records.append((struct.unpack_from("<I", archive, position + 42)[0], archive[position:position + length]))
        position += length
    kept = records[:count]
    local_end = records[count][0] if len(records) > count else directory_offset
    directory = b"".join(record for _, record in kept)
    return (archive[:local_end] + directory
            + struct.pack("<4sHHHHIIH", b"PK\x05\x06", 0, 0, len(kept), len(kept), len(directory), local_end, 0))


def event(kind, time, body):
    return struct.pack("<BH", kind, time) + body


def note(kind, time, key, velocity, channel=0, note_id=-1):
    # note_id, port_index, channel, key, then (after padding) the velocity.
    return event(kind, time, struct.pack("<ihhh6xd", note_id, 0, channel, key, velocity))


def block(frames, events, transport=None):
    flags = 1 if transport is not None else 0
    data = struct.pack("<HB", frames, flags)
    if transport is not None:
        data += transport
    return data + struct.pack("<B", len(events)) + b"".join(events)


def param(time, index, value):
    # param_id (an index into our parameters), cookie, note_id, port_index, channel, key, value.
    return event(5, time, struct.pack("<I4xQihhh6xd", index, 0, -1, -1, -1, -1, value))


def midi(time, status, data1, data2):
    return event(10, time, struct.pack("<H3B3x", 0, status, data1, data2))


def expression(time, expression_id, value, channel=0, key=60):
    # expression_id, note_id, port_index, channel, key, value.
    return event(4, time, struct.pack("<iihhh2xd", expression_id, -1, 0, channel, key, value))


def transport_record(tempo):
    # The whole record as the host writes it, header included (the target rewrites the header).
    body = struct.pack("<I4xqqddqqqqqiHH", 1 | 16, 0, 0, tempo, 0.0, 0, 0, 0, 0, 0, 1, 4, 4)
    return struct.pack("<IIHHI", 16 + len(body), 0, 0, 9, 0) + body


def event_seeds(folder):
    header = struct.pack("<BB", 1, 4)  # 48 kHz, blocks of up to 512 frames
    write(folder, "note.bin", header + block(512, [note(0, 0, 60, 0.8)]) + block(512, [note(1, 100, 60, 0.5)]) + block(256, []))
    write(folder, "chord-poly.bin", header + block(512, [param(0, 40, 8.0)] + [note(0, i * 10, 60 + i * 4, 0.9) for i in range(4)])
          + block(512, [midi(0, 0xB0, 123, 0)]))
    write(folder, "sweep.bin", header + block(512, [note(0, 0, 48, 1.0)] + [param(i * 32, 6, 20.0 + i * 700.0) for i in range(16)])
          + block(512, [param(0, 28, 4.0), midi(10, 0xE0, 0, 127)]))
    write(folder, "expression.bin", header + block(512, [note(0, 0, 60, 0.7, 1), expression(64, 0, 0.5, 1), expression(128, 3, 2.0, 1),
                                                         midi(200, 0xD1, 90, 0)]))
    write(folder, "transport.bin", header + block(512, [param(0, 15, 1.0), note(0, 0, 72, 0.6)], transport_record(140.0))
          + block(512, [], transport_record(float("nan"))))
    write(folder, "sustain-latch.bin", header + block(512, [midi(0, 0x90, 60, 100), midi(5, 0xB0, 64, 127), midi(50, 0x80, 60, 0)])
          + block(512, [midi(0, 0xB0, 120, 0)]))
    write(folder, "long-blocks.bin", struct.pack("<BB", 3, 7) + block(8192, [note(0, 0, 36, 1.0), note(0, 4000, 84, 1.0)]))


def main():
    out = pathlib.Path(sys.argv[1])
    factory_archive = pathlib.Path(sys.argv[2]) if len(sys.argv) > 2 else None
    shutil.rmtree(out, ignore_errors=True)

    targets = {
        "host_state": host_state_seeds,
        "settings_document": settings_document_seeds,
        "globals_file": globals_file_seeds,
        "preset_metadata": documents,
        "zip_extract": lambda folder: zip_seeds(folder, factory_archive),
        "process_events": event_seeds,
        "favorites": favorites_seeds,
        "preset_cache": preset_cache_seeds,
    }
    for name, make in targets.items():
        folder = out / name
        folder.mkdir(parents=True)
        make(folder)
        print("%s: %d seeds" % (name, len(list(folder.iterdir()))))


if __name__ == "__main__":
    main()
