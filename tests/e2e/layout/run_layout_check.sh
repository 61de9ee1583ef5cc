#!/usr/bin/env bash
# Runs the layout check on X screens of 1024 x 600, 1280 x 800 and 1920 x 1080,
# each on an X server of its own, bare or with the openbox window manager.
#   run_layout_check.sh BINARY bare|openbox [gtest arguments...]
# ZV_LAYOUT_SIZES overrides the sizes ("1280x800 1920x1080"); the first free
# display from :41 up is used.
set -uo pipefail

bin=$1
wm=$2
shift 2
sizes=${ZV_LAYOUT_SIZES:-"1024x600 1280x800 1920x1080"}

free_display() {
  for n in $(seq 41 99); do
    if [[ ! -e /tmp/.X${n}-lock && ! -e /tmp/.X11-unix/X${n} ]]; then
      echo "$n"
      return 0
    fi
  done
  return 1
}

xpid=""
wmpid=""
runtime=""
cleanup() {
  [[ -n "$wmpid" ]] && kill "$wmpid" 2>/dev/null && wait "$wmpid" 2>/dev/null
  [[ -n "$xpid" ]] && kill "$xpid" 2>/dev/null && wait "$xpid" 2>/dev/null
  [[ -n "$runtime" ]] && rm -rf "$runtime"
  xpid="" wmpid="" runtime=""
}
trap cleanup EXIT

status=0
for size in $sizes; do
  n=$(free_display) || { echo "no free X display" >&2; exit 1; }
  Xvfb ":$n" -screen 0 "${size}x24" -nolisten tcp >/dev/null 2>&1 &
  xpid=$!
  for _ in $(seq 100); do
    [[ -e /tmp/.X11-unix/X${n} ]] && break
    sleep 0.05
  done
  if [[ ! -e /tmp/.X11-unix/X${n} ]]; then
    echo "Xvfb :$n did not start" >&2
    cleanup
    exit 1
  fi
  if [[ "$wm" == openbox ]]; then
    DISPLAY=":$n" openbox --sm-disable >/dev/null 2>&1 &
    wmpid=$!
    sleep 0.5
  fi
  runtime=$(mktemp -d)
  chmod 700 "$runtime"
  echo "== layout check on ${size}, ${wm} (display :$n)"
  DISPLAY=":$n" QT_QPA_PLATFORM=xcb QT_FONT_DPI=96 XDG_RUNTIME_DIR="$runtime" \
    LSAN_OPTIONS="suppressions=$(dirname "$0")/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}" \
    "$bin" --gtest_filter="${ZV_LAYOUT_FILTER:-LayoutCheck.*}" "$@" || status=1
  cleanup
done
exit $status
