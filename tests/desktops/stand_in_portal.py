#!/usr/bin/env python3
"""A desktop portal of the test's own on the session bus, in the place of
xdg-desktop-portal: its ScreenCast and Screenshot take every call, and then

  stand_in_portal.py denied   answer each request "denied" (response 1, as a
                              user who said no), a session made first
  stand_in_portal.py silent   never answer any request, as a question nobody
                              is there to see

It prints "ready" once it owns org.freedesktop.portal.Desktop, then a line
for each call ("call INTERFACE.METHOD") and each request closed by its
caller ("closed PATH").
"""
import sys

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

NAME = "org.freedesktop.portal.Desktop"
PATH = "/org/freedesktop/portal/desktop"
SCREENCAST = "org.freedesktop.portal.ScreenCast"
SCREENSHOT = "org.freedesktop.portal.Screenshot"
REQUEST = "org.freedesktop.portal.Request"
PROPERTIES = {SCREENCAST: {"version": dbus.UInt32(4), "AvailableSourceTypes": dbus.UInt32(1),
                           "AvailableCursorModes": dbus.UInt32(3)},
              SCREENSHOT: {"version": dbus.UInt32(2)}}


def say(line):
    print(line, flush=True)


class Request(dbus.service.Object):
    def __init__(self, bus, path):
        super().__init__(bus, path)
        self.path = path

    @dbus.service.method(REQUEST, in_signature="", out_signature="")
    def Close(self):
        say("closed " + self.path)
        self.remove_from_connection()

    @dbus.service.signal(REQUEST, signature="ua{sv}")
    def Response(self, response, results):
        pass


class Portal(dbus.service.Object):
    def __init__(self, bus, mode):
        super().__init__(bus, PATH)
        self.bus, self.mode, self.sessions = bus, mode, 0

    def request(self, sender, options, method, results=None):
        say("call " + method)
        token = str(options.get("handle_token", "t%d" % self.sessions))
        path = "%s/request/%s/%s" % (PATH, sender[1:].replace(".", "_"), token)
        request = Request(self.bus, path)
        if self.mode == "denied":
            def answer():
                if results is not None:
                    request.Response(0, dbus.Dictionary(results, signature="sv"))
                else:
                    request.Response(1, dbus.Dictionary({}, signature="sv"))
                return False
            # After the call has returned its handle, as a portal answers.
            GLib.timeout_add(50, answer)
        return dbus.ObjectPath(path)

    @dbus.service.method(SCREENCAST, in_signature="a{sv}", out_signature="o", sender_keyword="sender")
    def CreateSession(self, options, sender=None):
        self.sessions += 1
        token = str(options.get("session_handle_token", "s%d" % self.sessions))
        session = "%s/session/%s/%s" % (PATH, sender[1:].replace(".", "_"), token)
        return self.request(sender, options, SCREENCAST + ".CreateSession", {"session_handle": session})

    @dbus.service.method(SCREENCAST, in_signature="oa{sv}", out_signature="o", sender_keyword="sender")
    def SelectSources(self, session, options, sender=None):
        return self.request(sender, options, SCREENCAST + ".SelectSources", {})

    @dbus.service.method(SCREENCAST, in_signature="osa{sv}", out_signature="o", sender_keyword="sender")
    def Start(self, session, parent, options, sender=None):
        return self.request(sender, options, SCREENCAST + ".Start")

    @dbus.service.method(SCREENSHOT, in_signature="sa{sv}", out_signature="o", sender_keyword="sender")
    def Screenshot(self, parent, options, sender=None):
        return self.request(sender, options, SCREENSHOT + ".Screenshot")

    @dbus.service.method(dbus.PROPERTIES_IFACE, in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        if name not in PROPERTIES.get(interface, {}):
            raise dbus.exceptions.DBusException("no property " + name,
                                                name="org.freedesktop.DBus.Error.UnknownProperty")
        return PROPERTIES[interface][name]

    @dbus.service.method(dbus.PROPERTIES_IFACE, in_signature="s", out_signature="a{sv}")
    def GetAll(self, interface):
        return dbus.Dictionary(PROPERTIES.get(interface, {}), signature="sv")


def main():
    mode = sys.argv[1]
    if mode not in ("denied", "silent"):
        sys.exit("usage: stand_in_portal.py denied|silent")
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    portal = Portal(bus, mode)
    if bus.request_name(NAME, dbus.bus.NAME_FLAG_DO_NOT_QUEUE) != dbus.bus.REQUEST_NAME_REPLY_PRIMARY_OWNER:
        sys.exit("stand_in_portal: " + NAME + " has another owner")
    say("ready")
    GLib.MainLoop().run()
    del portal


if __name__ == "__main__":
    main()
