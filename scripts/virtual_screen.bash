# The virtual screen the demo's programs run on where there is no display: Xvfb on the first free
# display and, where x11vnc is installed, a VNC server on the first free port from 5900 that a
# viewer on this machine can watch it through. Sourced by scripts/demo.

# Starts them, keeping their files in the folder $1. Sets screen (":N"), xvfb (its process id),
# vnc and vnc_port (empty without VNC, a line says why). Without a screen it says what is missing
# and ends the shell with status 1.
start_virtual_screen() {
  local folder=$1
  screen='' xvfb='' vnc='' vnc_port=''
  if ! command -v Xvfb >/dev/null; then
    echo "No display here and no Xvfb to make a virtual screen: scripts/bootstrap installs it (package xvfb)." >&2
    exit 1
  fi
  rm -f "$folder/display.txt" "$folder/vnc.txt"
  # -noreset: without it the server starts itself again as its last client leaves (the back
  # office's pass), and a program connecting just then (the till) is refused.
  Xvfb -displayfd 3 -noreset -screen 0 1280x800x24 -nolisten tcp 3>"$folder/display.txt" >/dev/null 2>&1 &
  xvfb=$!
  for _ in $(seq 100); do
    [ -s "$folder/display.txt" ] && break
    kill -0 "$xvfb" 2>/dev/null || break
    sleep 0.1
  done
  if [ ! -s "$folder/display.txt" ]; then
    kill "$xvfb" 2>/dev/null || true
    xvfb=
    echo "No display here and Xvfb made no virtual screen (run Xvfb by hand to see why)." >&2
    exit 1
  fi
  screen=":$(head -1 "$folder/display.txt")"
  if ! command -v x11vnc >/dev/null; then
    echo "No x11vnc here (scripts/bootstrap installs it, package x11vnc): the virtual screen $screen runs without VNC to watch it."
    return 0
  fi
  x11vnc -display "$screen" -localhost -forever -nopw -quiet -autoport 5900 > "$folder/vnc.txt" 2>/dev/null &
  vnc=$!
  for _ in $(seq 100); do
    grep -q '^PORT=' "$folder/vnc.txt" && break
    kill -0 "$vnc" 2>/dev/null || break
    sleep 0.1
  done
  vnc_port=$(sed -n 's/^PORT=//p' "$folder/vnc.txt")
  if [ -z "$vnc_port" ]; then
    kill "$vnc" 2>/dev/null || true
    vnc=
    echo "x11vnc gave no port (run x11vnc by hand to see why): the virtual screen $screen runs without VNC to watch it."
  fi
}
