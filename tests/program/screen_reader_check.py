#!/usr/bin/python3
"""Reads the program's window as a screen reader does, from outside the
process: AT-SPI on a private D-Bus session (run this under dbus-run-session)
against the program on a private Xvfb server. Passes when the quote grid is
a table whose column headers and cells can be read, the "Price Refresh"
button is found by its name and the label "Portfolio" as a label.

    dbus-run-session -- /usr/bin/python3 screen_reader_check.py BRINDLE
"""
import os
import signal
import subprocess
import sys
import tempfile
import time

DEADLINE_SECONDS = 90


def fail(message):
    print("screen reader check: " + message, file=sys.stderr)
    sys.exit(1)


def start_xvfb():
    """A private X server; its display number arrives on a pipe once it
    accepts clients."""
    read_end, write_end = os.pipe()
    server = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-nolisten", "tcp", "-screen", "0",
         "1280x1024x24"],
        pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    number = b""
    with os.fdopen(read_end, "rb") as pipe:
        while not number.endswith(b"\n"):
            chunk = pipe.read(1)
            if not chunk:
                server.kill()
                fail("Xvfb did not start")
            number += chunk
    return server, ":" + number.decode().strip()


def enable_screen_reader_mode():
    """What a screen reader does as it starts: it tells applications through
    the accessibility bus's status that one is listening."""
    import dbus
    bus = dbus.SessionBus()
    status = bus.get_object("org.a11y.Bus", "/org/a11y/bus")
    properties = dbus.Interface(status, "org.freedesktop.DBus.Properties")
    properties.Set("org.a11y.Status", "IsEnabled", True)
    properties.Set("org.a11y.Status", "ScreenReaderEnabled", True)


def walk(node, depth=0):
    """Every accessible below `node`, depth first (tables' cells left out:
    they are read through the table interface)."""
    if node is None or depth > 30:
        return
    yield node
    try:
        role = node.getRoleName()
        count = node.childCount
    except Exception:
        return
    if role in ("table", "tree table"):
        return
    for index in range(count):
        try:
            child = node.getChildAtIndex(index)
        except Exception:
            continue
        yield from walk(child, depth + 1)


def stop(program):
    """SIGTERM closes the window through its close steps."""
    if program.poll() is None:
        program.send_signal(signal.SIGTERM)
        try:
            program.wait(timeout=20)
        except subprocess.TimeoutExpired:
            program.kill()
            program.wait()


def memory_errors(log):
    """1 when a build with sanitizers reported a memory error or undefined
    behaviour (leaks of the desktop's libraries are not this check's)."""
    log.flush()
    log.seek(0)
    text = log.read()
    for mark in ("ERROR: AddressSanitizer", "runtime error:"):
        if mark in text:
            print(text, file=sys.stderr)
            return 1
    return 0


def find_application(pyatspi, pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for index in range(desktop.childCount):
        try:
            application = desktop.getChildAtIndex(index)
            if application is not None and application.get_process_id() == pid:
                return application
        except Exception:
            continue
    return None


def main():
    if len(sys.argv) != 2:
        fail("usage: screen_reader_check.py PROGRAM")
    program = os.path.abspath(sys.argv[1])
    if "DBUS_SESSION_BUS_ADDRESS" not in os.environ:
        fail("no D-Bus session: run under dbus-run-session")
    import pyatspi

    enable_screen_reader_mode()
    server, display = start_xvfb()
    work = tempfile.mkdtemp(prefix="brindle-reader-")
    environment = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb",
                       BRINDLE_CONFIG_DIR=work, XDG_DATA_HOME=work, HOME=work)
    environment.pop("WAYLAND_DISPLAY", None)
    log = open(os.path.join(work, "program.log"), "w+")
    brindle = subprocess.Popen([program, "--demo"], cwd=work, env=environment,
                               stdout=log, stderr=subprocess.STDOUT)
    try:
        deadline = time.monotonic() + DEADLINE_SECONDS
        table = button = chooser = None
        last_cell = ""
        while time.monotonic() < deadline:
            if brindle.poll() is not None:
                log.seek(0)
                fail("the program ended with %d:\n%s" % (brindle.returncode, log.read()))
            # The program on screen is the Qt build that the launcher starts
            # in its place: find it as any child of the launcher.
            pids = [brindle.pid]
            try:
                children = subprocess.run(["pgrep", "-P", str(brindle.pid)],
                                          capture_output=True, text=True).stdout.split()
                pids += [int(pid) for pid in children]
            except OSError:
                pass
            application = None
            for pid in pids:
                application = find_application(pyatspi, pid)
                if application is not None:
                    break
            if application is not None:
                table = button = chooser = None
                for node in walk(application):
                    role = node.getRoleName()
                    if role == "table" and table is None:
                        table = node
                    elif role == "push button" and node.name == "Price Refresh":
                        button = node
                    elif role == "label" and node.name == "Portfolio":
                        chooser = node
                if table is not None and button is not None and chooser is not None:
                    cells = table.queryTable()
                    headers = [cells.getColumnDescription(c) for c in range(cells.nColumns)]
                    if cells.nRows > 0 and "Symbol" in headers and "Last" in headers:
                        symbol = cells.getAccessibleAt(0, headers.index("Symbol")).name
                        last = cells.getAccessibleAt(0, headers.index("Last")).name
                        last_cell = "%s, Last %s" % (symbol, last)
                        # The demo's quotes arrive soon after the window opens.
                        if symbol and last:
                            print("screen reader check: read %d rows, %d columns; %s; "
                                  "found \"%s\"" % (cells.nRows, cells.nColumns, last_cell,
                                                    button.name))
                            stop(brindle)
                            return memory_errors(log)
            time.sleep(0.2)
        fail("within %d s: table %s, \"Price Refresh\" %s, \"Portfolio\" %s, first row "
             "\"%s\"" % (DEADLINE_SECONDS, "found" if table else "not found",
                         "found" if button else "not found",
                         "found" if chooser else "not found", last_cell))
    finally:
        stop(brindle)
        server.terminate()
        server.wait()
        log.close()
        subprocess.run(["rm", "-rf", work])
    return 1


if __name__ == "__main__":
    sys.exit(main())
