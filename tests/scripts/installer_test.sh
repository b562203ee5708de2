#!/usr/bin/env bash
# docs/installer.md's "From a clean machine to a first receipt" followed on a clean folder, step by
# step: the settings store with the database aliases, the two databases, the devices' settings
# (the simulators on their ports), the back office's first pass, the fiscal memory's first set-up,
# the set-up program's save, and the real till started on a screen of its own, its cashier logged
# in with real keys, selling one item through the command file.
#   installer_test.sh BUILD-FOLDER
set -uo pipefail
script=$(realpath "$0")
build=$(realpath "$1")
bin="$build/bin"

# The till allows one copy of itself on a machine: the test runs in a process namespace of its own,
# where the tills of other tests are not seen (as the test binaries that start the till do).
if [ -z "${TILLORA_INSTALLER_TEST_NAMESPACE:-}" ]; then
  export TILLORA_INSTALLER_TEST_NAMESPACE=1
  if unshare --pid --fork --mount-proc true 2>/dev/null; then
    exec unshare --pid --fork --mount-proc --kill-child bash "$script" "$@"
  elif unshare --user --map-current-user --pid --fork --mount-proc true 2>/dev/null; then
    exec unshare --user --map-current-user --pid --fork --mount-proc --kill-child bash "$script" "$@"
  fi
fi
for tool in Xvfb xdotool dbfcreate dbfadd; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIPPED: no $tool here (scripts/bootstrap installs it)"
    exit 77
  fi
done

work=$(mktemp -d)
devices=
till=
xvfb=
cleanup() {
  [ -z "$till" ] || kill -KILL "$till" 2>/dev/null
  if [ -n "$devices" ]; then
    kill "$devices" 2>/dev/null
    wait "$devices" 2>/dev/null
  fi
  [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
failed=0
fail() {
  failed=$((failed + 1))
  echo "FAILED: $*"
}
# Ends the test at a step the later ones cannot do without.
stop() {
  echo "FAILED: $*"
  for log in "$work"/*.txt; do
    echo "--- $(basename "$log")"
    iconv -f WINDOWS-1257 -t UTF-8 "$log" 2>/dev/null || cat "$log"
  done
  exit 1
}

# The programs' own windows need no screen but the till's.
unset DISPLAY WAYLAND_DISPLAY
export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$work/run"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
# The database engine's lock tables kept to this namespace: it knows attached processes by their
# ids, which name other processes outside it, so a till killed here would leave an entry that a
# later database on the machine, given the same file inode, waits on for ever.
export FIREBIRD_LOCK="$work/database-locks"
mkdir -p "$FIREBIRD_LOCK"

# Steps 2 to 4: the till's folder and its settings store, with the database aliases and the
# devices' settings.
kase="$work/kase1"
mkdir -p "$kase/ports"
export TILLORA_REGISTRY="$kase/registry.reg" TILLORA_PORTS="$kase/ports"
cat > "$TILLORA_REGISTRY" <<REG
REGEDIT4

[HKEY_CURRENT_USER\\Control Panel\\International]
"sDecimal"="."

[HKEY_CURRENT_USER\\Software\\TOVEL\\Aliases]
"POS_DB"="$kase/POS_DATI.GDB"
"STOCKARA"="$kase/STOCKARA.GDB"

[HKEY_CURRENT_USER\\Software\\TOVEL\\Tillora\\Setup]
"KasesNr"="1"
"CekaValuta"=dword:00000001
"FMTips"="1"
"FMPort"=dword:00000001
"Printeris"=dword:00000000
"PrinteraPorts"=dword:00000002
"KlDispejaTips"=dword:00000000
"KlDisplejsPorts"=dword:00000003
"FiskPrinteris"=dword:00000001
REG

# Step 3: the databases.
"$bin/tillora-db" create "$kase/POS_DATI.GDB" > "$work/databases.txt" 2>&1 || stop "tillora-db create"
"$bin/tillora-db" stockara "$kase/STOCKARA.GDB" >> "$work/databases.txt" 2>&1 || stop "tillora-db stockara"

# Step 4: the devices, here the simulators on pseudo-terminals linked as the COM ports the settings name.
"$bin/tillora-devices" --state "$kase" > "$work/devices.txt" 2>&1 &
devices=$!
for _ in $(seq 600); do grep -q '^COM1:' "$work/devices.txt" && break; sleep 0.1; done
grep -q '^COM1:' "$work/devices.txt" || stop "the simulated devices did not start"

# Step 5: the back office's first pass sends the till its master data: the till list names the till,
# the exchange tables are the shop's (here the demo's, as tillora-tills writes them).
office="$work/office"
mkdir -p "$office"
"$bin/tillora-tills" "$work/shop" > "$work/shop.txt" 2>&1 || stop "tillora-tills"
for table in ITEMS KLIENTI VALUTAS USERS NODALAS; do
  cp "$work/shop/$table.DBF" "$office/" || stop "no $table.DBF"
  [ ! -f "$work/shop/$table.cpg" ] || cp "$work/shop/$table.cpg" "$office/"
done
(cd "$office" && dbfcreate KASES.DBF -s GNOS 10 -s PATH 200 -s NEAKTIVA 1 -s LOGO_EKR 200 &&
  dbfadd KASES.DBF KASE1 "$kase/POS_DATI.GDB" F "") > "$work/kases.txt" 2>&1 || stop "KASES.DBF not made"
(cd "$office" && "$bin/ledvik" s1 s2 s3 s4 s5 > "$work/ledvik.txt" 2>&1) || fail "the back office's pass ended with status $?"
cp "$office/Ledvik.log" "$work/ledvik-log.txt" 2>/dev/null
goods=$("$bin/tillora-tills" --show-goods "$kase/POS_DATI.GDB" | wc -l)
[ "$goods" -gt 1 ] || fail "the pass sent the till no goods"

# Step 6: the fiscal memory's first set-up, in the till's folder.
(cd "$kase" && "$bin/fiskon" > "$work/fiskon.txt" 2>&1) || stop "fiskon ended with status $?"

# Step 7: the set-up program: the receipt header and the taxpayer's number, saved as "Saglabāt" saves.
cat > "$kase/setup-entries.txt" <<'ENTRIES'
Rinda_1=SIA Veikals
Rinda_2=Rīga, Brīvības iela 1
Rinda_3=PVN LV40003000001
Rinda_4=Paldies par pirkumu!
VidID=LV40003000001
ENTRIES
(cd "$kase" && "$bin/tilloraconfig" --save setup-entries.txt > "$work/tilloraconfig.txt" 2>&1) ||
  stop "tilloraconfig --save ended with status $?"

# Step 8: the till, on a screen of its own: a display number no other test holds (their lock files).
for number in $(seq 100 499); do
  exec {lock}> "/tmp/tillora-test-display-$number.lock"
  if ! flock -n "$lock"; then
    exec {lock}>&-
    continue
  fi
  Xvfb ":$number" -displayfd 3 -noreset -screen 0 1024x768x24 -nolisten tcp 3> "$work/display.txt" > /dev/null 2>&1 &
  xvfb=$!
  for _ in $(seq 100); do
    [ -s "$work/display.txt" ] && break
    kill -0 "$xvfb" 2>/dev/null || break
    sleep 0.1
  done
  [ -s "$work/display.txt" ] && break
  xvfb=
  exec {lock}>&-
done
[ -n "$xvfb" ] || stop "no Xvfb came up"
cd "$kase" || exit 1
DISPLAY=":$(head -1 "$work/display.txt")" QT_QPA_PLATFORM=xcb "$bin/tillora" > "$work/till.txt" 2>&1 &
till=$!
export DISPLAY=":$(head -1 "$work/display.txt")"
login=
for _ in $(seq 1200); do
  kill -0 "$till" 2>/dev/null || break
  login=$(xdotool search --name "Paroles ievads" 2>/dev/null | head -1 || true)
  [ -n "$login" ] && break
  sleep 0.1
done
[ -n "$login" ] || stop "the till showed no log-in form"
sleep 0.5
# No window manager gives the dialog the keyboard: given by hand. ADMIN stands in it already.
xdotool windowfocus --sync "$login"
xdotool type --delay 50 "1"
xdotool key Return

# The first receipt, through the command file.
printf 'SALE:PLU=4750001000017;QNTY=1;\r\nPAYM:MEDIA=0;AMOUNT=5.00;\r\n' > comand.part
mv comand.part comand.pos
for _ in $(seq 1200); do
  [ -f ret.pos ] && [ ! -f comand.pos ] && break
  kill -0 "$till" 2>/dev/null || break
  sleep 0.1
done
reply=$(tr -d '\r' < ret.pos 2>/dev/null | paste -sd' ')
[ "$reply" = "OK OK" ] || fail "the first receipt was answered \"$reply\""
paper="$kase/paper-COM2.txt"
for _ in $(seq 100); do grep -q 'Paldies par pirkumu!' "$paper" 2>/dev/null && grep -q 'Kopā apmaksai EUR' "$paper" && break; sleep 0.1; done
grep -q 'SIA Veikals' "$paper" 2>/dev/null || fail "the receipt has not the set-up's header"
grep -Eq '^Kopā apmaksai EUR +[0-9]+\.[0-9]{2}$' "$paper" 2>/dev/null || fail "no receipt total on the paper"

if [ "$failed" -gt 0 ]; then
  for log in "$work"/*.txt "$paper"; do
    echo "--- $(basename "$log")"
    iconv -f WINDOWS-1257 -t UTF-8 "$log" 2>/dev/null || cat "$log"
  done
  exit 1
fi
echo "installer: a clean folder set up as docs/installer.md says sold its first receipt"
