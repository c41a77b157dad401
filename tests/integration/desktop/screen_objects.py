#!/usr/bin/python3
# Prints what the accessibility bus shows of the applications with the given process ids (all
# applications without arguments): one line per object, depth-first, with its role, name, screen
# box and whether it is showing, separated by TABs. Tabs and line breaks in names become spaces.
import sys

import pyatspi


def clean(text):
    return (text or "").replace("\t", " ").replace("\n", " ").replace("\r", " ")


def walk(node, depth, out):
    if node is None:
        return
    try:
        states = node.getState()
        showing = states.contains(pyatspi.STATE_SHOWING)
        try:
            box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            extents = (box.x, box.y, box.width, box.height)
        except NotImplementedError:
            extents = (0, 0, 0, 0)
        out.append("\t".join([str(depth), clean(node.getRoleName()), clean(node.name)] +
                             [str(v) for v in extents] + ["1" if showing else "0"]))
        for index in range(node.childCount):
            walk(node.getChildAtIndex(index), depth + 1, out)
    except Exception:  # an object that went away while it was read
        pass


def main():
    wanted = {int(a) for a in sys.argv[1:]}
    out = []
    desktop = pyatspi.Registry.getDesktop(0)
    for index in range(desktop.childCount):
        app = desktop.getChildAtIndex(index)
        if app is None:
            continue
        try:
            pid = app.get_process_id()
        except Exception:
            continue
        if wanted and pid not in wanted:
            continue
        walk(app, 0, out)
    print("\n".join(out))


main()
