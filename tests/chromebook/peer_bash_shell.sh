#!/usr/bin/env bash
# Chromebooks without manual tests: an MMC Chromebook in the developer console (bash shell,
# routines named without prefix) and a Chromebox with SATA storage and no diagnostic tool
# (no battery pieces) both pass and leave their device logs and reports.
set -euo pipefail
cd "$(dirname "$0")/../.."
source tests/chromebook/device_harness.sh
cb_netns_up "b$$"
cb_server_folder
cb_server_start

cb_device 1 mmc-chromebook 5CG7310KLM 0x8a3f19c2 cros
cb_device 2 chromebox R9NRKD004217 161807A0C4D1
cb_device_start 1
cb_device_start 2

cb_wait_banner 1 PASS
cb_wait_banner 2 PASS
cb_check_end_of_run 5CG7310KLM 8A3F19C2
cb_check_end_of_run R9NRKD004217 161807A0C4D1
# The device type arrives with the OS data (/proc/self/environ); a Chromebox goes from the
# chassis evaluation straight to the power settings.
grep -q "battery" "$CB_WORK/device2/terminal.out" &&
  hb_fail "the Chromebox got battery pieces (its device type did not reach the server)" \
    "$CB_WORK/device2/terminal.out" "$CB_SERVER/HBserver.log"
echo "bash shell with MMC, Chromebox with SATA: pass"
