#!/usr/bin/env bash
# The start-up's questions are never hidden beneath the always-on-top splash
# when a window manager runs. The player starts on a virtual X display under
# openbox with a damaged library file (zero bytes, random bytes, a library
# cut in the middle, an old Jet file); the box that reports it must be on
# screen with no visible splash above it. Enter then closes the box and the
# start-up goes on to the main window.
#
#   tests/e2e/startup_boxes_above_splash.sh PLAYER JET_FILE
set -euo pipefail

player="$1"
jet="$2"
for tool in xvfb-run openbox xdotool xprop sqlite3; do
    command -v "$tool" >/dev/null || { echo "missing: $tool (scripts/setup installs it)" >&2; exit 1; }
done

work="$(mktemp -d)"
trap 'rm -rf -- "$work"' EXIT

# The damaged libraries, one program folder each.
make_case() {
    mkdir -p "$work/$1/Database"
    echo "$work/$1/Database/ZV6.zv6pro"
}
: >"$(make_case empty)"
head -c 65536 /dev/urandom >"$(make_case random)"
whole="$work/whole.db"
sqlite3 "$whole" "CREATE TABLE Songs(ID INTEGER PRIMARY KEY, Title TEXT);
  WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000)
  INSERT INTO Songs(Title) SELECT printf('Song %d with a longer title', i) FROM n;"
head -c $(( $(stat -c %s "$whole") / 2 )) "$whole" >"$(make_case cut)"
cp "$jet" "$(make_case jet)"

# Each case runs on a display and window manager of its own. The inner
# script gets every value as an argument, never spliced into code.
status=0
for name in empty random cut jet; do
    runtime="$(mktemp -d)"
    chmod 700 "$runtime"
    if ! XDG_RUNTIME_DIR="$runtime" xvfb-run -a -s "-screen 0 1280x800x24 -dpi 96" \
        env -u ZAVORA_MIDI_RECORD QT_QPA_PLATFORM=xcb QT_FONT_DPI=96 bash -c '
        set -euo pipefail
        player="$1"; folder="$2"; name="$3"
        openbox >"$folder/openbox.log" 2>&1 &
        wm=$!
        # openbox owns the screen once it names the supporting window.
        for _ in $(seq 100); do
            xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
            sleep 0.1
        done
        "$player" --program-folder "$folder" >"$folder/player.log" 2>&1 &
        pid=$!
        finish() { kill -TERM "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; kill "$wm" 2>/dev/null || true; }
        trap finish EXIT
        # The box that reports the library: a dialog of the player.
        box=""
        for _ in $(seq 300); do
            for w in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null || true); do
                if xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q _NET_WM_WINDOW_TYPE_DIALOG; then box="$w"; fi
            done
            [[ -n "$box" ]] && break
            kill -0 "$pid" 2>/dev/null || { echo "$name: the player ended before any box" >&2; exit 1; }
            sleep 0.1
        done
        [[ -n "$box" ]] || { echo "$name: no box came up within 30 s" >&2; exit 1; }
        sleep 0.5  # the window manager stacks it
        # Bottom to top, as openbox stacks the managed windows.
        stacking=$(xprop -root _NET_CLIENT_LIST_STACKING | sed "s/.*# //; s/,//g")
        box_at=-1; i=0
        for w in $stacking; do
            [[ $((w)) -eq $((box)) ]] && box_at=$i
            i=$((i + 1))
        done
        [[ $box_at -ge 0 ]] || { echo "$name: the box is not a managed window" >&2; exit 1; }
        i=0
        for w in $stacking; do
            if [[ $i -gt $box_at ]] && xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q _NET_WM_WINDOW_TYPE_SPLASH \
                && xdotool search --onlyvisible --pid "$pid" 2>/dev/null | grep -qx "$((w))"; then
                echo "$name: the splash is above the box" >&2
                exit 1
            fi
            i=$((i + 1))
        done
        # The performer answers; the start-up goes on to the main window.
        xdotool windowactivate --sync "$box" 2>/dev/null || true
        xdotool key --window "$box" Return 2>/dev/null || true
        for _ in $(seq 300); do
            xdotool search --onlyvisible --pid "$pid" --name "^Zavora Pro 7.0$" >/dev/null 2>&1 && exit 0
            # A later box of the same start-up is answered as well.
            for w in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null || true); do
                if xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q _NET_WM_WINDOW_TYPE_DIALOG; then
                    xdotool key --window "$w" Return 2>/dev/null || true
                fi
            done
            sleep 0.1
        done
        echo "$name: no main window after the box" >&2
        exit 1
    ' _ "$player" "$work/$name" "$name"; then
        status=1
        echo "--- $name: player log" >&2
        tail -20 "$work/$name/player.log" >&2 || true
    fi
    rm -rf -- "$runtime"
done
exit "$status"
