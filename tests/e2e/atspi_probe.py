"""Reads and drives a running program through the AT-SPI registry, as a screen reader does.

Run with Debian's /usr/bin/python3 (pyatspi is a Debian module):
  atspi_probe.py PID tree              one line per object: role|name|states|labelled-by|description
  atspi_probe.py PID text NAME         the text of the object named NAME
  atspi_probe.py PID set-text NAME T   EditableText.setTextContents(T): prints "no editable text"
                                       when the object offers none, else the call's answer
  atspi_probe.py PID extents NAME      "X Y WIDTH HEIGHT" of the object on the screen, in the
                                       program's own (device-independent) pixels
Exit status 3 when the program is not (yet) in the registry, 4 when NAME is not found.
"""
import sys

import pyatspi


def application(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        try:
            if app is not None and app.get_process_id() == pid:
                return app
        except Exception:  # an application that went away while being listed
            continue
    sys.exit(3)


def walk(accessible):
    yield accessible
    for child in accessible:
        if child is not None:
            yield from walk(child)


def labelled_by(accessible):
    names = []
    for relation in accessible.getRelationSet():
        if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
            names += [relation.getTarget(i).name for i in range(relation.getNTargets())]
    return ",".join(names)


def states(accessible):
    return ",".join(sorted(pyatspi.stateToString(s) for s in accessible.getState().getStates()))


def find(app, name):
    for accessible in walk(app):
        if accessible.name == name and accessible.getRoleName() not in ("label", "application"):
            return accessible
    sys.exit(4)


def main():
    pid, command = int(sys.argv[1]), sys.argv[2]
    app = application(pid)
    if command == "tree":
        for accessible in walk(app):
            if accessible is app:
                continue
            print("|".join([accessible.getRoleName(), accessible.name, states(accessible),
                            labelled_by(accessible), accessible.description]))
    elif command == "text":
        text = find(app, sys.argv[3]).queryText()
        print(text.getText(0, -1))
    elif command == "set-text":
        try:
            editable = find(app, sys.argv[3]).queryEditableText()
        except NotImplementedError:
            print("no editable text")
            return
        print(editable.setTextContents(sys.argv[4]))
    elif command == "extents":
        box = find(app, sys.argv[3]).queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        print(box.x, box.y, box.width, box.height)
    else:
        sys.exit(2)


main()
