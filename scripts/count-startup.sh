#!/usr/bin/env bash
# Counts the instructions a start-up executes until its first frame has
# settled, under callgrind: repeatable on a busy machine, where wall-clock
# times are not. Quillbox for a new and a returning user against the window
# with one label and the bare window (build/bench/bare_window), under Xvfb
# with a window manager as scripts/measure-startup.sh runs them. Prints each
# count and the ratios; the callgrind files stay in build/scripts/callgrind/
# for callgrind_annotate.
# Usage: count-startup.sh [QUILLBOX_BINARY]
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=scripts/callgrind-start.sh
source scripts/callgrind-start.sh

display=${DISPLAY_FOR_COUNT:-:96}
# shellcheck source=scripts/xvfb-desktop.sh
source scripts/xvfb-desktop.sh
cp "$binary" "$work/prog/quillbox"
cp "$(dirname "$binary")/quillbox.INI" "$(dirname "$binary")/quillbox.html" "$work/prog/"

# count KIND TITLE PROGRAM [ARGS]: instructions until the frame settled.
count() {
  local kind=$1 title=$2 pid file
  shift 2
  rm -f "$out/$kind".*
  read -r _ _ pid < <("$watch" "$title" /usr/bin/valgrind --tool=callgrind --callgrind-out-file="$out/$kind.%p" "$@")
  callgrind_control -d "$pid" >/dev/null 2>&1
  kill "$pid" 2>/dev/null || true
  while kill -0 "$pid" 2>/dev/null; do sleep 0.05; done
  file=$(ls "$out/$kind.$pid".* | head -1)
  # All of the report is read: an early exit would fail the pipe.
  callgrind_annotate "$file" 2>/dev/null | awk '/PROGRAM TOTALS/ && !n++ {gsub(",", "", $1); print $1}'
}

declare -A ir
ir[bare]=$(count bare BareQt "$(realpath build/bench/bare_window)")
ir[label]=$(count label LabelQt "$(realpath build/bench/bare_window)" --label)
rm -rf "$work/data" "$work/config"
ir[new]=$(count new Quillbox "$work/prog/quillbox")
ir[returning]=$(count returning Quillbox "$work/prog/quillbox")
for kind in bare label new returning; do
  echo "$kind: ${ir[$kind]} instructions"
done
for kind in new returning; do
  awk -v k="$kind" -v a="${ir[$kind]}" -v b="${ir[label]}" \
    'BEGIN { printf "%s user / label window: %.2fx the instructions (+%.1f M)\n", k, a / b, (a - b) / 1e6 }'
done
