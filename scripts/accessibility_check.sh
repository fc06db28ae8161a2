#!/usr/bin/env bash
# Starts the desktop program under Xvfb with the accessibility bus, opens the Body, Table, Font,
# About and help windows from the menus, and lists what a screen reader finds: every top-level
# window of the program with its role and name. Exits 1 when a window is missing or has another
# role. Needs xvfb, xdotool, at-spi2-core and python3-pyatspi (it installs them when missing).
# usage: scripts/accessibility_check.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
bash scripts/setup.sh xvfb xauth xdotool at-spi2-core python3-pyatspi dbus-x11 >&2
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
cp "$build/bin/bookloom" "$build/bin/bookloom.HLP" "$folder/"
cat >"$folder/check.sh" <<'INNER'
set -euo pipefail
/usr/libexec/at-spi-bus-launcher --launch-immediately &
sleep 1
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1
cd "$1"
./bookloom &
program=$!
for _ in $(seq 50); do xdotool search --name '^bookloom$' >/dev/null 2>&1 && break; sleep 0.2; done
window=$(xdotool search --name '^bookloom$' | head -n 1)
open() {  # menu mnemonic, entry mnemonic
    xdotool windowfocus --sync "$window" key --clearmodifiers "alt+$1"
    sleep 0.4
    xdotool key "$2"
    sleep 0.8
}
open t b; open t f; open t t; open h a; open h c
/usr/bin/python3 - <<'PY'
import sys, pyatspi
desktop = pyatspi.Registry.getDesktop(0)
found = {}
for app in desktop:
    if app is None or app.name != "bookloom":
        continue
    for window in app:
        role = window.getRoleName()
        print(f"{role:12} {window.name}")
        found[window.name] = role
bad = 0
# Every control a screen reader can reach in a window has a name; a list or a combo box named by
# its current value (the drive lists once read as "/") does not count.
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
        walk(window, window.name)
for window, role in found.items():
    if role in ("filler", "unknown", "panel"):
        print(f"not announced as a window: {window} ({role})"); bad += 1
if len(found) < 6:
    print(f"only {len(found)} windows found; expected the main window and five more"); bad += 1
sys.exit(1 if bad else 0)
PY
status=$?
kill "$program"
exit $status
INNER
xvfb-run -a -s "-screen 0 1600x1000x24" dbus-run-session -- bash "$folder/check.sh" "$folder"
