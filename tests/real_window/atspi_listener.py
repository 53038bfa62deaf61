#!/usr/bin/python3
# SPDX-License-Identifier: MIT
# Listens on the accessibility bus (AT-SPI) as a screen reader does and prints, one line each and
# at once, the events of the program named APPLICATION that a screen reader speaks after a
# calculation:
#
#   text<TAB>NAME<TAB>TEXT              text was inserted into the object NAME (its whole text now)
#   description<TAB>NAME<TAB>TEXT       the object NAME's accessible description became TEXT
#
# Newlines in TEXT are written as "\n". "ready" is printed once the listeners are registered.
#
#   atspi_listener.py APPLICATION
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, Gio, GLib  # noqa: E402

application = sys.argv[1]


def escaped(text):
    return (text or "").replace("\\", "\\\\").replace("\n", "\\n").replace("\t", "\\t")


def from_application(source):
    try:
        return source.get_application().get_name() == application
    except GLib.Error:
        return False


def on_event(event):
    source = event.source
    if source is None or not from_application(source):
        return
    try:
        name = source.get_name()
        if event.type.startswith("object:text-changed:insert"):
            text = source.get_text(0, source.get_character_count())
            print("text\t%s\t%s" % (escaped(name), escaped(text)), flush=True)
        elif event.type.startswith("object:property-change:accessible-description"):
            print("description\t%s\t%s" % (escaped(name), escaped(source.get_description())),
                  flush=True)
    except GLib.Error as error:
        print("error\t%s" % escaped(str(error)), flush=True)


# A screen reader tells the desktop that it runs, and programs started from then on speak on the
# accessibility bus.
Gio.DBusProxy.new_for_bus_sync(
    Gio.BusType.SESSION, Gio.DBusProxyFlags.NONE, None, "org.a11y.Bus", "/org/a11y/bus",
    "org.freedesktop.DBus.Properties", None).call_sync(
        "Set", GLib.Variant("(ssv)", ("org.a11y.Status", "ScreenReaderEnabled",
                                      GLib.Variant("b", True))),
        Gio.DBusCallFlags.NONE, -1, None)

listener = Atspi.EventListener.new(on_event)
listener.register("object:text-changed:insert")
listener.register("object:property-change:accessible-description")
print("ready", flush=True)
Atspi.event_main()
