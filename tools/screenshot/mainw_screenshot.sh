#!/usr/bin/env bash
# Starts the player on a virtual X display with a fresh program folder and
# saves a picture of the screen once the main window is up.
#
#   tools/screenshot/mainw_screenshot.sh [player] [out.png] [seconds]
#
# player   the program to start (default: build/release/zavora)
# out.png  where the picture goes (default: build/artifacts/player-screen.png)
# seconds  how long the start-up is given before the picture (default: 8)
#
# Needs xvfb-run (package xvfb) and ffmpeg (its x11grab input). No sound card,
# MIDI port or network is used: the program folder is new and empty.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
player="${1:-$here/build/release/zavora}"
out="${2:-$here/build/artifacts/player-screen.png}"
wait_s="${3:-8}"

[[ -x "$player" ]] || { echo "player not found: $player (build it with ./zv run first)" >&2; exit 1; }
command -v xvfb-run >/dev/null || { echo "xvfb-run is missing (apt-get install xvfb)" >&2; exit 1; }
command -v ffmpeg >/dev/null || { echo "ffmpeg is missing" >&2; exit 1; }
[[ "$wait_s" =~ ^[0-9]+$ ]] || { echo "seconds must be a whole number" >&2; exit 1; }

mkdir -p "$(dirname "$out")"
folder="$(mktemp -d)"
trap 'rm -rf -- "$folder"' EXIT

# The inner script gets every value as an argument, never spliced into code.
xvfb-run -a -s "-screen 0 1280x800x24 -dpi 96" env -u ZAVORA_MIDI_RECORD QT_QPA_PLATFORM=xcb QT_FONT_DPI=96 \
    bash -c '
        set -euo pipefail
        player="$1"; folder="$2"; out="$3"; wait_s="$4"
        "$player" --program-folder "$folder" >"$folder/player.log" 2>&1 &
        pid=$!
        sleep "$wait_s"
        status=0
        ffmpeg -loglevel error -y -f x11grab -video_size 1280x800 -i "$DISPLAY" -frames:v 1 "$out" || status=$?
        kill -TERM "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
        exit "$status"
    ' _ "$player" "$folder" "$out" "$wait_s"

echo "screen picture: $out"
