#!/usr/bin/env python3
"""Input on GNOME for the desktop tests, through mutter's RemoteDesktop D-Bus:
a keyboard and a pointer for as long as this runs, spoken to as the pointer
helper of the Wayland tests is. Reads commands, one a line, from standard
input, and answers each with "ok" once mutter has taken it:
  key NAME...   each key pressed and released in turn (X keysym names: a,
                Escape, Return, Tab, space, Left, Right, Up, Down); A+B
                holds A while B is typed (Control_L+space)
  move DX DY    the pointer by so much                 click   the left button
One session is kept open throughout: mutter drops the first key a new
session sends, so "ready" comes only after a first key has been spent.
"""
import sys
import time

import dbus

KEYSYMS = {"Escape": 0xFF1B, "Return": 0xFF0D, "Tab": 0xFF09, "space": 0x20, "Left": 0xFF51,
           "Up": 0xFF52, "Right": 0xFF53, "Down": 0xFF54, "Shift_L": 0xFFE1, "Control_L": 0xFFE3}
BTN_LEFT = 0x110


def keysym(name):
    if name in KEYSYMS:
        return KEYSYMS[name]
    if len(name) == 1:
        return ord(name)
    raise ValueError(name)


def main():
    bus = dbus.SessionBus()
    desktop = dbus.Interface(bus.get_object("org.gnome.Mutter.RemoteDesktop", "/org/gnome/Mutter/RemoteDesktop"),
                             "org.gnome.Mutter.RemoteDesktop")
    path = desktop.CreateSession()
    session = dbus.Interface(bus.get_object("org.gnome.Mutter.RemoteDesktop", path),
                             "org.gnome.Mutter.RemoteDesktop.Session")
    session.Start()
    # Shift alone types nothing anywhere, and spends the lost first key.
    session.NotifyKeyboardKeysym(KEYSYMS["Shift_L"], True)
    session.NotifyKeyboardKeysym(KEYSYMS["Shift_L"], False)
    print("ready", flush=True)
    for line in sys.stdin:
        words = line.split()
        if not words:
            continue
        try:
            if words[0] == "key":
                for chord in words[1:]:
                    syms = [keysym(name) for name in chord.split("+")]
                    # Apart: a press and its release (or a modifier and its
                    # key) in one moment may be taken out of order.
                    for sym in syms:
                        session.NotifyKeyboardKeysym(sym, True)
                        time.sleep(0.03)
                    for sym in reversed(syms):
                        session.NotifyKeyboardKeysym(sym, False)
                        time.sleep(0.03)
                    # No faster than a user types: a GTK dialog moves its
                    # focus and updates its selection between keys, and
                    # takes the keys that come before it has out of order.
                    time.sleep(0.25)
            elif words[0] == "move":
                session.NotifyPointerMotionRelative(float(words[1]), float(words[2]))
            elif words[0] == "click":
                session.NotifyPointerButton(BTN_LEFT, True)
                session.NotifyPointerButton(BTN_LEFT, False)
            else:
                print("unknown: " + line.strip(), flush=True)
                continue
        except (ValueError, IndexError):
            print("unknown: " + line.strip(), flush=True)
            continue
        print("ok", flush=True)
    session.Stop()


if __name__ == "__main__":
    main()
