#!/usr/bin/env python3
"""A screen-reader session with the real program over AT-SPI.

Run as `session.py PROGRAM [SCREENSHOT]`: it starts its own Xvfb, its own D-Bus session
(the accessibility bus and the registry are activated from it), starts PROGRAM there and
works it the way a screen-reader user does: finds controls by role and name, acts through
the Action interface, types with real keys and reads back tables, labels and the events the
program sent. One line per check; the exit code is 1 when a check failed, 77 when the
tools are not there (1 under CI, where scripts/install-deps test installed them).
"""

import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SESSION_SECONDS = 50
INNER_FLAG = "--inside-session"

# A work not saved yet is named in the title before the program.
FRAME_NAME = "Новая работа — Расчет погрешностей прямых измерений"
# Asked on closing once readings are typed.
SAVE_QUESTION = "Сохранить изменения в работе «Новая работа»?"
CHART_NAME = "График разброса результатов измерений"
EXPECTED_RESULTS = [
    ("Среднее арифметическое  <x>", "1,6"),
    ("Коэффициент Стьюдента  t", "2,92"),
    ("Дисперсия  S", "0,058"),
    ("Абcолютная погрешность", "0,17"),
    ("Относительная погрешность", "0,11"),
    ("Результат", "x = 1,6 ± 0,17;   0,11"),
]
EXPECTED_CAPTION = "Результат: X = 1,6 ± 0,17;  0,11"
BUTTON_KEYS = [
    ("Расчитать", "F9"),
    ("Обновить", "F5"),
    ("Справка", "F1"),
    ("О программе", "Shift+F1"),
    ("Закрыть", "Ctrl+Q"),
]
# A formula of the help as its linear text, and a heading of it.
HELP_FORMULA = "S = \u221a((\u2211_(i=1)^n (\u0394x_i)^2)/(n(n \u2212 1)))"
HELP_HEADING = "Погрешность прямого измерения"
# The help panel locks everything that would change the table or the results.
LOCKED_BY_HELP = ["Расчитать", "Обновить", "О программе", "Закрыть"]
# The panel "Итог": its fields by role and name, and the final line for the session's readings
# before and after an instrument error of 0,1 is typed.
ITOG_FIELDS = [
    ("text", "Величина"), ("text", "Единица измерения"), ("radio button", "Δx пр"),
    ("radio button", "Класс точности K, %"), ("text", "Погрешность прибора Δx пр"),
    ("text", "Класс точности K, %"), ("text", "Предел измерений A"), ("text", "Выполнил(а)"),
    ("text", "Группа"),
    ("text", "Решение"),
]
ITOG_LINE = "x = (1,60 ± 0,17);  ε = 11 %;  p = 0,90"
ITOG_LINE_WITH_INSTRUMENT = "x = (1,60 ± 0,20);  ε = 12 %;  p = 0,90"
# What the panel's fields describe themselves with, and what it announces when it changes.
ITOG_SAYS = "Окончательный результат: "
# The panel "Работа": its list and commands, and the row of the session's quantity.
WORK_LIST = "Величины работы"
WORK_COMMANDS = ["Новая величина", "Данная величина", "Удалить…"]
WORK_FIRST_ROW = ["x", "", ITOG_LINE_WITH_INSTRUMENT]
# An indirect quantity of the session's x: the formula typed first with a name the work lacks,
# what the field says of it, and the final line once it is mended.
INDIRECT_COMMAND = "Косвенная величина"
INDIRECT_WRONG = "y = 2*z"
INDIRECT_PROBLEM = "Формула: неизвестная величина «z» (символ 7)"
INDIRECT_LINE = "y = (3,2 ± 0,4);  ε = 12 %;  p = 0,90"


def tools_required():
    """Under CI every tool that scripts/install-deps test installs must be there."""
    ci = os.environ.get("CI", "").lower()
    return ci not in ("", "false", "0")


def missing_tool(what):
    """The exit code for a missing tool: skipped, or failed under CI."""
    if tools_required():
        print(f"FAIL {what} (under CI every tool that scripts/install-deps test installs must "
              "be there)")
        return 1
    print(f"skip: {what}")
    return 77


def outer(program, screenshot):
    """Gives the session a display of its own, then runs the checks inside a fresh D-Bus session."""
    for tool in ("Xvfb", "dbus-run-session", "xdotool"):
        if not shutil.which(tool):
            return missing_tool(f"{tool} is not installed")
    runtime = tempfile.mkdtemp(prefix="mirelo-atspi-")
    os.chmod(runtime, 0o700)
    xvfb, display = start_xvfb()
    try:
        if display is None:
            print("FAIL Xvfb did not start within 10 s")
            return 1
        env = dict(os.environ, DISPLAY=f":{display}", XDG_RUNTIME_DIR=runtime,
                   XDG_CONFIG_HOME=os.path.join(runtime, "config"),
                   XDG_DATA_HOME=os.path.join(runtime, "data"))
        env.pop("DBUS_SESSION_BUS_ADDRESS", None)
        env.pop("AT_SPI_BUS_ADDRESS", None)
        env.pop("WAYLAND_DISPLAY", None)
        command = ["dbus-run-session", "--", sys.executable, os.path.abspath(__file__),
                   INNER_FLAG, program, screenshot]
        session = subprocess.Popen(command, env=env, start_new_session=True)
        try:
            return session.wait(timeout=SESSION_SECONDS)
        except subprocess.TimeoutExpired:
            print(f"FAIL the session did not finish within {SESSION_SECONDS} s")
            return 1
        finally:
            # The program and the buses are in the session's process group: none outlives it.
            try:
                os.killpg(session.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            session.wait()
    finally:
        stop(xvfb)
        shutil.rmtree(runtime, ignore_errors=True)


def start_xvfb():
    """An X server on a display of its own; a few numbers are tried, a display already taken
    (by another server on this machine) makes Xvfb exit at once. Without -noreset the server
    resets whenever its last client leaves (the probe here, the bus launcher) and refuses the
    program that connects in that moment."""
    first = random.randrange(100, 900)
    for number in range(first, first + 5):
        read_end, write_end = os.pipe()
        xvfb = subprocess.Popen(
            ["Xvfb", f":{number}", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24",
             "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        if read_display(read_end, xvfb) == number and answers(number):
            return xvfb, number
        stop(xvfb)
    return None, None


def read_display(fd, xvfb):
    deadline = time.monotonic() + 10
    text = b""
    os.set_blocking(fd, False)
    try:
        while time.monotonic() < deadline and xvfb.poll() is None:
            try:
                chunk = os.read(fd, 64)
            except BlockingIOError:
                time.sleep(0.05)
                continue
            if not chunk:
                break
            text += chunk
            if text.endswith(b"\n"):
                return int(text.strip())
        return None
    finally:
        os.close(fd)


def answers(number):
    try:
        return subprocess.run(["xdotool", "getdisplaygeometry"], env=dict(os.environ, DISPLAY=f":{number}"),
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                              timeout=5).returncode == 0
    except subprocess.TimeoutExpired:
        return False


def stop(process):
    if process is None:
        return
    process.terminate()
    try:
        process.wait(timeout=5)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


class Event:
    """An event as it came, with its source's role and name at that moment."""

    def __init__(self, kind, detail1, source, role, name):
        self.type, self.detail1, self.source = kind, detail1, source
        self.role, self.name = role, name


class Session:
    def __init__(self, pyatspi, glib):
        self.pyatspi = pyatspi
        self.context = glib.MainContext.default()
        self.failures = 0
        self.events = []

    def check(self, ok, what, detail=""):
        line = ("ok " if ok else "FAIL ") + what
        if detail:
            line += f" ({detail})"
        print(line, flush=True)
        if not ok:
            self.failures += 1
        return ok

    def pending(self, ok, what, detail=""):
        """A check for what may not be built yet: reported, never failing the session."""
        line = ("ok " if ok else "PENDING ") + what
        if detail:
            line += f" ({detail})"
        print(line, flush=True)
        return ok

    def pump(self):
        while self.context.pending():
            self.context.iteration(False)

    def wait_for(self, predicate, seconds):
        """Pumps events until predicate() gives something true, or the time is up."""
        deadline = time.monotonic() + seconds
        while True:
            self.pump()
            try:
                value = predicate()
            except Exception:
                value = None
            if value or time.monotonic() >= deadline:
                return value
            time.sleep(0.05)

    def on_event(self, event):
        try:
            role, name = event.source.getRoleName(), event.source.name
        except Exception:
            role, name = None, None
        self.events.append(Event(event.type, event.detail1, event.source, role, name))

    def listen(self):
        for kind in ("object:property-change:accessible-name",
                     "object:property-change:accessible-description",
                     "object:state-changed", "object:text-changed"):
            self.pyatspi.Registry.registerEventListener(self.on_event, kind)


def same(a, b):
    if a is None or b is None:
        return False
    try:
        return a.path == b.path and a.app.bus_name == b.app.bus_name
    except Exception:
        return a == b


def walk(node, depth=0):
    """Every descendant of node, not entering tables: their cells are read through Table."""
    yield node
    if depth > 20:
        return
    try:
        role = node.getRoleName()
        count = node.childCount
    except Exception:
        return
    if role in ("table", "tree table", "list"):
        return
    for i in range(count):
        try:
            child = node.getChildAtIndex(i)
        except Exception:
            continue
        if child is not None:
            yield from walk(child, depth + 1)


def find(root, role, name=None, starts=None):
    for node in walk(root):
        try:
            if node.getRoleName() != role:
                continue
            if name is not None and node.name != name:
                continue
            if starts is not None and not node.name.startswith(starts):
                continue
            return node
        except Exception:
            continue
    return None


def has_state(node, state):
    return node.getState().contains(state)


def action_index(node, names):
    try:
        action = node.queryAction()
    except NotImplementedError:
        return None, None
    for i in range(action.nActions):
        if action.getName(i).lower() in names:
            return action, i
    return action, None


def table_rows(table):
    """(row header name, [cell names]) per row, read through the Table interface."""
    iface = table.queryTable()
    rows = []
    for r in range(iface.nRows):
        header = iface.getRowHeader(r)
        cells = [iface.getAccessibleAt(r, c) for c in range(iface.nColumns)]
        rows.append((header.name if header is not None else None,
                     [cell.name if cell is not None else None for cell in cells]))
    return rows


def xdo(*args):
    subprocess.run(["xdotool", *args], timeout=10, check=False,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def inner(program, screenshot):
    try:
        import gi
        gi.require_version("Atspi", "2.0")
        from gi.repository import GLib
        import pyatspi
    except (ImportError, ValueError) as error:
        return missing_tool(f"pyatspi is not available ({error})")

    s = Session(pyatspi, GLib)
    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1",
               QT_QPA_PLATFORM="xcb", LANG="ru_RU.UTF-8")
    env.pop("QT_QPA_PLATFORMTHEME", None)
    process = subprocess.Popen([program], env=env, stdin=subprocess.DEVNULL)
    try:
        run_checks(s, process, screenshot)
    except Exception as error:
        s.check(False, "the session ran to its end", f"{type(error).__name__}: {error}")
    finally:
        if process.poll() is None:
            process.kill()
            process.wait(timeout=5)
    print(f"{'FAIL' if s.failures else 'ok'} session: {s.failures} failed check(s)", flush=True)
    return 1 if s.failures else 0


def applications(pyatspi):
    desktop = pyatspi.Registry.getDesktop(0)
    found = (desktop.getChildAtIndex(i) for i in range(desktop.childCount))
    return [app for app in found if app is not None]


def find_app(pyatspi):
    return next((app for app in applications(pyatspi) if app.name == "Mirelo"), None)


def run_checks(s, process, screenshot):
    pyatspi = s.pyatspi

    # Qt registers with the registry asynchronously, a moment after the window shows.
    app = s.wait_for(lambda: find_app(pyatspi), 15)
    if not s.check(app is not None, "application 'Mirelo' is on the accessibility bus",
                   f"on the bus: {[a.name for a in applications(pyatspi)]}, program "
                   f"{'running' if process.poll() is None else 'ended'}"):
        return
    frame = s.wait_for(lambda: find(app, "frame", FRAME_NAME), 5)
    if not s.check(frame is not None, f"frame '{FRAME_NAME}'"):
        return

    for name, key in BUTTON_KEYS:
        button = find(frame, "push button", name)
        if not s.check(button is not None, f"push button '{name}'"):
            continue
        action, index = action_index(button, ("press", "click"))
        binding = action.getKeyBinding(index) if index is not None else None
        s.check(index is not None and binding == key, f"'{name}' presses by {key}",
                f"key binding {binding!r}")

    check_box = find(frame, "check box", "Деморежим")
    s.check(check_box is not None, "check box 'Деморежим'")
    grid = find(frame, "table", "Таблица измерений")
    s.check(grid is not None, "table 'Таблица измерений'")
    results = find(frame, "table", "Результаты расчёта")
    s.check(results is not None, "result list 'Результаты расчёта'")

    combo = find(frame, "combo box", "Доверительная вероятность")
    if combo is not None:
        s.check(True, "combo box 'Доверительная вероятность'")
    else:
        combo = find(frame, "combo box")
        labels = []
        if combo is not None:
            for relation in combo.getRelationSet():
                if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
                    labels += [relation.getTarget(i).name for i in range(relation.getNTargets())]
        s.check("Доверительная вероятность" in labels,
                "combo box 'Доверительная вероятность'",
                f"labelled by {labels}, its own name is the value {combo.name if combo else None!r}")

    link = find(frame, "link")
    address = link.name if link is not None else ""
    if s.check("." in address and " " not in address.strip(), "link with the authors' address",
               f"name {link.name if link else None!r}"):
        _, index = action_index(link, ("press", "jump", "click"))
        s.check(index is not None, "the link has a press action")

    chart = None
    for node in walk(frame):
        if node.name == CHART_NAME:
            chart = node
            break
    chart_before = chart.description if chart is not None else None
    s.check(chart is not None and bool(chart_before), f"chart '{CHART_NAME}' with a description",
            f"role {chart.getRoleName() if chart else None!r}, description {chart_before!r}")

    help_text = find(frame, "text", "Справка и сведения о программе")
    s.check(help_text is not None and not has_state(help_text, pyatspi.STATE_SHOWING),
            "help panel (text) is there and not showing at the start")

    if check_box is None or grid is None or results is None:
        s.check(False, "the controls the session works with are there")
        return

    s.listen()

    # The window gets the keyboard: there is no window manager to give it.
    windows = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(process.pid)],
                             capture_output=True, text=True, timeout=10).stdout.split()
    if windows:
        xdo("windowfocus", "--sync", windows[-1])
        xdo("mousemove", "--window", windows[-1], "5", "5")

    action, index = action_index(check_box, ("toggle", "press", "click"))
    s.check(index is not None, "check box has a toggle action")
    if index is not None:
        action.doAction(index)
    renamed = s.wait_for(lambda: check_box.name == "Рабочий режим", 5)
    s.check(bool(renamed), "toggled by its action, the check box says 'Рабочий режим'",
            f"name {check_box.name!r}")
    s.check(has_state(check_box, pyatspi.STATE_CHECKED), "the check box is checked")
    if not renamed and index is not None:
        # The rest of the session still needs the working mode: undo the action's tick, then
        # switch the way a keyboard user does, Space on the focused box.
        action.doAction(index)
        s.wait_for(lambda: not has_state(check_box, pyatspi.STATE_CHECKED), 3)
        focus, focus_index = action_index(check_box, ("setfocus",))
        if focus_index is not None:
            focus.doAction(focus_index)
        s.wait_for(lambda: has_state(check_box, pyatspi.STATE_FOCUSED), 3)
        xdo("key", "space")
        switched = s.wait_for(lambda: check_box.name == "Рабочий режим", 5)
        s.check(bool(switched), "Space on the focused check box says 'Рабочий режим'",
                f"name {check_box.name!r}")
    one_row = s.wait_for(lambda: grid.queryTable().nRows == 1, 5)
    s.check(bool(one_row), "the table has one data row in the working mode",
            f"{grid.queryTable().nRows} rows")
    focused = s.wait_for(lambda: has_state(grid, pyatspi.STATE_FOCUSED), 5)
    s.check(bool(focused), "the table has the focus")

    started = len(s.events)
    for typed in ("1.5", "Return", "1.6", "Return", "1.7"):
        if typed == "Return":
            xdo("key", "--delay", "30", "Return")
        else:
            xdo("type", "--delay", "30", typed)
        s.wait_for(lambda: False, 0.15)

    def editor():
        for event in reversed(s.events[started:]):
            if (event.type.startswith("object:state-changed:focused") and event.detail1 == 1
                    and event.role == "text"):
                return event
        return None

    cell_editor = s.wait_for(editor, 2)
    editor_name = cell_editor.name if cell_editor is not None else None
    try:
        editor_name = cell_editor.source.name
    except Exception:
        pass
    s.pending(editor_name == "Показание, строка 3",
              "the cell editor is named 'Показание, строка 3' while editing",
              f"focused editor {editor_name!r}")
    s.check(any(e.type.startswith("object:text-changed:insert") for e in s.events[started:]),
            "typing announced text insertions")

    calculate = find(frame, "push button", "Расчитать")
    before_calc = len(s.events)
    action, index = action_index(calculate, ("press", "click"))
    action.doAction(index)
    caption = s.wait_for(lambda: find(frame, "label", starts="Результат:"), 5)
    s.check(caption is not None and caption.name == EXPECTED_CAPTION,
            f"caption '{EXPECTED_CAPTION}'",
            f"caption {caption.name if caption else None!r}")

    readings = [cells[1] if len(cells) > 1 else None for _, cells in table_rows(grid)]
    s.check(readings[:3] == ["1,5", "1,6", "1,7"], "the table shows the readings with a comma",
            f"readings {readings}")

    rows = s.wait_for(lambda: all(cells[-1] for _, cells in table_rows(results)) and table_rows(results), 5)
    values = {header: cells[-1] for header, cells in (rows or table_rows(results))}
    for key, expected in EXPECTED_RESULTS:
        s.check(values.get(key) == expected, f"'{key}' = '{expected}'",
                f"read {values.get(key)!r}")

    chart_after = s.wait_for(lambda: chart.description != chart_before and chart.description, 3)
    s.check(bool(chart_after), "the chart's description follows the readings",
            f"description {chart.description!r}")

    def announced(kind, node):
        return any(e.type.startswith(kind) and same(e.source, node) for e in s.events[before_calc:])

    s.wait_for(lambda: False, 0.5)
    s.check(caption is not None and announced("object:property-change:accessible-name", caption),
            "the caption announced its new name")
    value_cells = []
    iface = results.queryTable()
    for r in range(iface.nRows):
        value_cells.append(iface.getAccessibleAt(r, iface.nColumns - 1))
    silent = [iface.getRowHeader(r).name for r, cell in enumerate(value_cells)
              if not announced("object:property-change:accessible-name", cell)]
    s.check(not silent, "every value cell of the result list announced its new name",
            f"silent: {silent}" if silent else "")
    s.check(announced("object:property-change:accessible-description", chart),
            "the chart announced its new description")

    if shutil.which("import"):
        subprocess.run(["import", "-window", "root", screenshot], timeout=10, check=False)
        s.check(os.path.exists(screenshot), f"screenshot {screenshot}")
    elif tools_required():
        s.check(False, "ImageMagick's import is installed, for the screenshot")
    else:
        print("skip screenshot: ImageMagick's import is not installed")

    xdo("key", "F1")
    shown = s.wait_for(lambda: help_text is not None and has_state(help_text, pyatspi.STATE_SHOWING), 5)
    s.check(bool(shown), "F1 shows the help panel")
    check_help_for_screen_reader(s, help_text)
    still = [name for name in LOCKED_BY_HELP
             if has_state(find(frame, "push button", name), pyatspi.STATE_SENSITIVE)]
    s.check(not still, "with help shown the other commands are insensitive",
            f"still sensitive: {still}" if still else "")
    s.check(not has_state(check_box, pyatspi.STATE_SENSITIVE),
            "with help shown the check box is insensitive")
    s.check(has_state(find(frame, "push button", "Справка"), pyatspi.STATE_SENSITIVE),
            "'Справка' stays sensitive to close the help")
    xdo("key", "F1")
    hidden = s.wait_for(lambda: not has_state(help_text, pyatspi.STATE_SHOWING), 5)
    s.check(bool(hidden), "F1 again hides the help panel")
    back = s.wait_for(lambda: all(has_state(find(frame, "push button", n), pyatspi.STATE_SENSITIVE)
                                  for n in LOCKED_BY_HELP), 3)
    s.check(bool(back), "the commands are sensitive again")

    check_itog(s, frame)
    check_work(s, frame, grid)
    check_indirect(s, frame)

    xdo("key", "ctrl+q")
    # The readings typed are unsaved changes: the window asks first.
    question = s.wait_for(lambda: find(app, "alert"), 5)
    if s.check(question is not None, "Ctrl+Q asks before the typed work is dropped"):
        s.check(find(question, "label", SAVE_QUESTION) is not None,
                f"the question '{SAVE_QUESTION}'")
        answer = find(question, "push button", "Не сохранять")
        action, index = action_index(answer, ("press", "click")) if answer else (None, None)
        if s.check(index is not None, "'Не сохранять' presses"):
            action.doAction(index)
    try:
        code = process.wait(timeout=5)
        s.check(code == 0, "Ctrl+Q ends the program", f"exit code {code}")
    except subprocess.TimeoutExpired:
        s.check(False, "Ctrl+Q ends the program", "still running after 5 s")


def check_itog(s, frame):
    pyatspi = s.pyatspi
    button = find(frame, "push button", "Итог")
    s.check(button is not None, "push button 'Итог'")
    results = find(frame, "table", "Результаты расчёта")
    xdo("key", "F6")
    name_field = s.wait_for(lambda: next(
        (n for n in walk(frame) if n.getRoleName() == "text" and n.name == "Величина"
         and has_state(n, pyatspi.STATE_SHOWING)), None), 5)
    s.check(name_field is not None, "F6 shows the panel 'Итог'")
    if name_field is None:
        return
    missing = [f"{role} '{name}'" for role, name in ITOG_FIELDS if find(frame, role, name) is None]
    s.check(not missing, "every field of the panel is named", f"missing: {missing}" if missing else "")
    s.check(bool(s.wait_for(lambda: has_state(name_field, pyatspi.STATE_FOCUSED), 3)),
            "the name field has the focus")
    selection = None
    try:
        text = name_field.queryText()
        selection = [text.getSelection(i) for i in range(text.getNSelections())]
    except Exception as error:
        selection = f"{type(error).__name__}: {error}"
    s.check(selection == [(0, 1)], "the default name 'x' is selected, to be typed over",
            f"selections {selection}")
    line = s.wait_for(lambda: find(frame, "label", ITOG_LINE), 3)
    s.check(line is not None, f"final line '{ITOG_LINE}'")
    s.check(results is not None and not has_state(results, pyatspi.STATE_SHOWING),
            "the result list under the panel is not showing")
    # Read with the field as it gets the focus: the result, never the unit's placeholder.
    unit = find(frame, "text", "Единица измерения")
    described = {field.name: field.description for field in (name_field, unit) if field}
    s.check(set(described.values()) == {ITOG_SAYS + ITOG_LINE},
            "the fields describe themselves with the final line", f"descriptions {described}")

    before = len(s.events)
    for key in ("Tab", "Tab", "Tab"):
        xdo("key", "--delay", "30", key)
        s.wait_for(lambda: False, 0.1)
    instrument = find(frame, "text", "Погрешность прибора Δx пр")
    s.check(instrument is not None and bool(
        s.wait_for(lambda: has_state(instrument, pyatspi.STATE_FOCUSED), 3)),
        "Tab, Tab, Tab reach the field 'Погрешность прибора Δx пр'")
    xdo("type", "--delay", "30", "0,1")
    changed = s.wait_for(lambda: find(frame, "label", ITOG_LINE_WITH_INSTRUMENT), 5)
    s.check(changed is not None, f"typed 0,1: final line '{ITOG_LINE_WITH_INSTRUMENT}'")
    s.wait_for(lambda: False, 0.3)
    s.check(any(e.type.startswith("object:property-change:accessible-name")
                and e.name == ITOG_LINE_WITH_INSTRUMENT for e in s.events[before:]),
            "the final line announced its new name (a screen reader speaks that only for the focus)")
    # A screen reader speaks a notification as it shows, wherever the focus is.
    heard = s.wait_for(lambda: [e for e in s.events[before:]
                                if e.type.startswith("object:state-changed:showing")
                                and e.detail1 == 1 and e.role == "notification"], 3) or []
    s.check(any(e.name == ITOG_SAYS + ITOG_LINE_WITH_INSTRUMENT for e in heard),
            "the new final line showed as a notification while the focus stayed in 'Δx пр'",
            f"notifications {[e.name for e in heard]}")
    s.check(instrument is not None and has_state(instrument, pyatspi.STATE_FOCUSED)
            and instrument.description == ITOG_SAYS + ITOG_LINE_WITH_INSTRUMENT,
            "the focused field describes itself with the new final line",
            f"description {instrument.description if instrument else None!r}")
    xdo("key", "Escape")
    hidden = s.wait_for(lambda: not has_state(name_field, pyatspi.STATE_SHOWING), 5)
    s.check(bool(hidden), "Esc in the panel hides it")
    s.check(results is not None and bool(
        s.wait_for(lambda: has_state(results, pyatspi.STATE_SHOWING), 3)),
        "the result list shows again")

    # Tab from the panel goes round the window to the table, past the result list.
    xdo("key", "F6")
    s.wait_for(lambda: has_state(name_field, pyatspi.STATE_FOCUSED), 3)
    before = len(s.events)
    grid = find(frame, "table", "Таблица измерений")
    for _ in range(9):
        xdo("key", "--delay", "30", "Tab")
        s.wait_for(lambda: False, 0.1)
    reached = s.wait_for(lambda: grid is not None and (has_state(grid, pyatspi.STATE_FOCUSED) or any(
        e.type.startswith("object:state-changed:focused") and e.detail1 == 1
        and (same(e.source, grid) or same(getattr(e.source, "parent", None), grid))
        for e in s.events[before:])), 3)
    focused = [f"{e.role} {e.name!r}" for e in s.events[before:]
               if e.type.startswith("object:state-changed:focused") and e.detail1 == 1]
    s.check(bool(reached) and not any(
        e.type.startswith("object:state-changed:focused") and e.detail1 == 1
        and same(e.source, results) for e in s.events[before:]),
        "nine Tabs from the name field reach the table, never the result list under the panel",
        f"focused in turn: {focused}")
    xdo("key", "F6")
    s.check(bool(s.wait_for(lambda: not has_state(name_field, pyatspi.STATE_SHOWING), 5)),
            "F6 from the table hides the panel")


def list_cells(view):
    iface = view.queryTable()
    return [[(iface.getAccessibleAt(r, c).name if iface.getAccessibleAt(r, c) else None)
             for c in range(iface.nColumns)] for r in range(iface.nRows)]


def check_work(s, frame, grid):
    """The panel "Работа": its list read and chosen from, a quantity added by its button."""
    pyatspi = s.pyatspi
    s.check(find(frame, "push button", "Работа") is not None, "push button 'Работа'")
    results = find(frame, "table", "Результаты расчёта")
    xdo("key", "F7")

    def work_list():
        for node in walk(frame):
            if node.name == WORK_LIST and node.getRoleName() in ("tree table", "table", "tree", "list") \
                    and has_state(node, pyatspi.STATE_SHOWING):
                return node
        return None

    view = s.wait_for(work_list, 5)
    if not s.check(view is not None, f"F7 shows the panel with the list '{WORK_LIST}'"):
        return
    s.check(bool(s.wait_for(lambda: has_state(view, pyatspi.STATE_FOCUSED), 3)),
            "the list has the focus", f"role {view.getRoleName()!r}")
    s.check(results is not None and not has_state(results, pyatspi.STATE_SHOWING),
            "the result list under the panel is not showing")
    rows = s.wait_for(lambda: list_cells(view), 3) or []
    s.check(rows == [WORK_FIRST_ROW], "the list reads the quantity's name, unit and final line",
            f"rows {rows}")
    missing = [name for name in WORK_COMMANDS if find(frame, "push button", name) is None]
    s.check(not missing, "the panel's commands are push buttons",
            f"missing: {missing}" if missing else "")
    new = find(frame, "push button", WORK_COMMANDS[0])
    if new is not None:
        action, index = action_index(new, ("press", "click"))
        if s.check(index is not None, f"'{WORK_COMMANDS[0]}' has a press action"):
            action.doAction(index)
    added = s.wait_for(lambda: len(list_cells(view)) == 2 and list_cells(view)[1][0] == "x2", 5)
    s.check(bool(added), "pressed, it adds the quantity 'x2'", f"rows {list_cells(view)}")
    emptied = s.wait_for(lambda: table_rows(grid)[0][1][1] == "", 3)
    s.check(bool(emptied) and grid.queryTable().nRows == 1,
            "the table is the new quantity's: one empty row",
            f"rows {[cells[1] for _, cells in table_rows(grid)]}")
    # Chosen as a screen reader chooses a row: its readings come back into the table.
    try:
        view.queryTable().addRowSelection(0)
    except Exception as error:
        s.check(False, "the list's first row can be selected", f"{type(error).__name__}: {error}")
    back = s.wait_for(lambda: [cells[1] for _, cells in table_rows(grid)][:3] == ["1,5", "1,6", "1,7"], 5)
    s.check(bool(back), "selecting the first row brings its readings back into the table",
            f"readings {[cells[1] for _, cells in table_rows(grid)]}")
    xdo("key", "Escape")
    s.check(bool(s.wait_for(lambda: not has_state(view, pyatspi.STATE_SHOWING), 5)),
            "Esc in the panel hides it")
    s.check(results is not None and bool(
        s.wait_for(lambda: has_state(results, pyatspi.STATE_SHOWING), 3)),
        "the result list shows again")


def check_indirect(s, frame):
    """An indirect quantity added in the panel "Работа", its formula typed with real keys."""
    pyatspi = s.pyatspi
    xdo("key", "F7")
    command = s.wait_for(lambda: next(
        (n for n in walk(frame) if n.getRoleName() == "push button" and n.name == INDIRECT_COMMAND
         and has_state(n, pyatspi.STATE_SHOWING)), None), 5)
    if not s.check(command is not None, f"F7 shows the push button '{INDIRECT_COMMAND}'"):
        return
    action, index = action_index(command, ("press", "click"))
    if not s.check(index is not None, f"'{INDIRECT_COMMAND}' has a press action"):
        return
    action.doAction(index)
    formula = s.wait_for(lambda: next(
        (n for n in walk(frame) if n.getRoleName() == "text" and n.name == "Формула"
         and has_state(n, pyatspi.STATE_FOCUSED)), None), 5)
    if not s.check(formula is not None, "pressed, it puts the focus in the text 'Формула'"):
        return
    before = len(s.events)
    xdo("type", "--delay", "30", INDIRECT_WRONG)
    problem = s.wait_for(lambda: find(frame, "label", INDIRECT_PROBLEM), 5)
    s.check(problem is not None, f"typed '{INDIRECT_WRONG}': the label '{INDIRECT_PROBLEM}'")
    s.check(formula.description == INDIRECT_PROBLEM, "the formula field describes itself with it",
            f"description {formula.description!r}")
    xdo("key", "BackSpace")
    xdo("type", "--delay", "30", "x")
    line = s.wait_for(lambda: find(frame, "label", INDIRECT_LINE), 5)
    s.check(line is not None, f"mended to 'y = 2*x': the final line '{INDIRECT_LINE}'",
            f"labels {[n.name for n in walk(frame) if n.getRoleName() == 'label' and n.name.startswith('y')]}")
    s.check(formula.description == ITOG_SAYS + INDIRECT_LINE,
            "the formula field describes itself with the final line",
            f"description {formula.description!r}")
    heard = [e.name for e in s.events[before:]
             if e.type.startswith("object:state-changed:showing") and e.detail1 == 1
             and e.role == "notification"]
    s.check(ITOG_SAYS + INDIRECT_LINE in heard, "the final line showed as a notification",
            f"notifications {heard}")
    xdo("key", "Escape")
    s.check(bool(s.wait_for(lambda: not has_state(formula, pyatspi.STATE_SHOWING), 5)),
            "Esc in the panel hides it")


def check_help_for_screen_reader(s, help_text):
    """Reads the help as a screen reader does: its text, formulas included, and its headings."""
    try:
        text = help_text.queryText()
        content = text.getText(0, text.characterCount)
    except Exception as error:
        content = ""
        s.check(False, "the help panel has a text interface", f"{type(error).__name__}: {error}")
    lines = content.split("\n")
    s.check(HELP_FORMULA in lines, f"the help reads a formula as '{HELP_FORMULA}'",
            f"lines beside it: {[line for line in lines if line.startswith('S ')]}")
    s.check("\ufffc" not in content, "no formula reads as an object replacement character",
            f"{content.count(chr(0xfffc))} do")
    heading = find(help_text, "heading", HELP_HEADING)
    roles = []
    try:
        roles = sorted({help_text.getChildAtIndex(i).getRoleName()
                        for i in range(help_text.childCount)})
    except Exception:
        pass
    s.check(heading is not None, f"'{HELP_HEADING}' is a heading", f"children's roles {roles}")
    if heading is not None:
        s.check(same(heading.parent, help_text), "the heading belongs to the help panel")


def main(argv):
    # Stopped from outside (a timeout), the session still takes its display and buses down.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    if len(argv) >= 2 and argv[1] == INNER_FLAG:
        return inner(argv[2], argv[3])
    if len(argv) < 2:
        print("usage: session.py PROGRAM [SCREENSHOT]", file=sys.stderr)
        return 2
    program = os.path.abspath(argv[1])
    screenshot = os.path.abspath(argv[2] if len(argv) > 2 else "/tmp/mirelo-atspi.png")
    return outer(program, screenshot)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
