#!/usr/bin/env bash
# Stops a throw-away PostgreSQL server the way a crash does (pg_ctl stop -m
# immediate) in the middle of writes, MOMENTS times (120 unless given), and
# starts it again. A second process (notes_writer keep-writing) writes note
# after note and says where it is; each round stops the server at one moment
# of a table: a point of the write ("writing": before the note is read,
# "updating": read, its write under way) and a delay after it (0 to 144 ms);
# every fifth write carries a 1 MB body. After each stop:
#   - every note on the server is whole: title, short text and body of one
#     write, and the note being written is either as it was or as written;
#   - the writer kept its note, and once the server is back it is written;
#   - no single call kept the writer (a window, in the program) longer than
#     the statement limit of 8 s.
# Exits 1 at the first round where one fails; prints the numbers at the end.
#   bash scripts/kill-server.sh [MOMENTS]
set -euo pipefail
moments=${1:-120}
cd "$(dirname "$0")/.."
[ -x build/tests/notesdb/notes_writer ] || scripts/build.sh
bin=${QUILLBOX_PG_BINDIR:-$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n 1)}
[ -x "$bin/initdb" ] || { echo "no initdb: install postgresql" >&2; exit 1; }
work=$(mktemp -d /tmp/quillbox-kill-server-XXXXXX)
chmod 755 "$work"
writerPid=
cleanup() {
  [ -n "$writerPid" ] && kill -9 "$writerPid" 2>/dev/null || true
  asCluster "$bin/pg_ctl" -D "$work/data" stop -m immediate >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
# initdb refuses root: the cluster then belongs to nobody.
if [ "$(id -u)" = 0 ]; then
  chown nobody "$work"
  asCluster() { setpriv --reuid="$(id -u nobody)" --regid="$(id -g nobody)" --clear-groups "$@"; }
else
  asCluster() { "$@"; }
fi
export LC_ALL=C HOME=$work/home XDG_DATA_HOME=$work/home/data XDG_CONFIG_HOME=$work/home/config TMPDIR=$work/tmp
mkdir -p "$HOME" "$TMPDIR"
asCluster "$bin/initdb" -D "$work/data" -U quillbox_admin --auth-local=trust -E UTF8 --locale=C >/dev/null
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
start() {
  asCluster "$bin/pg_ctl" -D "$work/data" -w -t 60 -l "$work/data/server.log" \
    -o "-k $work -p $port -c listen_addresses=''" start >/dev/null
}
stop() { asCluster "$bin/pg_ctl" -D "$work/data" -w -t 60 stop -m immediate >/dev/null; }
start
target="host=$work port=$port user=quillbox_admin dbname=office"
psql -q -h "$work" -p "$port" -U quillbox_admin -d postgres -c 'CREATE DATABASE office'
sql() { psql -qAt -h "$work" -p "$port" -U quillbox_admin -d office -c "$1"; }

# A copy of the writer: a build during the run changes nothing here.
cp build/tests/notesdb/notes_writer "$work/"
mkfifo "$work/again"
"$work/notes_writer" "$target" keep-writing <"$work/again" >"$work/said" 2>"$work/writer.err" &
writerPid=$!
exec 3>"$work/again"
fail() { echo "round $k: $*" >&2; tail -n 5 "$work/said" >&2; cat "$work/writer.err" >&2; exit 1; }
# The first line from line $1 on that matches $2, within $3 seconds.
await() {
  local deadline=$((SECONDS + $3)) found
  while ((SECONDS < deadline)); do
    found=$(tail -n +"$1" "$work/said" | grep -m 1 -E "$2" || true)
    [ -n "$found" ] && { echo "$found"; return 0; }
    kill -0 "$writerPid" 2>/dev/null || return 1
    sleep 0.01
  done
  return 1
}
# Notes whose title, short text and body do not all come from one write.
torn() {
  sql "SELECT count(*) FROM \"Notes1\" WHERE \"Title\" LIKE 'title %' AND (\"Note\" IS DISTINCT FROM 'short ' ||
       substr(\"Title\", 7) OR \"Memo\" NOT LIKE 'body ' || substr(\"Title\", 7) || ' %')"
}
generationOf() {
  sql "SELECT CASE WHEN \"Title\" LIKE 'title %' THEN substr(\"Title\", 7) ELSE '0' END FROM \"Notes1\"
       WHERE \"Number\" = $1"
}

await 1 '^written ' 60 >/dev/null || { k=0; fail "the writer never wrote"; }
points=(writing updating)
delays=(0 1 2 3 5 8 13 21 34 55 89 144)
declare -A lastWritten
old=0 new=0 longest=0
for ((k = 1; k <= moments; k++)); do
  point=${points[k % 2]} delay=${delays[(k / 2) % ${#delays[@]}]}
  from=$(($(wc -l <"$work/said") + 1))
  await "$from" "^$point " 30 >/dev/null || fail "the writer did not come to '$point'"
  [ "$delay" -gt 0 ] && sleep "$(printf '0.%03d' "$delay")"
  stop
  failed=$(await "$from" '^failed ' 30) || fail "no write failed while the server was stopped"
  g=${failed#failed }
  number=$(grep -m 1 "^writing $g " "$work/said" | cut -d' ' -f3)
  # What the writer had written of that note before this generation.
  while read -r _ wg wn _; do lastWritten[$wn]=$wg; done < <(tail -n +1 "$work/said" | grep '^written ')
  before=${lastWritten[$number]:-0}
  start
  [ "$(torn)" = 0 ] || fail "a note is torn: its fields come from different writes"
  stored=$(generationOf "$number")
  if [ "$stored" = "$before" ]; then old=$((old + 1))
  elif [ "$stored" = "$g" ]; then new=$((new + 1))
  else fail "note $number holds generation $stored, neither the old $before nor the new $g"; fi
  echo again >&3
  written=$(await "$from" "^written $g " 30) || fail "note $number (generation $g) was not written once the server was back"
  [ "$(generationOf "$number")" = "$g" ] || fail "the writer said written, the server holds $(generationOf "$number")"
  longest=$(echo "$written" | cut -d' ' -f4)
  ((longest <= 8000)) || fail "one call kept the writer $longest ms"
  echo "round $k: stopped $delay ms after '$point' of generation $g (note $number): $([ "$stored" = "$g" ] && echo new || echo old) after the restart, written again"
done
echo "$moments stops of the server (pg_ctl stop -m immediate) in the middle of writes: every note whole after each" \
  "restart ($old times the note in the write was as before, $new times as written), each failed write written" \
  "once the server was back, and no call kept the writer longer than $longest ms."
