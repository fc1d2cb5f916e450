"""Asks a plug-in's editor, through the independent Python CLAP host (clap_probe.py) in an X11
window of its own, for every width from 600 to 2000 at a few heights, and prints what came of
it as records:

    python3 probe_sizes.py PLUGIN.clap

- "size" for the first few requests whose answer does not hold, with what adjust_size
  answered, what set_size said, the size then, and what adjust_size answers for its own answer;
- "sizes": how many requests were made, how many answers set_size refused, how many left the
  editor at another size, how many changed when adjusted again, and how many widths came back
  as asked for a tall window (each is a size of its own);
- "done": the X errors counted in the process.
Needs a display (DISPLAY, e.g. under xvfb-run)."""
import sys

import clap_probe
from probe_gui import close_editor, finish, open_editor, size_text

HEIGHTS = (277, 554, 2000)


def main(path):
    x = clap_probe.X11()
    lib = clap_probe.Library(path, full_host=True)
    inst = lib.create()
    ui, window = open_editor(lib, inst, x)
    if ui is None:
        print("open-failed")
        return 1
    lib.pump(inst, 0.3)

    checked = refused = moved = changed = widths = shown = 0
    for width in range(600, 2001):
        for height in HEIGHTS:
            checked += 1
            adjusted = ui.adjust(width, height)
            accepted = adjusted is not None and ui.set_size(*adjusted)
            now = ui.size()
            again = ui.adjust(*adjusted) if adjusted else None
            bad = (not accepted, now != adjusted, again != adjusted)
            refused, moved, changed = refused + bad[0], moved + bad[1], changed + bad[2]
            if height == 2000 and adjusted and adjusted[0] == width:
                widths += 1
            if any(bad) and shown < 5:
                shown += 1
                print("size request=%s adjusted=%s set=%s now=%s again=%s" % (
                    size_text((width, height)), size_text(adjusted), accepted, size_text(now), size_text(again)))
        if width % 200 == 0:
            lib.pump(inst, 0.01)

    print("sizes checked=%d refused=%d moved=%d changed=%d widths=%d" % (checked, refused, moved, changed, widths))
    close_editor(ui, x, window)
    return finish(lib, x, inst)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
