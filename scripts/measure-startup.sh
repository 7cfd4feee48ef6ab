#!/usr/bin/env bash
# Measures start-up: from launching a program under Xvfb with a window manager
# to its main window being listed by the window manager, for a new user (fresh
# data folder) and for a returning one, against a bare Qt main window measured
# in the same run.
# Also reads each program's resident memory once its window is up.
# Prints each run, the medians and the ratios Quillbox / bare Qt.
# Usage: measure-startup.sh [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-15}
scripts/setup-debian.sh xvfb xdotool openbox libxcb1-dev >/dev/null
[ -x build/bin/quillbox ] && [ -x build/bench/bare_window ] || scripts/build.sh >/dev/null
mkdir -p build/scripts
watch=build/scripts/map-watch
[ "$watch" -nt scripts/map-watch.c ] || cc -O2 -o "$watch" scripts/map-watch.c -lxcb

display=:97
# shellcheck source=scripts/xvfb-desktop.sh
source scripts/xvfb-desktop.sh

# one_run PROGRAM TITLE: milliseconds until the window manager lists the
# window (watched from before the launch, so no polling delay counts), then
# resident kB once it is up.
one_run() {
  local out ms pid rss
  out=$("$watch" "$2" "$1")
  ms=${out% *}; pid=${out#* }
  sleep 0.2
  rss=$(awk '/^VmRSS/ {print $2}' "/proc/$pid/status")
  kill "$pid" 2>/dev/null || true
  while kill -0 "$pid" 2>/dev/null; do sleep 0.01; done
  echo "$ms $rss"
}

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

# Rounds interleave the three kinds, so that a slow moment of the machine hits all of them alike.
declare -A ms kb times mems
for ((i = 0; i < runs; i++)); do
  for kind in bare new returning; do
    if [ "$kind" = bare ]; then
      read -r t m < <(one_run build/bench/bare_window BareQt)
    else
      if [ "$kind" = new ]; then
        rm -rf "$work/data" "$work/config"
        cp build/bin/quillbox.INI "$work/prog/"
      fi
      read -r t m < <(one_run "$work/prog/quillbox" Quillbox)
    fi
    times[$kind]+="$t "; mems[$kind]+="$m "
  done
done
for kind in bare new returning; do
  ms[$kind]=$(printf '%s\n' ${times[$kind]} | median)
  kb[$kind]=$(printf '%s\n' ${mems[$kind]} | median)
  echo "$kind: ${times[$kind]}ms; median ${ms[$kind]} ms, resident ${kb[$kind]} kB"
done
for kind in new returning; do
  awk -v k="$kind" -v a="${ms[$kind]}" -v b="${ms[bare]}" -v c="${kb[$kind]}" -v d="${kb[bare]}" \
    'BEGIN { printf "%s user / bare Qt: start-up %.2fx, resident memory %.2fx\n", k, a / b, c / d }'
done
