#!/usr/bin/env bash
# Lists the program's own functions that a start runs until its first frame
# has settled, for a new user and a returning one, into
# src/startup-functions.txt: the program's link puts them side by side, so
# that a start keeps a few of the program's pages resident instead of all of
# them (the kernel maps 64 KB of code around each page touched). Run it after
# start-up changes much; a function missing from the list still runs, its
# page is only one more to map.
# Usage: startup-functions.sh [QUILLBOX_BINARY]
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=scripts/callgrind-start.sh
source scripts/callgrind-start.sh

display=${DISPLAY_FOR_COUNT:-:95}
# shellcheck source=scripts/xvfb-desktop.sh
source scripts/xvfb-desktop.sh
cp "$binary" "$work/prog/quillbox"
cp "$(dirname "$binary")/quillbox.INI" "$(dirname "$binary")/quillbox.html" "$work/prog/"

# functions KIND: the start's functions in the program, by their link names.
functions() {
  local kind=$1 pid
  rm -f "$out/order-$kind".*
  read -r _ _ pid < <("$watch" Quillbox /usr/bin/valgrind --tool=callgrind --demangle=no \
    --compress-strings=no --callgrind-out-file="$out/order-$kind.%p" "$work/prog/quillbox")
  callgrind_control -d "$pid" >/dev/null 2>&1
  kill "$pid" 2>/dev/null || true
  while kill -0 "$pid" 2>/dev/null; do sleep 0.05; done
  # "ob=" names the object the following "fn=" lines belong to.
  cat "$out/order-$kind.$pid"* | awk -v prog="$work/prog/quillbox" '
    /^ob=/ { here = (substr($0, 4) == prog) }
    /^fn=/ && here { name = substr($0, 4); if (name !~ /^0x/) print name }'
}

rm -rf "$work/data" "$work/config"
functions new | sort -u > "$work/new.txt"
# A returning user's functions first, then what only a new user's start adds:
# the everyday start's code is then the tightest. Sorted, so that a new list
# differs from the old one by what the start runs, not by callgrind's order.
functions returning | sort -u > "$work/returning.txt"
comm -13 "$work/returning.txt" "$work/new.txt" | cat "$work/returning.txt" - > src/startup-functions.txt
echo "$(wc -l < src/startup-functions.txt) functions in src/startup-functions.txt"
