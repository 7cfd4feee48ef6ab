#!/usr/bin/python3
"""Drives Quillbox through AT-SPI, the interface screen readers read, in English and in German.

For each language a new user starts a real Quillbox (its own home and program folder) on an X server
and a session bus of the test's own. The test finds the 88 folder buttons by their titles, presses
folder 3 by its action, finds the note window, reads the two fields by their names, types into the
body through the editable-text interface and presses the toolbar's Undo by its name. Then it hears
what a reader is told without asking: a note saved when another folder is pressed and when the note
window is closed, and Find's count as the search words change, each a notification that appears; and
it reads the question another user's write of the same note brings (an alert) and answers it.

Usage: screen_reader_test.py QUILLBOX_PROGRAM_FOLDER NOTES_WRITER
"""
import os
import select
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

WAIT = 30  # seconds any one thing may take to appear before the test fails

LANGUAGES = [
    # the user's locale, word before a folder's number, field names, the Undo button, File's Close item,
    # a note saved, Find's count, the answer that keeps both texts
    ("en_US.UTF-8", "No.", "Short text", "Note", "Undo", "Close", "%s saved", "Matching notes: %d", "Keep both"),
    ("de_DE.UTF-8", "Nr.", "Kurztext", "Notiz", "Rückgängig", "Schließen", "%s gespeichert", "Passende Notizen: %d",
     "Beide behalten"),
]


class Failure(Exception):
    pass


def deliver_events():
    """Hands the accessibility events that arrived to their listeners (they come through GLib's loop)."""
    glib = sys.modules.get("gi.repository.GLib")
    if glib is not None:
        context = glib.MainContext.default()
        while context.pending():
            context.iteration(False)


def wait_for(what, probe, timeout=WAIT):
    """Calls probe until it gives something other than None or False; fails after the deadline."""
    deadline = time.monotonic() + timeout
    last_error = None
    while time.monotonic() < deadline:
        deliver_events()
        try:
            found = probe()
            if found is not None and found is not False:
                return found
        except Exception as error:  # an object that went away while being read: look again
            last_error = error
        time.sleep(0.1)
    raise Failure("not within %d s: %s%s" % (timeout, what, " (%s)" % last_error if last_error else ""))


# ------------------------------------------------------------ outside: the X server and the bus


def start_x_server():
    read_end, write_end = os.pipe()
    log = tempfile.TemporaryFile()
    # -noreset: the server would reset whenever its last client left (the accessibility bus's launcher
    # looks in and goes), cutting off a client that connects just then.
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                             "-noreset"],
                            pass_fds=(write_end,), stdout=log, stderr=log)
    xvfb.log = log
    os.close(write_end)
    # The display number ends with a line end (written apart from it): the pipe stays open until then.
    said = b""
    deadline = time.monotonic() + WAIT
    while not said.endswith(b"\n"):
        ready, _, _ = select.select([read_end], [], [], max(0, deadline - time.monotonic()))
        chunk = os.read(read_end, 64) if ready else b""
        if not chunk:
            xvfb.kill()
            raise Failure("Xvfb did not say its display within %d s" % WAIT)
        said += chunk
    os.close(read_end)
    display = said.decode().strip()
    # Ready means a client can connect: wait for that before anything starts on it.
    wait_for("a connection to the X server on :%s" % display, lambda: x_server_answers(display) or xvfb.poll() is not None)
    if xvfb.poll() is not None:
        raise Failure("Xvfb ended as it started")
    return xvfb, ":" + display


def x_server_answers(display):
    for address in ("/tmp/.X11-unix/X" + display, "\0/tmp/.X11-unix/X" + display):
        with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as client:
            try:
                client.connect(address)
                return True
            except OSError:
                continue
    return False


def outside(program_folder, notes_writer):
    xvfb, display = start_x_server()
    try:
        env = dict(os.environ)
        env.update({"DISPLAY": display, "QB_READER_INSIDE": "1"})
        # Nothing of a desktop session the test may run in is used.
        for key in ("DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR"):
            env.pop(key, None)
        runtime = tempfile.mkdtemp(prefix="qb-reader-run-")
        os.chmod(runtime, 0o700)
        env["XDG_RUNTIME_DIR"] = runtime
        try:
            inner = subprocess.run(["dbus-run-session", "--", sys.executable, os.path.abspath(__file__), program_folder,
                                    notes_writer],
                                   env=env, timeout=4 * WAIT * len(LANGUAGES) + 60)
            if inner.returncode != 0 and xvfb.poll() is not None:
                xvfb.log.seek(0)
                print("The X server ended during the test (%s):\n%s" % (xvfb.returncode, xvfb.log.read().decode(errors="replace")),
                      file=sys.stderr)
            return inner.returncode
        except subprocess.TimeoutExpired:
            print("FAILED: the run on its own bus did not end in time", file=sys.stderr)
            return 1
        finally:
            shutil.rmtree(runtime, ignore_errors=True)
    finally:
        xvfb.terminate()
        try:
            xvfb.wait(timeout=10)
        except subprocess.TimeoutExpired:
            xvfb.kill()


# ------------------------------------------------------------ inside: a screen reader's view


def descendants(root, depth=0):
    """Every object under root, depth first (the tree is small: one window or two)."""
    if depth > 30:
        return
    for i in range(root.childCount):
        child = root.getChildAtIndex(i)
        if child is None:
            continue
        yield child
        yield from descendants(child, depth + 1)


def quillbox_application(pyatspi, process):
    def probe():
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is not None and app.get_process_id() == process.pid:
                return app
        return None

    return wait_for("Quillbox on the accessibility bus", probe)


def named(root, role, name):
    for obj in descendants(root):
        if obj.getRole() == role and obj.name == name:
            return obj
    return None


def press(pyatspi, obj):
    action = obj.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    if "Press" not in names:
        raise Failure("%r has no Press action, only %s" % (obj.name, names))
    action.doAction(names.index("Press"))


def text_of(obj):
    text = obj.queryText()
    return text.getText(0, text.characterCount)


class Notifications:
    """What a reader is told unasked: the text of each notification that appears, in order."""

    def __init__(self, pyatspi, app):
        self.pyatspi, self.pid, self.heard = pyatspi, app.get_process_id(), []
        pyatspi.Registry.registerEventListener(self.on_showing, "object:state-changed:showing")

    def on_showing(self, event):
        try:
            if (event.detail1 == 1 and event.source.getRole() == self.pyatspi.ROLE_NOTIFICATION
                    and event.source.get_process_id() == self.pid):
                self.heard.append(event.source.name)
        except Exception as error:  # the object went before it was read: it says nothing then
            self.heard.append("(unreadable: %s)" % error)

    def stop(self):
        self.pyatspi.Registry.deregisterEventListener(self.on_showing, "object:state-changed:showing")

    def expect(self, what, text):
        """Waits for a notification saying text since the last one expected; fails at the deadline."""
        try:
            wait_for("the notification %r (%s)" % (text, what), lambda: text in self.heard)
        except Failure as failure:
            raise Failure("%s; heard %s" % (failure, self.heard or "nothing"))
        del self.heard[:]


def type_into(field, text):
    editable = field.queryEditableText()
    if not editable.insertText(0, text, len(text)):
        raise Failure("%r took no text" % field.name)
    wait_for("%r in %r" % (text, field.name), lambda: text_of(field).startswith(text))


def one_language(pyatspi, program_folder, notes_writer, work, locale, number_word, short_name, body_name, undo_name,
                 close_name, saved, matching, keep_both):
    prog = os.path.join(work, "prog")
    os.makedirs(prog)
    for name in os.listdir(program_folder):
        if name == "quillbox" or name.startswith("quillbox."):
            shutil.copy2(os.path.join(program_folder, name), prog)
    home = os.path.join(work, "home")
    env = dict(os.environ)
    env.update({"HOME": home, "XDG_DATA_HOME": os.path.join(home, ".local/share"),
                "XDG_CONFIG_HOME": os.path.join(home, ".config"), "QT_QPA_PLATFORM": "xcb",
                "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1", "LANG": locale})
    # A new user's language is the one of their locale.
    for key in ("LC_ALL", "LC_MESSAGES", "LANGUAGE"):
        env.pop(key, None)
    env.pop("QT_SCALE_FACTOR", None)
    process = subprocess.Popen([os.path.join(prog, "quillbox")], env=env)
    try:
        app = quillbox_application(pyatspi, process)
        titles = ["%s %d" % (number_word, n) for n in range(1, 89)]

        def full_wall():
            for obj in descendants(app):
                if obj.getRole() == pyatspi.ROLE_TABLE and obj.childCount == 88:
                    return obj
            return None

        wall = wait_for("the wall as a table of 88 folders", full_wall)
        folders = [wall.getChildAtIndex(i) for i in range(88)]
        roles = {f.getRole() for f in folders}
        if roles != {pyatspi.ROLE_PUSH_BUTTON}:
            raise Failure("the folders are %s, not push buttons" % sorted(str(r) for r in roles))
        names = [f.name for f in folders]
        if names != titles:
            raise Failure("folder names %s... are not their titles %s..." % (names[:3], titles[:3]))
        if any(f.description for f in folders):
            raise Failure("a folder without a short text repeats its title as its description")
        table = wall.queryTable()
        columns = table.nColumns
        if columns < 2 or table.nRows != (88 + columns - 1) // columns:
            raise Failure("the wall says %d rows of %d columns" % (table.nRows, columns))
        if (table.getRowAtIndex(columns + 1), table.getColumnAtIndex(columns + 1)) != (1, 1):
            raise Failure("the second folder of the second row is not in row 1, column 1")

        press(pyatspi, folders[2])
        note = wait_for("the note window of folder 3",
                        lambda: named(app, pyatspi.ROLE_FRAME, titles[2]))
        short = wait_for("the field named %r" % short_name, lambda: next(
            (o for o in descendants(note) if o.name == short_name and "Text" in o.get_interfaces()), None))
        try:
            body = wait_for("the field named %r" % body_name, lambda: next(
                (o for o in descendants(note) if o.name == body_name and "EditableText" in o.get_interfaces()), None))
        except Failure:
            raise Failure("no field named %r among %s" % (body_name, [
                (o.name, o.getRoleName()) for o in descendants(note) if "Text" in o.get_interfaces()]))
        if (text_of(short), text_of(body)) != ("", ""):
            raise Failure("a new note's fields read %r and %r" % (text_of(short), text_of(body)))
        # Into the body, as a reader's user moves there: the toolbar acts on the field with the focus.
        body.queryComponent().grabFocus()
        wait_for("the focus in the body", lambda: body.getState().contains(pyatspi.STATE_FOCUSED))
        typed = "Read to me"
        if not body.queryEditableText().insertText(0, typed, len(typed)):
            raise Failure("the body took no text")
        wait_for("the typed text in the body", lambda: text_of(body) == typed)
        undo = wait_for("the toolbar's %r button" % undo_name, lambda: named(note, pyatspi.ROLE_PUSH_BUTTON, undo_name))
        press(pyatspi, undo)
        wait_for("the body empty again after Undo", lambda: text_of(body) == "")

        # Changes that matter are announced: a note saved as another folder is pressed, and as its
        # window closes.
        heard = Notifications(pyatspi, app)
        type_into(body, "Read to me")
        press(pyatspi, folders[3])
        wait_for("the note window showing folder 4", lambda: named(app, pyatspi.ROLE_FRAME, titles[3]))
        heard.expect("folder 4 pressed while note 3 was changed", saved % titles[2])

        # Another user writes note 4 while this one changes it: the question is an alert whose text
        # names them, answered by a button's name.
        type_into(body, "Read more")
        notes_file = os.path.join(home, ".local/share/quillbox/quillbox.MDB")
        other = subprocess.run([notes_writer, notes_file, "edit", "4", "Otto", "body", "Theirs"], env=env,
                               capture_output=True, text=True, timeout=WAIT)
        if other.stdout.strip() != "written":
            raise Failure("the other user's write of note 4 said %r %r" % (other.stdout, other.stderr))
        press(pyatspi, folders[4])
        question = wait_for("the question about note 4", lambda: next(
            (w for w in (app.getChildAtIndex(i) for i in range(app.childCount))
             if w is not None and w.getRole() in (pyatspi.ROLE_ALERT, pyatspi.ROLE_DIALOG)
             and w.getState().contains(pyatspi.STATE_SHOWING)), None))
        said = [o.name for o in descendants(question) if o.getRole() == pyatspi.ROLE_LABEL]
        if not any(titles[3] in text and "Otto" in text for text in said):
            raise Failure("the question reads %r, naming neither note 4 nor Otto" % said)
        press(pyatspi, wait_for("the %r answer" % keep_both, lambda: named(question, pyatspi.ROLE_PUSH_BUTTON, keep_both)))
        wait_for("the note window showing folder 5", lambda: named(app, pyatspi.ROLE_FRAME, titles[4]))
        heard.expect("both texts of note 4 kept", saved % titles[3])

        type_into(body, "Read")
        close = wait_for("File's %r item" % close_name, lambda: named(note, pyatspi.ROLE_MENU_ITEM, close_name))
        press(pyatspi, close)
        heard.expect("the changed note 5 closed", saved % titles[4])

        # Find's count as the words change. The keys go to the wall's window: a window manager would
        # give it the keyboard after the note window closed, xdotool does it here.
        wall_window = wait_for("the wall's window", lambda: next(
            (w for w in (app.getChildAtIndex(i) for i in range(app.childCount))
             if w is not None and any(o.getRole() == pyatspi.ROLE_TABLE for o in descendants(w))), None))
        subprocess.run(["xdotool", "search", "--all", "--onlyvisible", "--pid", str(process.pid), "--name",
                        "^%s$" % wall_window.name, "windowfocus", "--sync", "key", "ctrl+f"], check=True, timeout=WAIT)
        line = wait_for("the search line with the focus", lambda: next(
            (o for o in descendants(wall_window) if "EditableText" in o.get_interfaces()
             and o.getState().contains(pyatspi.STATE_FOCUSED)), None))
        type_into(line, "read")
        heard.expect("'read' searched for", matching % 3)
        line.queryEditableText().insertText(len("read"), " more", len(" more"))
        heard.expect("'read more' searched for", matching % 1)
        heard.stop()
        print("%s: 88 folders, note window %r, fields %r and %r, %r pressed, saves, the question and Find's count heard" %
              (locale, titles[2], short_name, body_name, undo_name))
    finally:
        process.send_signal(signal.SIGTERM)
        try:
            process.wait(timeout=WAIT)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def inside(program_folder, notes_writer):
    import pyatspi  # only here: it connects to the accessibility bus of this session

    work = tempfile.mkdtemp(prefix="qb-reader-")
    try:
        for language, *expected in LANGUAGES:
            one_language(pyatspi, program_folder, notes_writer, os.path.join(work, language), language, *expected)
    except Failure as failure:
        print("FAILED: %s" % failure, file=sys.stderr)
        return 1
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    folder, writer = (os.path.abspath(a) for a in sys.argv[1:])
    sys.exit(inside(folder, writer) if os.environ.get("QB_READER_INSIDE") == "1" else outside(folder, writer))
