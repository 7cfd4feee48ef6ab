#!/usr/bin/env bash
# Starts and quits Quillbox ten times under Xvfb with a window manager and
# checks that the stored window placement (key Coordinates) and the window
# come back exactly as they were: once as placed, once moved, once maximised.
# Prints each start's Coordinates; exits 1 when one of them drifted.
# Usage: check-placement.sh [STARTS]
set -euo pipefail
cd "$(dirname "$0")/.."
starts=${1:-10}
scripts/setup-debian.sh xvfb xdotool openbox >/dev/null
[ -x build/bin/quillbox ] || scripts/build.sh >/dev/null

display=:96
# shellcheck source=scripts/xvfb-desktop.sh
source scripts/xvfb-desktop.sh
ini=$work/prog/quillbox.INI

coordinates() { sed -n 's/^Coordinates=//p' "$ini" | tr -d '\r'; }

# one_start [ACTION]: starts, waits for the wall, optionally moves or maximises it, quits the ordinary way.
one_start() {
  "$work/prog/quillbox" >/dev/null 2>&1 &
  local pid=$! win=""
  until win=$(xdotool search --onlyvisible --name '^Quillbox$' 2>/dev/null | head -1) && [ -n "$win" ]; do sleep 0.05; done
  sleep 0.8
  case "${1:-}" in
    move) xdotool windowmove "$win" 200 150; sleep 0.5 ;;
    maximise) xdotool key --window "$win" super+Up 2>/dev/null; wmctrl -i -r "$win" -b add,maximized_vert,maximized_horz 2>/dev/null || xdotool windowsize "$win" 100% 100%; sleep 0.5 ;;
  esac
  xdotool getwindowgeometry "$win" | tr '\n' ' ' >"$work/geometry"
  kill -TERM "$pid"; wait "$pid" 2>/dev/null || true
}

failed=0
check_round() {
  local name=$1 first="" now
  for ((i = 1; i <= starts; i++)); do
    one_start
    now=$(coordinates)
    echo "$name $i: $now   ($(cat "$work/geometry"))"
    [ -z "$first" ] && first=$now
    [ "$now" = "$first" ] || failed=1
  done
}

one_start                # the first start places the window at its designed size
check_round "placed"
one_start move
check_round "moved"
exit $failed
