#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# The rig on Windows ends on the console's Ctrl+C with its output reset and closed: run as a
# console user runs it (from a console program that waits for it, console_host, in a
# terminal: here a pseudo-terminal under wine64), playing to the recording driver until
# Ctrl+C is typed, and then it ends with status 0. Wine 8 delivers a terminal's Ctrl+C to the
# console's programs; it implements no GenerateConsoleCtrlEvent and no close event for
# such a console, so Ctrl+Break and the console's close are not reachable here.
# Usage: rig_ctrl_c.py WINE-RUN CONSOLE-HOST.EXE KORVANE.EXE
import os
import pty
import select
import sys
import tempfile
import time


def windows(path):
    return "Z:" + path.replace("/", "\\")


def main():
    wine_run, host, korvane = sys.argv[1], sys.argv[2], sys.argv[3]
    work = tempfile.mkdtemp(prefix="korvane-rig-")
    log = os.path.join(work, "driver.log")
    settings = os.path.join(work, "korvane.ini")
    with open(settings, "w") as f:
        f.write("[Controllers]\r\n1=SLIDER Modulation 176 1 L B 0 T 127\r\n")
    env = dict(os.environ, KVREC_DEVICES="Korvane Recorder 1|Korvane Recorder 2",
               KVREC_LOG=windows(log))

    def driver_log():
        try:
            with open(log) as f:
                return f.read()
        except FileNotFoundError:
            return ""

    pid, terminal = pty.fork()
    if pid == 0:
        os.execve(wine_run, [wine_run, windows(host), windows(korvane), "--no-window", "--settings",
                             windows(settings), "--output", "Korvane Recorder 2", "--start"], env)
    shown = b""

    def read_for(seconds, until):
        nonlocal shown
        end = time.time() + seconds
        while time.time() < end and not until():
            ready, _, _ = select.select([terminal], [], [], 0.05)
            if ready:
                try:
                    shown += os.read(terminal, 4096)
                except OSError:
                    return

    read_for(30, lambda: "1 open" in driver_log())
    if driver_log() != "1 open\n":
        print("the rig did not open its output:", repr(driver_log()), shown[-500:])
        return 1
    os.write(terminal, b"\x03")
    read_for(15, lambda: "1 close" in driver_log())
    _, status = os.waitpid(pid, 0)
    if driver_log() != "1 open\n1 reset\n1 close\n":
        print("Ctrl+C did not end the rig cleanly:", repr(driver_log()), shown[-500:])
        return 1
    if not os.WIFEXITED(status) or os.WEXITSTATUS(status) != 0:
        print("the rig ended with", status, shown[-500:])
        return 1
    print("Ctrl+C: the output was reset and closed")
    return 0


sys.exit(main())
