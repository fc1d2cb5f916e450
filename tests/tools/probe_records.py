"""Prints what the independent Python CLAP host (clap_probe.py) sees of a plug-in, as the same
kind of records the test host prints, so that a test can compare the two field by field.

    python3 probe_records.py PLUGIN.clap
"""
import sys

import clap_probe


def quote(text):
    text = "" if text is None else str(text)
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"').replace("\n", "\\n") + '"'


def main(path):
    lib = clap_probe.Library(path, full_host=True)
    for d in lib.descriptors():
        print("plugin id=%s name=%s vendor=%s version=%s description=%s features=%s clap-version=%s" % (
            quote(d["id"]), quote(d["name"]), quote(d["vendor"]), quote(d["version"]),
            quote(d["description"]), quote(",".join(d["features"])), ".".join(str(v) for v in d["clap_version"])))
    inst = lib.create()
    if inst is None:
        print("create failed")
        return 1
    for direction, ports in (("in", inst.audio_ports(True)), ("out", inst.audio_ports(False))):
        for i, p in enumerate(ports or []):
            print("audio-port direction=%s index=%d id=%d name=%s channels=%d type=%s" % (
                direction, i, p["id"], quote(p["name"]), p["channels"], quote(p["type"])))
    for i, p in enumerate(inst.note_ports(True) or []):
        print("note-port direction=in index=%d id=%d name=%s dialects=%d preferred=%d" % (
            i, p["id"], quote(p["name"]), p["dialects"], p["preferred"]))
    for p in inst.params() or []:
        print("param index=%d id=%d name=%s module=%s min=%r max=%r default=%r flags=%d text-default=%s" % (
            p["index"], p["id"], quote(p["name"]), quote(p["module"]), p["min"], p["max"], p["default"],
            p["flags"], quote(inst.to_text(p["id"], p["default"]))))
    pages, _ = inst.remote_pages()
    for i, page in enumerate(pages or []):
        print("remote-page index=%d id=%d section=%s name=%s params=%s" % (
            i, page["id"], quote(page["section"]), quote(page["name"]),
            ",".join("-" if v == 0xFFFFFFFF else str(v) for v in page["params"])))
    inst.destroy()
    for severity, message in lib.log:
        print("log severity=%s message=%s" % (quote(severity), quote(message)))
    lib.close()
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
