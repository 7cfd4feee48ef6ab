#!/usr/bin/env bash
# Measures start-up under Xvfb with a window manager, for a new user (fresh
# data folder) and a returning one, against a bare Qt main window and the same
# window showing one label, all measured in the same run:
#  - listed: until the window manager lists the main window;
#  - settled: until the first frame is drawn whole (the last drawing on the
#    screen before half a second without any, seen through XDamage);
#  - resident memory once the frame has settled, and how many malloc arenas
#    besides the main heap it has (Quillbox keeps one heap: none).
# Rounds interleave the kinds, so that a slow moment of the machine hits all
# of them alike. Prints each run, the medians and the ratios: settled first
# frame against the label window, resident memory against the bare window.
# With --server, a returning user whose notes are on a throw-away PostgreSQL
# cluster of the script's own is measured too, against the same on a file.
# Usage: measure-startup.sh [--server] [RUNS]   (15 rounds unless told)
set -euo pipefail
cd "$(dirname "$0")/.."
server=false
if [ "${1:-}" = --server ]; then server=true; shift; fi
runs=${1:-15}
scripts/setup-debian.sh xvfb xdotool openbox libxcb1-dev libxcb-damage0-dev >/dev/null
[ -x build/bin/quillbox ] && [ -x build/bench/bare_window ] || scripts/build.sh >/dev/null
mkdir -p build/scripts
# Memory is measured as built: say when the program's code is not in its start's order.
if ! readelf -p .comment build/bin/quillbox 2>/dev/null | grep -q LLD; then
  echo "note: build/bin/quillbox was not linked with lld: its code is in no start order"
else
  missing=$(nm --defined-only build/bin/quillbox | awk '{print $3}' | sort -u \
    | comm -13 - <(sort -u src/startup-functions.txt) | wc -l)
  echo "start order: $missing of $(wc -l < src/startup-functions.txt) listed functions not in the program"
fi
watch=build/scripts/map-watch
[ "$watch" -nt scripts/map-watch.c ] || cc -O2 -o "$watch" scripts/map-watch.c -lxcb -lxcb-damage

display=${DISPLAY_FOR_MEASURE:-:97}
# shellcheck source=scripts/xvfb-desktop.sh
source scripts/xvfb-desktop.sh

# one_run TITLE PROGRAM [ARGS]: listed ms, settled ms, resident kB and arenas.
one_run() {
  local out listed settled pid rss arenas
  out=$("$watch" "$@")
  read -r listed settled pid <<<"$out"
  rss=$(awk '/^VmRSS/ {print $2}' "/proc/$pid/status")
  # A thread's arena is an anonymous mapping on a 64 MB boundary whose
  # reserved rest follows it inaccessible.
  arenas=$(awk 'prev && $2 == "---p" && NF == 5 { split($1, r, "-"); if (r[1] == prev) n++ }
    { prev = "" }
    $2 == "rw-p" && NF == 5 { split($1, r, "-"); if (r[1] ~ /000000$/ && substr(r[1], length(r[1]) - 6, 1) ~ /[048c]/) prev = r[2] }
    END { print n + 0 }' "/proc/$pid/maps")
  kill "$pid" 2>/dev/null || true
  while kill -0 "$pid" 2>/dev/null; do sleep 0.01; done
  echo "$listed $settled $rss $arenas"
}

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

kinds=(bare label new returning)
if $server; then
  scripts/setup-debian.sh postgresql >/dev/null
  pgbin=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -1)
  pgdir=$work/pg
  mkdir -p "$pgdir"
  # initdb refuses root: the cluster then runs as nobody.
  as_owner=()
  if [ "$(id -u)" = 0 ]; then
    chown nobody "$pgdir" "$work"
    as_owner=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
  fi
  "${as_owner[@]}" "$pgbin/initdb" -D "$pgdir/data" -A trust -U quillbox >/dev/null
  "${as_owner[@]}" "$pgbin/pg_ctl" -D "$pgdir/data" -w -l "$pgdir/log" \
    -o "-k $pgdir -p 55433 -c listen_addresses=''" start >/dev/null
  trap '"${as_owner[@]}" "$pgbin/pg_ctl" -D "$pgdir/data" -m immediate stop >/dev/null 2>&1 || true; kill $wm $xvfb 2>/dev/null || true; rm -rf "$work"' EXIT
  "${as_owner[@]}" "$pgbin/createdb" -h "$pgdir" -p 55433 -U quillbox notes
  notes_server="postgresql:///notes?host=$pgdir&port=55433&user=quillbox"
  # The first start makes the server's 88 notes, as a new user's makes the file.
  one_run Quillbox "$work/prog/quillbox" "$notes_server" >/dev/null
  kinds+=(server)
fi
declare -A listed settled mems arenas med_l med_s med_m
for ((i = 0; i < runs; i++)); do
  for kind in "${kinds[@]}"; do
    case $kind in
      bare) read -r l s m a < <(one_run BareQt build/bench/bare_window) ;;
      label) read -r l s m a < <(one_run LabelQt build/bench/bare_window --label) ;;
      new)
        rm -rf "$work/data" "$work/config"
        cp build/bin/quillbox.INI "$work/prog/"
        read -r l s m a < <(one_run Quillbox "$work/prog/quillbox") ;;
      returning) read -r l s m a < <(one_run Quillbox "$work/prog/quillbox") ;;
      server) read -r l s m a < <(one_run Quillbox "$work/prog/quillbox" "$notes_server") ;;
    esac
    listed[$kind]+="$l "; settled[$kind]+="$s "; mems[$kind]+="$m "; arenas[$kind]+="$a "
  done
done
for kind in "${kinds[@]}"; do
  med_l[$kind]=$(printf '%s\n' ${listed[$kind]} | median)
  med_s[$kind]=$(printf '%s\n' ${settled[$kind]} | median)
  med_m[$kind]=$(printf '%s\n' ${mems[$kind]} | median)
  echo "$kind: settled ${settled[$kind]}ms"
  echo "  median: listed ${med_l[$kind]} ms, settled ${med_s[$kind]} ms, resident ${med_m[$kind]} kB, arenas besides the main heap $(printf '%s\n' ${arenas[$kind]} | sort -n | tail -1) at most"
done
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
for kind in new returning; do
  awk -v k="$kind" -v s="${med_s[$kind]}" -v ls="${med_s[label]}" -v l="${med_l[$kind]}" -v ll="${med_l[label]}" \
    -v m="${med_m[$kind]}" -v bm="${med_m[bare]}" \
    'BEGIN { printf "%s user / label window: settled first frame %.2fx (listed %.2fx); resident / bare window %.2fx\n", k, s / ls, l / ll, m / bm }'
done
if $server; then
  awk -v s="${med_s[server]}" -v f="${med_s[returning]}" -v l="${med_l[server]}" -v lf="${med_l[returning]}" \
    'BEGIN { printf "returning user on a server / on a file: settled first frame %.2fx (listed %.2fx), target 1.5x\n", s / f, l / lf }'
fi
