# A program run with another program's window beside it, the other ended when the program ends:
# on a desktop, the demo's till (or set-up program) with the back office's window on the fleet.
# Sourced by scripts/demo.

# Starts $2 in the folder $1 in the background (its process id in beside_pid, for a trap that
# ends it should the shell end first), runs $3 with the arguments after it, and then ends $2
# unless it has ended already (a person closed its window). Returns $3's exit status.
run_with_window_beside() {
  local folder=$1 beside=$2
  shift 2
  (cd "$folder" && exec "$beside") &
  beside_pid=$!
  local status=0
  "$@" || status=$?
  # SIGKILL: the back office's embedded database engine catches SIGTERM, and with a till's
  # database open it stays.
  kill -KILL "$beside_pid" 2>/dev/null || true
  wait "$beside_pid" 2>/dev/null || true
  beside_pid=
  return "$status"
}
