#!/usr/bin/python3
# Stands in for the drawing program's automation object on the session bus:
# logs every call to $FAKE_TEVARA_LOG, fails to open paths holding "bad",
# replaces texts in paths holding "hit", writes "saved" on SaveAsChecked.
import os
import sys

import dbus
import dbus.service
import dbus.mainloop.glib
from gi.repository import GLib

LOG = os.environ.get("FAKE_TEVARA_LOG", "/dev/null")
VERSION = int(os.environ.get("FAKE_TEVARA_VERSION", "700"))


def log(*parts):
    with open(LOG, "a", encoding="utf-8") as f:
        f.write(" ".join(str(p) for p in parts) + "\n")


class Document(dbus.service.Object):
    def __init__(self, bus, loop):
        super().__init__(bus, "/Tevara/Document")
        self.loop = loop
        self.current = ""

    @dbus.service.method("Tevara.Document", in_signature="", out_signature="b")
    def Init(self):
        log("Init")
        return True

    @dbus.service.method("Tevara.Document", in_signature="", out_signature="i")
    def GetVersion(self):
        log("GetVersion")
        return VERSION

    @dbus.service.method("Tevara.Document", in_signature="s", out_signature="bs")
    def OpenChecked(self, path):
        log("Open", os.path.basename(path))
        if "bad" in path:
            return (False, "cannot read")
        self.current = path
        return (True, "")

    @dbus.service.method("Tevara.Document", in_signature="s", out_signature="bs")
    def SaveAsChecked(self, path):
        log("SaveAs", path)
        with open(path, "w") as f:
            f.write("saved")
        return (True, "")

    @dbus.service.method("Tevara.Document", in_signature="s", out_signature="b")
    def TextReplace(self, path):
        with open(path, "rb") as f:
            log("TextReplace", f.read().decode("cp932").strip())
        return "hit" in self.current

    @dbus.service.method("Tevara.Document", in_signature="s", out_signature="")
    def SetAuthor(self, name):
        log("SetAuthor", name)

    @dbus.service.method("Tevara.Document", in_signature="s", out_signature="")
    def SetOrganization(self, name):
        log("SetOrganization", name)

    @dbus.service.method("Tevara.Document", in_signature="", out_signature="")
    def Quit(self):
        log("Quit")
        GLib.idle_add(self.loop.quit)


def main():
    if "-Automation" not in sys.argv[1:]:
        return 2
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    loop = GLib.MainLoop()
    name = dbus.service.BusName("Tevara.Document", bus, do_not_queue=True)
    Document(bus, loop)
    loop.run()
    del name
    return 0


if __name__ == "__main__":
    sys.exit(main())
