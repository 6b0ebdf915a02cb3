#!/usr/bin/env bash
# Captures the line while the real Lumivar.dll sends a few frames on the virtual interface,
# then decodes the capture with sigrok's own DMX512 decoder and checks every whole frame:
# a break of at least 88 us, a mark after break of at least 8 us, start code 0, 512 slots
# at the levels the sender handed over, and no decoding error anywhere.
# Usage: decode_capture.sh <wine-run> <capture_sender.exe> <capture file>
set -uo pipefail
wine_run=$1 sender=$2 capture=$3
rate=4062500

rm -f "$capture"
LUMIVAR_VIRTUAL_CAPTURE=$(winepath -w "$capture" 2>/dev/null) "$wine_run" "$sender" ||
  { echo "the sender failed"; exit 1; }
[ -s "$capture" ] || { echo "no capture was written"; exit 1; }

sigrok-cli -I "binary:numchannels=1:samplerate=$rate" -i "$capture" -P dmx512 -A dmx512 \
  --protocol-decoder-samplenum |
awk -v rate="$rate" '
  function us(range,   p) { split(range, p, "-"); return (p[2] - (p[1] > p[2] ? 0 : p[1])) * 1e6 / rate }
  function fail(why) { print "frame " frames + 1 ": " why; bad = 1 }
  / Invalid/ { fail($0) }
  / Break$/ { breakUs = us($1); slots = 0; if (breakUs < 88) fail("break of " breakUs " us") }
  / MAB$/ { mabUs = us($1); if (mabUs < 8) fail("mark after break of " mabUs " us") }
  / Start code$/ { want = "start" }
  / Channel [0-9]+$/ { want = $NF }
  / [0-9]+ \/ 0x[0-9a-f]+$/ {
    value = $(NF - 2)
    if (want == "start") { if (value != 0) fail("start code " value) }
    else { slots++; expected = (want == 1 ? 255 : want == 2 ? 128 : want == 3 ? 1 : want == 512 ? 7 : 0)
           if (value != expected) fail("slot " want " is " value ", not " expected) }
  }
  / Interpacket$/ {
    if (slots != 512) fail(slots " slots")
    frames++; if (breakUs < minBreak || frames == 1) minBreak = breakUs; if (mabUs < minMab || frames == 1) minMab = mabUs
  }
  END {
    printf "sigrok decoded %d whole frames: shortest break %.1f us, shortest mark after break %.1f us\n", frames, minBreak, minMab
    if (frames < 3) { print "too few frames"; bad = 1 }
    exit bad
  }'
