# Sourced by the measuring scripts: a throw-away desktop (Xvfb on $display with
# openbox) and a throw-away user ($work holds home, data, settings and a program
# folder of its own, so what the runs save stays out of the build tree).
# Everything goes again when the script ends.
work=$(mktemp -d)
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $wm $xvfb 2>/dev/null || true; rm -rf "$work"' EXIT
export DISPLAY=$display HOME=$work/home XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config
until xdotool getdisplaygeometry >/dev/null 2>&1; do sleep 0.05; done
openbox >/dev/null 2>&1 &
wm=$!
sleep 0.5
mkdir -p "$work/prog"
cp build/bin/quillbox build/bin/quillbox-print.so build/bin/quillbox.INI build/bin/quillbox.html "$work/prog/"
