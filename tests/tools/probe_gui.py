"""Opens a plug-in's editor through the independent Python CLAP host (clap_probe.py) in an X11
window of its own, as a desktop host does, and prints what it sees as records:

    python3 probe_gui.py PLUGIN.clap OUT.png

- "opened": the size the plug-in gives, its resize hints, the host window's children and the
  child's size, and the colour in the middle of the window;
- "adjusted": for each request, what adjust_size answers, what set_size says, and the child's
  size once the host's loop has run; at the smallest, largest and default sizes also the colour
  at 37 % of the width across and 20 % of the width down ("plain"), a spot where Ombrex's
  panel shows nothing but its panel colour;
- "cycle": each of three rounds that opens two instances' editors at once and closes them;
- "done": the X errors counted in the process.
Needs a display (DISPLAY, e.g. under xvfb-run)."""
import sys
import time

import clap_probe

REQUESTS = [(600, 277), (2000, 923), (100, 100), (5000, 5000), (1000, 1000), (3000, 500), (1200, 554)]
LOOKED_AT = {(600, 277), (2000, 923), (1200, 554)}


def size_text(size):
    return "%dx%d" % tuple(size) if size else "none"


def child_size(x, window):
    kids = x.children(window)
    if len(kids) != 1:
        return "children-%d" % len(kids)
    g = x.geometry(kids[0])
    return size_text(g[2:]) if g else "gone"


# What a spot shows before the editor has painted it: the host window's grey, or the black of
# the editor's own window.
UNPAINTED = {(0x20, 0x20, 0x20), (0, 0, 0)}


def painted_spot(lib, inst, x, window, where, seconds=30.0):
    """The colour at where(width, height) of the window once the editor has painted there,
    which takes many seconds on a loaded machine."""
    end = time.monotonic() + seconds
    while True:
        x.sync()
        width, height, rows = x.pixels(window)
        column, row = where(width, height)
        spot = rows[row][column]
        if spot not in UNPAINTED or time.monotonic() > end:
            return spot
        lib.pump(inst, 0.1)


def open_editor(lib, inst, x):
    ui = inst.gui()
    if ui is None or not ui.create("x11", False):
        return None, None
    window = x.window(*ui.size())
    ok = ui.set_parent(window) and ui.show()
    return (ui, window) if ok else (None, window)


def close_editor(ui, x, window):
    ui.hide()
    ui.destroy()
    x.destroy(window)


def finish(lib, x, *instances):
    """Destroys the instances, unloads the plug-in and prints the "done" record."""
    for inst in instances:
        inst.destroy()
    lib.close()
    print("done x-errors=%d" % len(x.errors))
    x.close()
    return 0


def main(path, png):
    # The X connection first: on a desktop, the window manager's atoms exist before any plug-in.
    x = clap_probe.X11()
    lib = clap_probe.Library(path, full_host=True)
    inst = lib.create()
    if inst.gui() is None:
        print("no-gui")
        return 0
    ui, window = open_editor(lib, inst, x)
    if ui is None:
        print("open-failed")
        return 1
    lib.pump(inst, 0.1)
    r, g, b = painted_spot(lib, inst, x, window, lambda width, height: (width // 2, height // 2))
    hints = ui.hints()
    x.screenshot(window, png)
    print("opened size=%s can-resize=%s keep-ratio=%s ratio=%d:%d children=%d child=%s centre=%02x%02x%02x" % (
        size_text(ui.size()), ui.can_resize(), hints["keep_ratio"], hints["ratio"][0], hints["ratio"][1],
        len(x.children(window)), child_size(x, window), r, g, b))
    for request in REQUESTS:
        adjusted = ui.adjust(*request)
        done = ui.set_size(*(adjusted or request))
        x.resize(window, *(adjusted or request))
        lib.pump(inst, 0.2)
        x.sync()
        plain = ""
        if request in LOOKED_AT:
            spot = painted_spot(lib, inst, x, window, lambda width, height: (int(0.37 * width), int(0.20 * width)))
            plain = " plain=%02x%02x%02x" % spot
        print("adjusted request=%s result=%s set=%s size=%s child=%s%s" % (
            size_text(request), size_text(adjusted), done, size_text(ui.size()), child_size(x, window), plain))
    close_editor(ui, x, window)

    second = lib.create()
    for round_ in range(3):
        opened = [open_editor(lib, i, x) for i in (inst, second)]
        lib.pump(inst, 0.3)
        x.sync()
        print("cycle round=%d children=%s" % (round_, ",".join(child_size(x, w) for _, w in opened)))
        for ui_, w in reversed(opened):
            if ui_ is not None:
                close_editor(ui_, x, w)
    return finish(lib, x, second, inst)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
