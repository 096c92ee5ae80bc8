"""Reads and drives a running program through the AT-SPI registry, as a screen reader does.

Run with Debian's /usr/bin/python3 (pyatspi is a Debian module):
  atspi_probe.py PID tree              one line per object: role|name|states|labelled-by|description
  atspi_probe.py PID text NAME         the text of the object named NAME
  atspi_probe.py PID set-text NAME T   EditableText.setTextContents(T): prints "no editable text"
                                       when the object offers none, else the call's answer
  atspi_probe.py PID extents NAME      "X Y WIDTH HEIGHT" of the object on the screen, in the
                                       program's own (device-independent) pixels
  atspi_probe.py PID char-extents NAME
                                       "OFFSET X Y WIDTH HEIGHT" of each character of the
                                       object's text that has a place on the screen, one line
                                       each, in the pixels of extents above
  atspi_probe.py PID offset-at NAME X Y
                                       the offset of the character at screen point X Y, -1 none
  atspi_probe.py PID menu-after CMD... runs CMD (a right click, say) and prints the entries of the
                                       popup menu that it opens, one per line ("-" for a
                                       separator), as a reader announces them. Qt lists no popup
                                       among the program's children: the menu is the source of
                                       the event that says it is showing.
Exit status 3 when the program is not (yet) in the registry, 4 when NAME is not found, 5 when
no menu showed within 10 seconds.
"""
import subprocess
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


def menu_after(pid, command):
    entries = []

    def on_showing(event):
        try:
            menu = event.source
            if menu.get_process_id() != pid or menu.getRoleName() != "popup menu":
                return
            for item in menu:
                entries.append("-" if item.getRoleName() == "separator" else item.name)
        except Exception:  # an object that went away while being read
            return
        pyatspi.Registry.stop()

    def run_command():
        subprocess.run(command, check=True)
        return False

    from gi.repository import GLib
    pyatspi.Registry.registerEventListener(on_showing, "object:state-changed:showing")
    GLib.idle_add(run_command)
    GLib.timeout_add_seconds(10, pyatspi.Registry.stop)
    pyatspi.Registry.start()
    if not entries:
        sys.exit(5)
    print("\n".join(entries))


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
    elif command == "char-extents":
        text = find(app, sys.argv[3]).queryText()
        for offset in range(text.characterCount):
            box = text.getCharacterExtents(offset, pyatspi.DESKTOP_COORDS)
            if box[2] > 0:
                print(offset, *box)
    elif command == "offset-at":
        text = find(app, sys.argv[3]).queryText()
        print(text.getOffsetAtPoint(int(sys.argv[4]), int(sys.argv[5]), pyatspi.DESKTOP_COORDS))
    elif command == "menu-after":
        menu_after(pid, sys.argv[3:])
    else:
        sys.exit(2)


main()
