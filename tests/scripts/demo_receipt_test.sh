#!/usr/bin/env bash
# The demo's folder as scripts/demo makes it: its back office serves the demo's own till first and
# holds its goods in exchange tables whose headers say their code page. And a real till (the sale
# window of till_process, offscreen) selling in it through the command file as the demo's script
# does: a voucher of department 70 (no tax) is printed in an untaxed department, and the lats total
# of its 5.00 euros is 3.51 at the demo's 1.422872 euros a lats. A price the back office sends
# while the till runs is the price the till sells at next.
#   demo_receipt_test.sh scripts/demo BUILD-FOLDER TILL-PROCESS
set -uo pipefail
demo_script=$(realpath "$1")
build=$(realpath "$2")
till_process=$(realpath "$3")
work=$(mktemp -d)
devices=
till=
cleanup() {
  # The till's embedded database engine catches SIGTERM.
  [ -z "$till" ] || kill -KILL "$till" 2>/dev/null
  if [ -n "$devices" ]; then
    kill "$devices" 2>/dev/null
    wait "$devices" 2>/dev/null
  fi
  rm -rf "$work"
}
trap cleanup EXIT
failed=0
fail() {
  failed=$((failed + 1))
  echo "FAILED: $*"
}

# No desktop: the demo's till is driven through the command file.
unset DISPLAY WAYLAND_DISPLAY
export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$work/run"
folder="$work/demo"
if ! "$demo_script" --prepare --build="$build" --folder="$folder" > "$work/demo.txt" 2>&1; then
  cat "$work/demo.txt"
  echo "FAILED: scripts/demo --prepare"
  exit 1
fi

# The back office's exchange tables hold the demo till's goods: a pass ("Sūtīt/Saņemt" with the
# boxes its start ticks) sends the till what it sells.
office="$folder/back_office"
tills="$build/bin/tillora-tills"
# The back office's first till is the demo's own, so what is changed there reaches the till one
# sells on.
first_till=$("$tills" --show "$office/KASES.DBF" | sed -n 2p | cut -d'|' -f1-3)
[ "$first_till" = "DEMO|$folder/POS_DATI.GDB|F" ] || fail "the back office's first till is \"$first_till\", not the demo's"
if ! goods=$(diff <("$tills" --show "$office/ITEMS.DBF" | cut -d'|' -f1-3) <("$tills" --show-goods "$folder/POS_DATI.GDB")); then
  fail "the back office's ITEMS.DBF is not the demo till's goods:"
  echo "$goods"
fi
# Each exchange table's header declares only a code page all its texts are in: no code page where
# texts of the Latvian DOS code page stand (units, currency, cashier and department names),
# Windows-1257 (language driver cc) for the customers, the till list and the collected sales.
for table in ITEMS:00 VALUTAS:00 USERS:00 NODALAS:00 KLIENTI:cc KASES:cc R_ARTIK:cc; do
  driver=$(od -An -tx1 -j29 -N1 "$office/${table%%:*}.DBF" | tr -d ' ')
  [ "$driver" = "${table##*:}" ] || fail "${table%%:*}.DBF declares the language driver \"$driver\""
done

export TILLORA_REGISTRY="$folder/registry.reg" TILLORA_PORTS="$folder/ports"
cd "$folder" || exit 1
"$build/bin/tillora-devices" --state "$folder" > "$work/devices.txt" 2>&1 &
devices=$!
# They say what they started once every device is up: the fiscal-memory module first.
for _ in $(seq 600); do grep -q '^COM1:' "$work/devices.txt" && break; sleep 0.1; done
if ! grep -q '^COM1:' "$work/devices.txt"; then
  cat "$work/devices.txt"
  echo "FAILED: the demo's devices did not start"
  exit 1
fi
"$till_process" real serve - 0 > "$work/till.txt" 2>&1 &
till=$!
printf 'SALE:PLU=4750000000001;QNTY=1;\r\nPAYM:MEDIA=0;AMOUNT=5.00;\r\n' > comand.part
mv comand.part comand.pos
for _ in $(seq 1200); do [ -f ret.pos ] && [ ! -f comand.pos ] && break; sleep 0.1; done
reply=$(tr -d '\r' < ret.pos 2>/dev/null | paste -sd' ')
[ "$reply" = "OK OK" ] || fail "the voucher's sale was answered \"$reply\""
# The devices keep the paper in paper-COM2.txt every 200 ms.
paper="$folder/paper-COM2.txt"
for _ in $(seq 100); do grep -q 'Kopā apmaksai LVL' "$paper" 2>/dev/null && break; sleep 0.1; done
grep -Eq '^Likme20-bez nodokļa Summa= +5\.00' "$paper" || fail "no untaxed line of department 20 for the voucher"
grep -q 'Likme *1-' "$paper" && fail "the voucher was taxed in department 1"
grep -Eq '^Kopā apmaksai EUR +5\.00$' "$paper" || fail "no euro total 5.00"
grep -Eq '^Kopā apmaksai LVL +3\.51$' "$paper" || fail "no lats total 3.51"

# The office sends the bread at 3.33 (PRECES.DAT, prices in hundredths) while the till runs: an
# unattended pass, which names the unreachable JELGAVA and so ends with status 1.
printf '4750001000017,333,"Maize",\r\n' > "$office/PRECES.DAT"
(cd "$office" && "$build/bin/ledvik" pass > "$work/ledvik.txt" 2>&1)
iconv -f WINDOWS-1257 -t UTF-8 "$office/Ledvik.log" | grep -q 'Sūta PRECES.DAT : Sāku procesu DEMO' ||
  fail "the pass did not send PRECES.DAT to the demo's till"
rm -f ret.pos
printf 'SALE:PLU=4750001000017;QNTY=1;\r\nPAYM:MEDIA=0;AMOUNT=5.00;\r\n' > comand.part
mv comand.part comand.pos
for _ in $(seq 1200); do [ -f ret.pos ] && [ ! -f comand.pos ] && break; sleep 0.1; done
reply=$(tr -d '\r' < ret.pos 2>/dev/null | paste -sd' ')
[ "$reply" = "OK OK" ] || fail "the bread's sale was answered \"$reply\""
for _ in $(seq 100); do grep -Eq '^Kopā apmaksai EUR +3\.33$' "$paper" 2>/dev/null && break; sleep 0.1; done
grep -Eq '^Kopā apmaksai EUR +3\.33$' "$paper" || fail "the bread was not sold at the 3.33 the back office sent"

if [ "$failed" -gt 0 ]; then
  echo "--- paper"
  cat "$paper"
  echo "--- till"
  cat "$work/till.txt"
  echo "--- devices"
  cat "$work/devices.txt"
  exit 1
fi
echo "demo: the back office holds the till's goods; voucher untaxed in department 20, lats total at 1.422872"
