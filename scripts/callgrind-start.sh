# Sourced by the scripts that run starts under callgrind until their first
# frame has settled: the tools, map-watch built, the output folder ($out), the
# program to run ($binary, the first argument or the build's).
binary=$(realpath "${1:-build/bin/quillbox}")
scripts/setup-debian.sh valgrind xvfb xdotool openbox libxcb1-dev libxcb-damage0-dev >/dev/null
mkdir -p build/scripts/callgrind
watch=build/scripts/map-watch
[ "$watch" -nt scripts/map-watch.c ] || cc -O2 -o "$watch" scripts/map-watch.c -lxcb -lxcb-damage
out=$(realpath build/scripts/callgrind)
# Under callgrind a paint that loads fonts pauses for seconds between its
# drawings: half a second of quiet would end the count inside the first frame.
export MAP_WATCH_QUIET_MS=5000
