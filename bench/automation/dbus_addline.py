#!/usr/bin/python3
"""100 000 AddLine calls to a running Tevara7 -Automation on the session bus:
blocking round trips and pipelined calls without replies.  Run inside
dbus-run-session with the activation file in XDG_DATA_HOME (see
tests/cad/shell/automation_dbus.py), or against an already running one."""
import sys
import time

import dbus

N = int(sys.argv[1]) if len(sys.argv) > 1 else 100000
bus = dbus.SessionBus()
doc = dbus.Interface(bus.get_object("Tevara.Document", "/Tevara/Document"), "Tevara.Document")
doc.Init()
t = time.perf_counter()
for i in range(N):
    doc.AddLine(float(i), 0.0, float(i) + 100.0, 50.0)
blocking = time.perf_counter() - t

msg_bus = bus
t = time.perf_counter()
for i in range(N):
    m = dbus.lowlevel.MethodCallMessage("Tevara.Document", "/Tevara/Document", "Tevara.Document",
                                        "AddLine")
    m.append(float(i), 0.0, float(i) + 100.0, 50.0, signature="dddd")
    m.set_no_reply(True)
    msg_bus.send_message(m)
doc.GetVersion()  # the queue has drained when this answers
pipelined = time.perf_counter() - t
print("blocking %.2f s (%.1f us/call), pipelined %.2f s (%.1f us/call)" %
      (blocking, blocking / N * 1e6, pipelined, pipelined / N * 1e6))
doc.Quit()
