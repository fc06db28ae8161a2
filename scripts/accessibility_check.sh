#!/usr/bin/env bash
# Starts the desktop program under Xvfb with the accessibility bus on a book, opens all eight
# windows (the main window; Body, Table, Font, About and help from the menus; Browse from Body;
# the chapter-name question of a run) and lists what a screen reader finds: each window with its
# role and name, and every control in it. Exits 1 when a window is missing or not announced as a
# window, or a control has no name. Needs xvfb, xdotool, at-spi2-core and python3-pyatspi (it installs them when missing).
# usage: scripts/accessibility_check.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
bash scripts/setup.sh xvfb xauth xdotool at-spi2-core python3-pyatspi dbus-x11 >&2
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
cp "$build/bin/bookloom" "$build/bin/bookloom.HLP" "$folder/"
cp "$build/bin/sample-book.txt" "$folder/book.txt"
cat >"$folder/walk.py" <<'PY'
# Lists every window of the program with its role and name, and every control a screen reader
# can land on in it; exits 1 for an unnamed control or a window not announced as one. The window
# names given must all be found.
import sys, pyatspi
expected = set(sys.argv[1:])
desktop = pyatspi.Registry.getDesktop(0)
found = {}
bad = 0
# A list or a combo box named by its current value (the drive lists once read as "/") does not
# count as named.
def walk(node, window_name, depth=0):
    global bad
    for child in node:
        if child is None:
            continue
        role = child.getRoleName()
        if role in ("push button", "check box", "combo box", "text", "list", "table",
                    "radio button", "status bar", "progress bar", "spin button"):
            name = child.name or ""
            if not name.strip() or name == "/":
                print(f"unnamed {role} in {window_name}: {name!r}"); bad += 1
            else:
                print(f"  {role:12} {name}")
        if depth < 12 and role not in ("list", "table", "combo box", "menu bar"):
            walk(child, window_name, depth + 1)
for app in desktop:
    if app is None or app.name != "bookloom":
        continue
    for window in app:
        role = window.getRoleName()
        print(f"{role:12} {window.name}")
        found[window.name] = role
        walk(window, window.name)
for window, role in found.items():
    if role in ("filler", "unknown", "panel"):
        print(f"not announced as a window: {window} ({role})"); bad += 1
for window in sorted(expected - set(found)):
    print(f"window not found: {window}"); bad += 1
sys.exit(1 if bad else 0)
PY
cat >"$folder/listen.py" <<'PY'
# Prints the name changes the program announces on the bus, for at most SECONDS or until a name
# holding TEXT is heard.
import sys, pyatspi
from gi.repository import GLib
def heard(event):
    try:
        if event.source.getApplication().name == "bookloom":
            print(f"{event.source.getRoleName()}: {event.source.name}", flush=True)
            if sys.argv[2] in event.source.name:
                pyatspi.Registry.stop()
    except Exception:
        pass
pyatspi.Registry.registerEventListener(heard, "object:property-change:accessible-name")
GLib.timeout_add_seconds(int(sys.argv[1]), lambda: pyatspi.Registry.stop())
pyatspi.Registry.start()
PY
cat >"$folder/press.py" <<'PY'
# Presses the control named NAME in the window named WINDOW through the bus, as a screen reader
# user does: a check box only until it is ticked. Exits 1 when there is none.
import sys, time, pyatspi
window_name, name = sys.argv[1], sys.argv[2]
def find(node, depth=0):
    for child in node:
        if child is None:
            continue
        if child.name == name and child.getRoleName() in ("push button", "check box"):
            return child
        if depth < 12:
            found = find(child, depth + 1)
            if found is not None:
                return found
    return None
def control():
    for app in pyatspi.Registry.getDesktop(0):
        if app is None or app.name != "bookloom":
            continue
        for window in app:
            if window.name == window_name:
                return find(window)
    return None
found = control()
if found is None:
    print(f"no {name} in {window_name}")
    sys.exit(1)
if found.getRoleName() != "check box":
    found.queryAction().doAction(0)
    sys.exit(0)
for _ in range(20):
    if found.getState().contains(pyatspi.STATE_CHECKED):
        sys.exit(0)
    found.queryAction().doAction(0)
    time.sleep(1)
print(f"{name} in {window_name} could not be ticked")
sys.exit(1)
PY
cat >"$folder/check.sh" <<'INNER'
set -uo pipefail
/usr/libexec/at-spi-bus-launcher --launch-immediately &
sleep 1
# The program shows its windows on the X server here, whatever platform the caller chose.
export QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1
cd "$1"
./bookloom book.txt &
program=$!
for _ in $(seq 50); do xdotool search --onlyvisible --name ' - bookloom$' >/dev/null 2>&1 && break; sleep 0.2; done
window=$(xdotool search --onlyvisible --name ' - bookloom$' | head -n 1)
key() {  # the window to focus, then keys
    local target="$1"
    shift
    xdotool windowfocus --sync "$target" key --clearmodifiers "$@"
    sleep 0.8
}
open() { key "$window" "alt+$1"; xdotool key "$2"; sleep 0.8; }  # menu, entry mnemonic
# The window of that title once it is shown (a busy machine may take seconds).
shown() { timeout 30 xdotool search --sync --onlyvisible --name "^$1\$" | head -n 1; }
status=0
# The windows that can stand side by side.
for step in "t b Body" "t f Font" "t t Table" "h a About bookloom" "h c bookloom Help"; do
    read -r menu entry title <<<"$step"
    open "$menu" "$entry"
    shown "$title" >/dev/null
done
/usr/bin/python3 walk.py "book.txt - bookloom" "Body" "Font" "Table" "About bookloom" "bookloom Help" ||
    status=1
# Browse, modal over Body; then the chapter-name question of a run, modal over the main window.
key "$(shown Body)" alt+b
browse=$(shown Browse)
/usr/bin/python3 walk.py "Browse" || status=1
key "$browse" Escape
/usr/bin/python3 listen.py 90 "Chapters found: " >heard.txt &
listener=$!
sleep 1
# A whole-book run, which names the chapters it found. The press waits for the run's question, so
# it goes on beside this script.
/usr/bin/python3 press.py "book.txt - bookloom" "Whole Book" || status=1
/usr/bin/python3 press.py "book.txt - bookloom" "Convert Text File to HTML" &
shown "Chapter Name" >/dev/null
/usr/bin/python3 walk.py "Chapter Name" || status=1
# The suggested answer taken, the run ends and the status line says what it found.
/usr/bin/python3 press.py "Chapter Name" "OK" || status=1
wait "$listener"
if grep -q "Chapters found: " heard.txt; then
    echo "announced: $(grep -m 1 "Chapters found: " heard.txt)"
else
    echo "the status line was not announced"; cat heard.txt; status=1
fi
kill "$program"
exit $status
INNER
xvfb-run -a -s "-screen 0 1600x1000x24" dbus-run-session -- bash "$folder/check.sh" "$folder"
