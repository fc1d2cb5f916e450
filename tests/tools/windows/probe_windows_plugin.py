#!/usr/bin/env python3
"""Drives the Windows plug-in through the independent Windows host (clap_probe_win, C, under
wine): its export table, descriptor and extensions, a rendered note, a state round trip and
the preset index; and compares the note with the one the Linux plug-in renders from the same
events through the independent Python host. Skips (exit 77) when ../shared is absent.

    probe_windows_plugin.py PLUGIN.clap WORK-FOLDER [LINUX-PLUGIN.clap]

Runs in the wine session of scripts/test.sh --windows (WINEPREFIX, DISPLAY)."""
import json
import math
import os
import struct
import subprocess
import sys
import wave

SKIP = 77
here = os.path.dirname(os.path.abspath(__file__))
shared = os.path.normpath(os.path.join(here, "..", "..", "..", "..", "shared", "tools"))
probe_source = os.path.join(shared, "clap_probe_win")
python_probe = os.path.join(shared, "clap_probe.py")


def fail(message):
    print("FAILED: " + message)
    sys.exit(1)


def run_probe(exe, *args):
    # Output to files: a pipe of ours must not meet a service wine starts.
    out_path = os.path.join(work, "probe.out")
    with open(out_path, "wb") as out, open(os.path.join(work, "probe.err"), "ab") as err:
        code = subprocess.call(["wine", exe] + list(args), stdout=out, stderr=err, stdin=subprocess.DEVNULL,
                               timeout=240)
    text = open(out_path, encoding="utf-8", errors="replace").read().strip()
    try:
        report = json.loads(text.splitlines()[-1]) if text else {}
    except json.JSONDecodeError:
        fail("%s printed no report: %s" % (args[0], text[:400]))
    if code != 0:
        fail("%s exited %d: %s" % (args[0], code, report.get("error", text[:400])))
    if report.get("misuse"):
        fail("%s saw host misuse: %s" % (args[0], report["misuse"]))
    return report


def samples(path):
    """The left channel of a 16-bit PCM or 32-bit float WAV, as floats."""
    data = open(path, "rb").read()
    fmt = data.find(b"fmt ")
    tag, channels, _, _, _, bits = struct.unpack_from("<HHIIHH", data, fmt + 8)
    chunk = data.find(b"data")
    size = struct.unpack_from("<I", data, chunk + 4)[0]
    body = data[chunk + 8: chunk + 8 + size]
    if tag == 3 and bits == 32:
        values = struct.unpack("<%df" % (len(body) // 4), body)
    elif tag == 1 and bits == 16:
        values = [v / 32767.0 for v in struct.unpack("<%dh" % (len(body) // 2), body)]
    else:
        fail("%s: WAV format %d/%d bits" % (path, tag, bits))
    return list(values[0::channels])


def main():
    global work
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    plugin, work = sys.argv[1], sys.argv[2]
    linux_plugin = sys.argv[3] if len(sys.argv) > 3 else ""
    if not os.path.isfile(os.path.join(probe_source, "clap_probe_win.c")):
        print("SKIPPED: %s is absent (the independent Windows host lives in ../shared)" % probe_source)
        return SKIP
    os.makedirs(os.path.join(work, "data"), exist_ok=True)
    exe = subprocess.check_output([os.path.join(probe_source, "build.sh"), work], text=True).strip().splitlines()[-1]

    info = run_probe(exe, "info", plugin)
    if info.get("exports") != ["clap_entry"]:
        fail("exports %s" % info.get("exports"))
    [descriptor] = info["plugins"]
    if (descriptor["id"], descriptor["name"], descriptor["vendor"]) != ("com.velloran.Ombrex", "Ombrex", "Velloran, Inc."):
        fail("descriptor %s" % descriptor)
    first = info["first_plugin"]
    extensions = first["extensions"]
    for wanted in ("clap.state", "clap.params", "clap.note-ports", "clap.audio-ports", "clap.preset-load/2"):
        if not extensions.get(wanted):
            fail("no %s" % wanted)
    if extensions.get("clap.posix-fd-support") or extensions.get("clap.timer-support"):
        fail("a Windows plug-in offers descriptor or timer support: %s" % extensions)
    if first["params"]["count"] != 42:
        fail("%d parameters" % first["params"]["count"])

    wav = os.path.join(work, "windows.wav")
    render = run_probe(exe, "render", plugin, "--out", wav, "--notes", "0:69:0.8:1.5", "--seconds", "2")
    if render["nonfinite"] != 0 or not -40 < render["peak_dbfs"] <= 0:
        fail("render %s" % render)

    state = run_probe(exe, "state", plugin)
    if state["mismatch_count"] != 0 or not state["resave_identical"] or state["bytes"] <= 0:
        fail("state %s" % state)

    index = run_probe(exe, "index", plugin)
    providers = index.get("providers", [])
    presets = sum(l.get("presets", 0) for p in providers for l in p.get("locations", []))
    failed = sum(l.get("failed", 0) for p in providers for l in p.get("locations", []))
    if presets < 100 or failed != 0:
        fail("index found %d presets, %d failed: %s" % (presets, failed, json.dumps(index)[:600]))
    # The factory presets went into the test's own data folder, not the prefix's.
    installed = os.path.join(work, "data", "Velloran", "Ombrex", "Presets", "Factory")
    if not os.path.isdir(installed):
        fail("no factory presets in %s" % installed)

    print("windows plug-in: info, render (peak %.1f dBFS), state (%d bytes), index (%d presets) pass"
          % (render["peak_dbfs"], state["bytes"], presets))

    if not linux_plugin or not os.path.isfile(linux_plugin) or not os.path.isfile(python_probe):
        print("SKIPPED: the comparison with the Linux plug-in (build it first: scripts/test.sh)")
        return 0

    linux_wav = os.path.join(work, "linux.wav")
    env = dict(os.environ, HOME=os.path.join(work, "linux-home"), XDG_DATA_HOME=os.path.join(work, "linux-home", "data"))
    subprocess.check_call([sys.executable, python_probe, linux_plugin, "render", linux_wav, "--notes", "69",
                           "--seconds", "2", "--release-at", "1.5"], env=env, stdout=subprocess.DEVNULL)
    a, b = samples(wav), samples(linux_wav)
    n = min(len(a), len(b))
    if n < 90000:
        fail("the renders hold %d and %d frames" % (len(a), len(b)))
    signal = math.sqrt(sum(x * x for x in b[:n]) / n)
    difference = math.sqrt(sum((x - y) ** 2 for x, y in zip(a[:n], b[:n])) / n)
    below = 20 * math.log10(signal / max(difference, 1e-12))
    # The Linux host writes 16-bit samples, whose rounding alone lies this far below the signal.
    floor = 20 * math.log10(signal / (1 / 32767 / math.sqrt(12)))
    print("the Windows and the Linux note differ by %.1f dB below the signal (16-bit rounding: %.1f dB)" % (below, floor))
    if below < min(60, floor - 6):
        fail("the Windows note differs from the Linux one: only %.1f dB below the signal" % below)
    return 0


if __name__ == "__main__":
    sys.exit(main())
