#!/usr/bin/env bash
# Chromebooks on the regular ("normal") shell with manual tests configured: an NVMe
# Chromebook whose manual tests were entered on the test web server passes, and the server
# has the results deleted there; an enrolled one fails for its enrollment; the passed one,
# run again, is shown its earlier result instead of a new run.
set -euo pipefail
cd "$(dirname "$0")/../.."
source tests/chromebook/device_harness.sh
cb_netns_up "m$$"
cb_web_start
cb_server_folder TEST_COMPONENT=1
cb_server_start

cb_device 1 nvme-chromebook 5CD1420QRS S4DYNX0R817263 cros
cb_device 2 nvme-chromebook 5CD1420TUV S4DYNX0R817999 cros enrolled
cb_manual_results 5CD1420QRS
cb_device_start 1
cb_device_start 2

cb_wait_banner 2 "FAIL: Enrollment Failure!"
cb_wait_banner 1 PASS
grep -q "^https://127.0.0.2:$CB_WEB_PORT/software/cbtest?CID=$CB_ACCOUNT&.*SN=5CD1420QRS&" "$CB_WORK/device1/terminal.out" ||
  hb_fail "the manual-test instructions were not shown" "$CB_WORK/device1/terminal.out"
grep -qE "GET /$CB_ACCOUNT/delete_file.php\?FILE=5CD1420QRS(\.json)?&PW=$CB_WORD " "$CB_WORK/web/requests.log" ||
  hb_fail "the collected results were not deleted on the test web server" "$CB_WORK/web/requests.log"
cb_check_end_of_run 5CD1420QRS S4DYNX0R817263
cb_check_end_of_run 5CD1420TUV S4DYNX0R817999

# The operator runs the command again on the passed device.
mv "$CB_WORK/device1/terminal.out" "$CB_WORK/device1/terminal.first.out"
cb_device_start 1
hb_wait 30 grep -qs "This unit was previously run" "$CB_WORK/device1/terminal.out" ||
  hb_fail "the re-run was not told of the earlier run" "$CB_WORK/device1/terminal.out" "$CB_SERVER/HBserver.log"
cb_wait_banner 1 PASS 30
grep -q "Collecting Data (System)" "$CB_WORK/device1/terminal.out" &&
  hb_fail "the re-run collected data again" "$CB_WORK/device1/terminal.out"
echo "manual tests, enrollment, previous run: pass"
