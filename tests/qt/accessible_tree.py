#!/usr/bin/python3
# Prints the accessible tree of one window of a program, as a screen reader
# finds it on the AT-SPI bus: a line per object below the window, indented by
# depth, "role<TAB>name<TAB>focusable|-<TAB>label's name|-", the last field the
# name of the object that the control's labelled-by relation points to.
# Usage: accessible_tree.py APPLICATION WINDOW_TITLE
# Exit 2 when the application or the window is not (yet) on the bus.
import sys

import pyatspi


def find_window(application, title):
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is None or app.name != application:
            continue
        for window in app:
            if window is not None and window.name == title:
                return window
    return None


def labelled_by(node):
    for relation in node.getRelationSet():
        if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY and relation.getNTargets() > 0:
            return relation.getTarget(0).name or ""
    return "-"


def walk(node, depth):
    for child in node:
        if child is None:
            continue
        focusable = child.getState().contains(pyatspi.STATE_FOCUSABLE)
        print("%s%s\t%s\t%s\t%s" % ("  " * depth, child.getRoleName(), child.name,
                                    "focusable" if focusable else "-", labelled_by(child)))
        walk(child, depth + 1)


def main():
    window = find_window(sys.argv[1], sys.argv[2])
    if window is None:
        return 2
    walk(window, 0)
    return 0


sys.exit(main())
