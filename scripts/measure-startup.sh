#!/usr/bin/env bash
# Measures start-up: from launching quillbox under Xvfb to its main window
# being mapped, for a new user (fresh data folder) and for a returning one.
# Prints each run and the median in milliseconds.  Usage: measure-startup.sh [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-9}
scripts/setup-debian.sh xvfb xdotool >/dev/null
[ -x build/bin/quillbox ] || scripts/build.sh >/dev/null

work=$(mktemp -d)
trap 'kill $xvfb 2>/dev/null || true; rm -rf "$work"' EXIT
display=:97
Xvfb $display -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
sleep 1
export DISPLAY=$display HOME=$work/home XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config
# A program folder of its own, so the placement the runs save stays out of the build tree.
mkdir -p "$work/prog"
cp build/bin/quillbox build/bin/quillbox.INI build/bin/quillbox.html "$work/prog/"

one_run() {
  local start end pid
  start=$(date +%s%N)
  "$work/prog/quillbox" >/dev/null 2>&1 &
  pid=$!
  # Poll every 5 ms; xdotool's own --sync waits half a second between looks.
  until xdotool search --onlyvisible --name '^Quillbox$' >/dev/null 2>&1; do sleep 0.005; done
  end=$(date +%s%N)
  kill "$pid"; wait "$pid" 2>/dev/null || true
  echo $(( (end - start) / 1000000 ))
}

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

for kind in new returning; do
  times=()
  for ((i = 0; i < runs; i++)); do
    if [ "$kind" = new ]; then
      rm -rf "$work/data" "$work/config"
      cp build/bin/quillbox.INI "$work/prog/"
    fi
    times+=("$(one_run)")
  done
  echo "$kind user: ${times[*]} ms; median $(printf '%s\n' "${times[@]}" | median) ms"
done
