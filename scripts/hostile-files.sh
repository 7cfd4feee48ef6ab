#!/usr/bin/env bash
# Starts a real Quillbox under Xvfb with files in the user's folders that are
# not what they claim, one row each, and checks that each start opens the wall
# within 2 s, that typing into a note still reaches its recovery copy, that
# SIGTERM ends the program within 5 s, that memory stays under 200 MB (VmHWM)
# and that something names what was set aside. Then: 88 waiting copies give an
# offer that fits the 1280 x 1024 screen, a 1 GB Load is refused, a link as
# recovery/ deletes nothing outside, and a recovery folder of mode 0777 is not
# used. Prints a table; exits 1 when a row fails.
#   bash scripts/hostile-files.sh [ROW-PATTERN]
# Run as root, a file cannot be made unreadable by its mode; the "unreadable"
# row uses a link to /proc/sys/vm/drop_caches, which is write-only for root
# too, so opening it for reading fails with "Permission denied".
set -uo pipefail
cd "$(dirname "$0")/.."
only=${1:-}
scripts/setup-debian.sh xvfb xdotool openbox sqlite3 >/dev/null
[ -x build/bin/quillbox ] || scripts/build.sh >/dev/null

display=:91
# shellcheck source=scripts/xvfb-desktop.sh
source scripts/xvfb-desktop.sh
cp -r "$work/prog" "$work/prog.shipped"
export LANG=C.UTF-8
data=$work/data/quillbox
db=$data/quillbox.MDB
failed=0

now_ms() { date +%s%3N; }

fresh_user() {
  rm -rf "$work/home" "$work/data" "$work/config" "$work/prog" "$work/outside"
  mkdir -p "$work/home" "$work/data" "$work/config"
  cp -r "$work/prog.shipped" "$work/prog"
  [ -d "$work/base" ] && cp -a "$work/base" "$data"
  return 0
}

# Starts Quillbox; sets pid, wall (its window) and wall_ms (from start to the wall on screen).
start_quillbox() {
  "$work/prog/quillbox" 2>"$work/log" &
  pid=$!
  local t0 w
  t0=$(now_ms)
  wall=""
  while [ -z "$wall" ] && [ $(($(now_ms) - t0)) -lt 20000 ]; do
    # The wall is the program's first window: a message titled like it comes later.
    for w in $(xdotool search --onlyvisible --name '^Quillbox$' 2>/dev/null | sort -n); do
      [ -z "$wall" ] && [ "$(xdotool getwindowpid "$w" 2>/dev/null)" = "$pid" ] && wall=$w
    done
    [ -z "$wall" ] && sleep 0.05
  done
  wall_ms=$(($(now_ms) - t0))
}

# The visible windows of the program other than the wall and the note window.
note=""
other_windows() {
  local w
  for w in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
    [ "$w" != "$wall" ] && [ "$w" != "$note" ] && [ -n "$(xdotool getwindowname "$w" 2>/dev/null)" ] && echo "$w"
  done
}

# Answers every dialog with its default button (Enter) until none is left.
answer_dialogs() {
  local round w
  for round in 1 2 3 4 5; do
    sleep 0.6
    w=$(other_windows | head -1)
    [ -z "$w" ] && return 0
    xdotool windowactivate --sync "$w" 2>/dev/null
    xdotool key Return
  done
}

# Opens note 1 from the wall and types into it; copied=yes once its copy holds the text.
type_into_note() {
  copied=no
  note=""
  xdotool windowactivate --sync "$wall" 2>/dev/null
  xdotool key ctrl+Home Return
  sleep 1
  note=$(other_windows | head -1)
  [ -z "$note" ] && return 0
  xdotool windowactivate --sync "$note" 2>/dev/null
  xdotool type --delay 40 "typed past hostile files"
  local t0
  t0=$(now_ms)
  while [ $(($(now_ms) - t0)) -lt 8000 ]; do
    if grep -qs "typed past hostile files" "$data"/recovery/*.recovery "${TMPDIR:-/tmp}"/quillbox-recovery-*/*.recovery; then
      copied=yes
      return 0
    fi
    sleep 0.2
  done
}

memory_mb() { awk '/^VmHWM/ { printf "%d", $2 / 1024 }' "/proc/$pid/status" 2>/dev/null || echo "?"; }

# SIGTERM; sets term_ms (until the process is gone, or "stuck" after 5 s, then killed).
terminate() {
  local t0
  t0=$(now_ms)
  kill -TERM "$pid" 2>/dev/null
  while kill -0 "$pid" 2>/dev/null && [ $(($(now_ms) - t0)) -lt 5000 ]; do sleep 0.05; done
  if kill -0 "$pid" 2>/dev/null; then
    term_ms=stuck
    kill -KILL "$pid" 2>/dev/null
  else
    term_ms=$(($(now_ms) - t0))
  fi
  wait "$pid" 2>/dev/null
}

# Makes a hostile file of KIND at PATH.
make_hostile() {
  local kind=$1 path=$2
  rm -rf "$path"
  mkdir -p "$(dirname "$path")"
  case $kind in
    fifo) mkfifo "$path" ;;
    zero) ln -s /dev/zero "$path" ;;
    sparse) truncate -s 1536M "$path" ;;
    folder) mkdir "$path" ;;
    unreadable) ln -s /proc/sys/vm/drop_caches "$path" ;;
  esac
}

printf '%-30s %-8s %-7s %-8s %-7s %s\n' row wall copy SIGTERM VmHWM "named"
report() {
  local row=$1 named=$2 ok=1
  [ "$wall_ms" -le 2000 ] 2>/dev/null || ok=0
  [ "$copied" = yes ] || ok=0
  [ "$term_ms" != stuck ] || ok=0
  [ "$mem" != "?" ] && [ "$mem" -lt 200 ] || ok=0
  [ "$named" != no ] || ok=0
  [ $ok = 1 ] || failed=1
  printf '%-30s %-8s %-7s %-8s %-7s %s %s\n' "$row" "${wall_ms}ms" "$copied" "$term_ms" "${mem}MB" "$named" \
    "$([ $ok = 1 ] && echo pass || echo FAIL)"
}

# The notes file and a real recovery copy, made once by a real start, for the rows to start from.
fresh_user
start_quillbox
type_into_note
kill -KILL "$pid"
wait "$pid" 2>/dev/null
template=$(ls "$data"/recovery/*.recovery 2>/dev/null | head -1)
[ -n "$template" ] || { echo "no recovery copy was made by the first start" >&2; exit 1; }
cp "$template" "$work/template.recovery"
rm -rf "$data/recovery"
cp -a "$data" "$work/base"
prefix=$(basename "$template" | sed 's/-01\.recovery$//')

for place in dictionary settings options recovery; do
  for kind in fifo zero sparse folder unreadable; do
    row="$kind as $place"
    [ -n "$only" ] && [[ $row != *$only* ]] && continue
    fresh_user
    case $place in
      dictionary) target=$data/spelling-words.txt ;;
      settings)
        target=$data/quillbox.INI
        sed -i 's/^NetworkMode=.*/NetworkMode=1/' "$work/prog/quillbox.INI"
        grep -q '^NetworkMode=1' "$work/prog/quillbox.INI" || sed -i 's/^\[Options\]/[Options]\nNetworkMode=1/' "$work/prog/quillbox.INI"
        ;;
      options) target=$work/prog/quillbox.INI ;;
      recovery) target=$data/recovery/$prefix-02.recovery ;;
    esac
    make_hostile "$kind" "$target"
    start_quillbox
    answer_dialogs
    type_into_note
    answer_dialogs
    mem=$(memory_mb)
    terminate
    named=no
    grep -qF "$target" "$work/log" && named=log
    [ "$place" = recovery ] && [ -e "$data/recovery/damaged/$(basename "$target")" ] && named=damaged/
    [ "$place" = recovery ] && [ "$named" = no ] && [ ! -e "$target" ] && [ ! -L "$target" ] && named=moved
    report "$row" "$named"
  done
done

# 88 waiting copies: the offer fits the screen, and the program still ends.
row="88 waiting copies"
if [ -z "$only" ] || [[ $row == *$only* ]]; then
  fresh_user
  mkdir -p "$data/recovery"
  for n in $(seq 1 88); do
    nn=$(printf %02d "$n")
    sed "2s/\"number\":1\([,}]\)/\"number\":$n\1/" "$work/template.recovery" >"$data/recovery/$prefix-$nn.recovery"
  done
  start_quillbox
  sleep 1.5
  offer=$(other_windows | head -1)
  fits=no
  if [ -n "$offer" ]; then
    eval "$(xdotool getwindowgeometry --shell "$offer")"
    [ "$((Y + HEIGHT))" -le 1024 ] && [ "$HEIGHT" -le 1024 ] && [ "$Y" -ge 0 ] && fits="yes(${WIDTH}x${HEIGHT}+${X}+${Y})"
    [ "$fits" = no ] && fits="no(${WIDTH}x${HEIGHT}+${X}+${Y})"
  fi
  mem=$(memory_mb)
  terminate
  copied=yes
  [[ $fits == yes* ]] || copied=no
  report "$row" "offer:$fits"
fi

# A 1 GB text file loaded into a note: refused at once.
row="1 GB Load"
if [ -z "$only" ] || [[ $row == *$only* ]]; then
  fresh_user
  truncate -s 1G "$work/huge.txt"
  start_quillbox
  type_into_note
  xdotool windowactivate --sync "$note" 2>/dev/null
  xdotool key alt+f l
  sleep 1
  dialog=$(other_windows | head -1)
  refused=no
  if [ -n "$dialog" ]; then
    xdotool windowactivate --sync "$dialog" 2>/dev/null
    xdotool type --delay 20 "$work/huge.txt"
    xdotool key Return
    t0=$(now_ms)
    sleep 0.5
    while [ $(($(now_ms) - t0)) -lt 2000 ]; do
      box=$(other_windows | grep -v "^$dialog$" | head -1)
      [ -n "$box" ] && { refused="message after $(($(now_ms) - t0 + 500))ms"; break; }
      sleep 0.1
    done
    [ -n "${box:-}" ] && xdotool windowactivate --sync "$box" 2>/dev/null && xdotool key Return
  fi
  mem=$(memory_mb)
  terminate
  report "$row" "$refused"
fi

# recovery/ is a link to another folder: nothing there is deleted.
row="recovery/ as a link"
if [ -z "$only" ] || [[ $row == *$only* ]]; then
  fresh_user
  mkdir -p "$work/outside"
  echo keep >"$work/outside/x.recovery.abc123"
  echo keep >"$work/outside/notes.txt"
  cp "$work/template.recovery" "$work/outside/$prefix-01.recovery"
  before=$(cd "$work/outside" && find . | sort)
  ln -s "$work/outside" "$data/recovery"
  start_quillbox
  answer_dialogs
  type_into_note
  answer_dialogs
  mem=$(memory_mb)
  terminate
  after=$(cd "$work/outside" && find . | sort)
  kept=no
  [ "$before" = "$(comm -12 <(echo "$before") <(echo "$after"))" ] && kept="nothing outside deleted"
  report "$row" "$kept"
fi

# A recovery folder anyone may write (mode 0777) with a planted copy: not used.
row="recovery/ mode 0777"
if [ -z "$only" ] || [[ $row == *$only* ]]; then
  fresh_user
  mkdir -p "$data/recovery"
  chmod 0777 "$data/recovery"
  body_line=$(($(wc -l <"$work/template.recovery")))
  sed 's/typed past hostile files/planted by another user/' "$work/template.recovery" >"$work/planted"
  # The body changed, so its size and hash in the header no longer fit; the copy is
  # rebuilt from the template's header with the new body's figures.
  python3 - "$work/planted" "$data/recovery/$prefix-01.recovery" <<'EOF'
import hashlib, json, sys
lines = open(sys.argv[1], 'rb').read().split(b'\n', 2)
header = json.loads(lines[1])
header['bodyBytes'] = len(lines[2])
header['bodySha1'] = hashlib.sha1(lines[2]).hexdigest()
open(sys.argv[2], 'wb').write(lines[0] + b'\n' + json.dumps(header, separators=(',', ':')).encode() + b'\n' + lines[2])
EOF
  start_quillbox
  answer_dialogs  # Enter takes Restore, the default, were the planted copy offered
  type_into_note
  answer_dialogs
  mem=$(memory_mb)
  terminate
  planted=$(sqlite3 "$db" "select count(*) from Notes1 where Memo like '%planted by another user%' or Note like '%planted by another user%'" 2>&1)
  used="planted text not taken"
  [ "$planted" = 0 ] || used=no
  grep -qF "$data/recovery" "$work/log" && used="$used; log names the folder"
  report "$row" "$used"
fi
exit $failed
