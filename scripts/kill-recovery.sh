#!/usr/bin/env bash
# Kills the writing of recovery copies KILLS times (200 unless given) at random
# moments, and after each kill reads every copy as the next start does: a torn
# copy (cut or damaged), or a temporary file the start did not clear, fails the run.
#   bash scripts/kill-recovery.sh [KILLS]
set -euo pipefail
kills=${1:-200}
cd "$(dirname "$0")/.."
[ -x build/tests/notesdb/notes_writer ] || scripts/build.sh
work=$(mktemp -d)
trap 'kill -9 $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
export HOME=$work/home QT_QPA_PLATFORM=offscreen TMPDIR=$work/tmp
mkdir -p "$HOME" "$TMPDIR"
cp build/tests/notesdb/notes_writer "$work/"
writer=$work/notes_writer
db=$work/notes.MDB
folder=$work/recovery
"$writer" "$db" create
torn=0
for ((k = 1; k <= kills; k++)); do
  : >"$work/out"
  "$writer" "$db" copies "$folder" >"$work/out" &
  pid=$!
  for ((w = 0; w < 600; w++)); do grep -q ready "$work/out" && break; sleep 0.02; done
  grep -q ready "$work/out" || { echo "kill $k: the writer never got going" >&2; exit 1; }
  sleep "0.$((RANDOM % 100))"
  kill -9 "$pid"
  wait "$pid" 2>/dev/null || true
  # A temporary file left means the kill landed inside a copy's write (counted, to show the kills landed).
  compgen -G "$folder/*.recovery.??????" >/dev/null && torn=$((torn + 1))
  "$writer" "$db" check-copies "$folder" >"$work/check" || { echo "kill $k: $(cat "$work/check")" >&2; exit 1; }
  left=$(ls -A "$folder" | grep -v '\.recovery$' | grep -v '^damaged$' || true)
  [ -z "$left" ] || { echo "kill $k: left behind: $left" >&2; exit 1; }
done
echo "$kills kills while copies were written: every copy whole after each ($(cat "$work/check");" \
  "$torn kills fell inside a copy's write and left only its temporary file, which the next read cleared)"
