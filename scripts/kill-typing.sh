#!/usr/bin/env bash
# Types steadily into a note (one letter every 50 ms, through the window) and
# kills Quillbox at a random moment, KILLS times (300 unless given); every
# tenth round types at the end of a 10 MB note. After each kill the next start
# answers Restore and closes the recovered note, and then:
#   - every letter typed 2 s or more before the kill is in the notes file,
#     and nothing but the letters typed (in their order) was added;
#   - the notes file passes PRAGMA integrity_check.
# Exits 1 at the first round where either fails; prints the numbers at the end.
#   bash scripts/kill-typing.sh [KILLS]
set -euo pipefail
kills=${1:-300}
cd "$(dirname "$0")/.."
scripts/setup-debian.sh sqlite3
[ -x build/tests/app/note_typer ] && [ -x build/tests/notesdb/notes_writer ] || scripts/build.sh
work=$(mktemp -d)
trap 'kill -9 $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
export HOME=$work/home XDG_DATA_HOME=$work/home/data XDG_CONFIG_HOME=$work/home/config TMPDIR=$work/tmp \
  QT_QPA_PLATFORM=offscreen
mkdir -p "$HOME" "$TMPDIR" "$work/prog"
# A copy of the program: a build during the run changes nothing here.
cp build/tests/app/note_typer build/tests/notesdb/notes_writer "$work/prog/"
typer=$work/prog/note_typer
program=$work/prog/quillbox
small=$work/notes.MDB
big=$work/big.MDB
alphabet=$(printf 'abcdefghijklmnopqrstuvwxyz%.0s' $(seq 1 400))
fail() { echo "round $k: $*" >&2; exit 1; }
length() { sqlite3 "file:$1?mode=ro" "SELECT coalesce(length(Memo), 0) FROM Notes1 WHERE Number=$2"; }

# Two notes files; the big one gets its 10 MB note.
"$work/prog/notes_writer" "$small" create
"$work/prog/notes_writer" "$big" create
"$typer" "$program" "$big" --big 1 10 >/dev/null 2>&1

worst=0 lost=0 total=0 bigRounds=0
for ((k = 1; k <= kills; k++)); do
  db=$small number=$((1 + RANDOM % 3))
  if ((k % 10 == 0)); then db=$big number=1 bigRounds=$((bigRounds + 1)); fi
  before=$(length "$db" "$number")
  : >"$work/keys"
  "$typer" "$program" "$db" "$number" --steady "$work/keys" 2>/dev/null &
  pid=$!
  for ((w = 0; w < 600; w++)); do [ -s "$work/keys" ] && break; sleep 0.05; done
  [ -s "$work/keys" ] || fail "the typing never began"
  # Anywhere from at once to 6 s into the typing.
  sleep "$((RANDOM % 6)).$((RANDOM % 10))"
  killedAt=$(date +%s%3N)
  kill -9 "$pid"
  wait "$pid" 2>/dev/null || true

  # What had to be safe: every key typed 2 s or more before the kill.
  due=$(awk -v t=$((killedAt - 2000)) '$2 <= t { n = $1 } END { print n + 0 }' "$work/keys")
  typed=$(tail -n 1 "$work/keys" | cut -d' ' -f1)
  "$typer" "$program" "$db" --restore >"$work/said" 2>&1 || fail "the start after the kill failed: $(cat "$work/said")"
  grep -q "cannot be restored\|did not use these folders" "$work/said" && fail "$(cat "$work/said")"
  after=$(length "$db" "$number")
  back=$((after - before))
  [ "$back" -ge "$due" ] || fail "$due keys were typed 2 s before the kill, $back came back (of $typed typed)"
  [ "$back" -le "$typed" ] || fail "$back letters came back, more than the $typed typed"
  added=$(sqlite3 "file:$db?mode=ro" "SELECT substr(Memo, $before + 1) FROM Notes1 WHERE Number=$number")
  [ "$added" = "${alphabet:0:$back}" ] || fail "what came back is not what was typed: ${added:0:80}"
  [ "$(sqlite3 "file:$db?mode=ro" 'PRAGMA integrity_check' 2>&1)" = ok ] || fail "the notes file is damaged"
  ((typed - back > worst)) && worst=$((typed - back))
  echo "round $k: $typed typed, $due of them 2 s before the kill, $back back"
  lost=$((lost + typed - back))
  total=$((total + typed))
done
echo "$kills kills while typing ($bigRounds in a 10 MB note): every key typed 2 s or more before a kill came back" \
  "after Restore, and every notes file passed integrity_check. $total keys typed in all, $lost of them in the" \
  "last 2 s before a kill and not yet in a copy (at most $worst in one round, each under 2 s old)."
