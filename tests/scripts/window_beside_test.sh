#!/usr/bin/env bash
# The demo's program with the back office's window beside it: the window is ended when the program
# ends, also when it ignores SIGTERM (as the back office's embedded database engine makes it do),
# and runs in the folder it was given; the program's exit status is what the run returns; a window
# a person closed first is no error.
#   window_beside_test.sh scripts/window_beside.bash
set -uo pipefail
helper=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# shellcheck source=/dev/null
source "$helper"
failed=0
fail() {
  failed=$((failed + 1))
  echo "FAILED: $*"
}

mkdir -p "$work/fleet"
# The window beside: deaf to SIGTERM, it says where it runs and waits to be ended.
cat > "$work/office" <<STUB
#!/usr/bin/env bash
trap '' TERM
pwd > "$work/office.folder"
echo \$\$ > "$work/office.pid"
exec sleep 600
STUB
# The program: ends with status 3 once the window beside has started.
cat > "$work/till" <<STUB
#!/usr/bin/env bash
for _ in \$(seq 100); do [ -s "$work/office.pid" ] && break; sleep 0.1; done
exit 3
STUB
chmod +x "$work/office" "$work/till"

status=0
run_with_window_beside "$work/fleet" "$work/office" "$work/till" || status=$?
[ "$status" = 3 ] || fail "the run returned $status, not the program's 3"
office=$(cat "$work/office.pid" 2>/dev/null)
if [ -z "$office" ]; then
  fail "the window beside never started"
elif kill -0 "$office" 2>/dev/null; then
  fail "the window beside still runs after the program ended"
  kill -KILL "$office"
fi
[ "$(cat "$work/office.folder" 2>/dev/null)" = "$work/fleet" ] || fail "the window beside ran in $(cat "$work/office.folder" 2>/dev/null), not in the fleet's folder"

# A person closed the window beside before the program ended.
printf '#!/bin/sh\nexit 0\n' > "$work/closed"
printf '#!/bin/sh\nsleep 0.5\n' > "$work/short"
chmod +x "$work/closed" "$work/short"
status=0
output=$(run_with_window_beside "$work/fleet" "$work/closed" "$work/short" 2>&1) || status=$?
[ "$status" = 0 ] || fail "with the window closed first the run returned $status"
[ -z "$output" ] || fail "with the window closed first the run said: $output"

[ "$failed" = 0 ] && echo "passed"
[ "$failed" = 0 ]
