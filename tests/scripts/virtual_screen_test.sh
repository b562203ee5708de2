#!/usr/bin/env bash
# The demo's virtual screen on a machine with what the case lists on its PATH and no more: the
# demo either gets a display (and a VNC port where x11vnc is there) or says what is missing; it
# never goes on with an empty display or port.
#   virtual_screen_test.sh scripts/virtual_screen.bash
set -uo pipefail
helper=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Every case: its name, the programs on its PATH beyond the shell's tools ("failing-Xvfb" is an
# Xvfb that ends at once), the status the start ends with, and a pattern its output matches.
cases=(
  "no Xvfb|x11vnc|1|no Xvfb to make a virtual screen: scripts/bootstrap installs it"
  "Xvfb that fails|failing-Xvfb x11vnc|1|Xvfb made no virtual screen"
  "no x11vnc|Xvfb|0|No x11vnc here .*scripts/bootstrap.*runs without VNC.*screen=:[0-9]+ port=[[:space:]]*$"
  "both|Xvfb x11vnc|0|screen=:[0-9]+ port=[0-9]+[[:space:]]*$"
  "a client that leaves|Xvfb xprop|0|screen=:[0-9]+ port=[[:space:]]*TILLORA_MARK\\(STRING\\) = \"kept\"[[:space:]]*$"
)

passed=0 failed=0
for line in "${cases[@]}"; do
  IFS='|' read -r name programs status pattern <<<"$line"
  bin="$work/$passed-$failed/bin" folder="$work/$passed-$failed/folder"
  mkdir -p "$bin" "$folder"
  for tool in rm seq sleep head sed grep; do ln -s "$(command -v "$tool")" "$bin/$tool"; done
  for program in $programs; do
    if [ "$program" = failing-Xvfb ]; then
      printf '#!/bin/sh\nexit 1\n' > "$bin/Xvfb" && chmod +x "$bin/Xvfb"
    else
      ln -s "$(command -v "$program")" "$bin/$program"
    fi
  done
  output=$(PATH="$bin" "$BASH" -c '
    source "$1"
    start_virtual_screen "$2"
    echo "screen=$screen port=$vnc_port"
    # With no VNC watching, the screen keeps what a client that left put on it for the next (the
    # till after the back office): a server that starts itself again refuses clients meanwhile.
    if command -v xprop >/dev/null; then
      DISPLAY=$screen xprop -root -f TILLORA_MARK 8s -set TILLORA_MARK kept
      DISPLAY=$screen xprop -root TILLORA_MARK
    fi
    kill $vnc $xvfb' start "$helper" "$folder" 2>&1)
  got=$?
  if [ "$got" = "$status" ] && grep -Ezq -- "$pattern" <<<"$output"; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAILED: $name: status $got (wanted $status), output:"
    echo "$output" | sed 's/^/  /'
  fi
done
echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
