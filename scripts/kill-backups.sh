#!/usr/bin/env bash
# Kills a running backup, or a backup and restore as the wall's Restore does
# them, KILLS times (200 unless given) at random moments, and after each kill
# checks that the notes file is whole, that every backup in its backups/ folder
# is whole, that the next start of Quillbox leaves nothing of the killed
# work behind (no half-written backup, no half-built replacement), and that
# the user's own files beside the notes file and among the backups, named
# much like those, are all still there.
#   bash scripts/kill-backups.sh backup|restore [KILLS]
# Exits 1 at the first kill after which something is wrong.
set -euo pipefail
mode=${1:-backup}
kills=${2:-200}
case "$mode" in backup|restore) ;; *) echo "usage: $0 backup|restore [KILLS]" >&2; exit 2 ;; esac
cd "$(dirname "$0")/.."
scripts/setup-debian.sh sqlite3
[ -x build/tests/notesdb/notes_writer ] && [ -x build/bin/quillbox ] || scripts/build.sh
work=$(mktemp -d)
trap 'kill -9 $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
export HOME=$work/home XDG_DATA_HOME=$work/home/data XDG_CONFIG_HOME=$work/home/config QT_QPA_PLATFORM=offscreen
mkdir -p "$HOME" "$work/share" "$work/sources" "$work/prog"
# Copies of the programs: a build during the run changes nothing here.
cp build/bin/quillbox build/bin/quillbox-print.so build/bin/quillbox.INI build/bin/quillbox.html build/tests/notesdb/notes_writer "$work/prog/"
writer=$work/prog/notes_writer
db=$work/share/notes.MDB
fail() { echo "kill $k: $*" >&2; exit 1; }

# Two versions of the file to restore in turn, each a backup of this very file.
"$writer" "$db" create
"$writer" "$db" fill 1
cp "$("$writer" "$db" backup-once "$XDG_DATA_HOME")" "$work/sources/first.MDB"
"$writer" "$db" fill 2
cp "$("$writer" "$db" backup-once "$XDG_DATA_HOME")" "$work/sources/second.MDB"
args=(backups "$XDG_DATA_HOME")
[ "$mode" = restore ] && args+=("$work/sources/first.MDB" "$work/sources/second.MDB")

# The user's own files, which no start may remove.
mine=("$work/share/notes.MDB.backup" "$work/share/notes.MDB.before" "$work/share/notes.MDB.abc123"
  "$work/share/.notes.MDB.restore-1.part" "$work/share/backups/.quillbox-notes.part"
  "$work/share/backups/quillbox-draft.MDB")
mkdir -p "$work/share/backups"
for f in "${mine[@]}"; do echo mine >"$f"; done

whole() { [ "$(sqlite3 "file:$1?mode=ro" 'PRAGMA integrity_check' 2>&1)" = ok ]; }
users=$work/share/.notes.MDB.users
cleared=0
for ((k = 1; k <= kills; k++)); do
  : >"$work/out"
  "$writer" "$db" "${args[@]}" >"$work/out" 2>>"$work/writer.log" &
  pid=$!
  for ((w = 0; w < 600; w++)); do grep -q ready "$work/out" && break; sleep 0.05; done
  grep -q ready "$work/out" || fail "the writer never got going"
  sleep "0.$((RANDOM % 150))"
  kill -9 "$pid"
  wait "$pid" 2>/dev/null || true

  # What the kill left, for the next start to clear (counted, so a run shows its kills landed mid-copy).
  before=$( (cd "$work/share" && ls -A | grep -E '^\.notes\.MDB\.restore-[0-9]+-[0-9]+\.part$'; ls -A "$work/share/backups" | grep -E '^\.quillbox-.*-[0-9]+\.part$') | wc -l || true)
  [ "$before" -gt 0 ] && cleared=$((cleared + 1))

  # The next start: Quillbox opens the file, marks it as open (its "ready"), and is asked to quit.
  rm -f "$users"/*.user
  "$work/prog/quillbox" "$db" >/dev/null 2>&1 &
  q=$!
  for ((w = 0; w < 600; w++)); do compgen -G "$users/*.user" >/dev/null && break; sleep 0.05; done
  compgen -G "$users/*.user" >/dev/null || fail "Quillbox did not open the file"
  kill -TERM "$q"
  wait "$q" || fail "Quillbox did not end cleanly"

  whole "$db" || fail "the notes file is damaged"
  title=$(sqlite3 "file:$db?mode=ro" "SELECT Title FROM Notes1 WHERE Number=1")
  case "$title" in "title 1 1" | "title 1 2") ;; *) fail "note 1 is neither version: '$title'" ;; esac
  left=$(cd "$work/share" && ls -A | grep -E '^\.notes\.MDB\.restore-[0-9]+-[0-9]+\.part$' || true)
  left+=$(cd "$work/share/backups" && ls -A | grep -E '^\.quillbox-[0-9-]+\.MDB-[0-9]+\.part|journal' || true)
  [ -z "$left" ] || fail "left behind: $left"
  for f in "${mine[@]}"; do [ "$(cat "$f" 2>/dev/null)" = mine ] || fail "the user's file $f was removed or changed"; done
  for b in "$work/share/backups"/quillbox-2*.MDB; do whole "$b" || fail "a damaged backup: $b"; done
done
echo "$kills kills during $mode: the notes file and every backup whole each time, nothing left behind" \
  "($cleared kills had left a half-made copy that the next start cleared)"
