# Simulated Chromebooks against the real server (bash library; needs root, iproute2,
# util-linux, curl and python3).
#
#   source tests/chromebook/device_harness.sh
#   cb_netns_up TAG            # a private network namespace with loopback only, and a work
#                              # folder; both go when the script ends (EXIT trap)
#   cb_web_start               # the maker's test web server on 127.0.0.2 ($CB_WEB_PORT)
#   cb_server_folder KEY=VALUE...  # a server folder ($CB_SERVER) in the Chromebook mode,
#                              # [CHROMEBOOK] keys overriding the harness defaults
#   cb_server_start            # `hbserver --headless` there, serving 127.0.0.1:80
#   cb_device N KIND SERIAL STORAGE_SERIAL [cros] [enrolled]
#                              # device N (address 127.0.0.(10+N)) from the fixture KIND of
#                              # tests/chromebook/device; "cros": it has cros-health-tool;
#                              # "enrolled": enterprise enrolled
#   cb_device_start N          # the operator runs `curl -s 127.0.0.1 | bash` on it
#   cb_wait_banner N PASS|"FAIL: REASON" [SECONDS]   # until its terminal shows that banner
#   cb_manual_results SERIAL   # the manual-test results of SERIAL are on the web server
#   cb_check_end_of_run SERIAL STORAGE_SERIAL   # device log, XML, report, as a run leaves them
#
# HBSERVER (the binary), HB_SLEEP_SCALE and HB_KEEP (keep the work folder) may be set.
source "$(dirname "${BASH_SOURCE[0]}")/../netboot/netns.sh"

CB_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
CB_ACCOUNT=hbtest
CB_WORD=k3y9Z
CB_PROFILE=Chromebook
CB_TEMPLATE=Chromebook.rpt

# Runs a command in the namespace (a background one is started with `ip netns exec` itself,
# so that $! is the command's own process).
cb_in() { ip netns exec "$CB_NS" "$@"; }

cb_ns_empty() { [ -z "$(ip netns pids "$CB_NS" 2>/dev/null)" ]; }

cb_down() {
  local pid
  for pid in $(ip netns pids "$CB_NS" 2>/dev/null); do kill -TERM "$pid" 2>/dev/null || true; done
  hb_wait 5 cb_ns_empty || true
  for pid in $(ip netns pids "$CB_NS" 2>/dev/null); do kill -KILL "$pid" 2>/dev/null || true; done
  ip netns del "$CB_NS" 2>/dev/null || true
  if [ -n "${HB_KEEP:-}" ]; then echo "kept $CB_WORK" >&2; else rm -rf "$CB_WORK"; fi
}

cb_netns_up() {
  CB_NS=hbcb$1
  CB_WORK=$(mktemp -d /tmp/hbcb.XXXXXX)
  chmod 755 "$CB_WORK"
  trap cb_down EXIT
  trap 'exit 130' INT TERM
  ip netns add "$CB_NS"
  ip -n "$CB_NS" link set lo up
}

cb_web_start() {
  mkdir -p "$CB_WORK/web/$CB_ACCOUNT"
  : > "$CB_WORK/web/requests.log"
  : > "$CB_WORK/web.out"
  cb_in python3 "$CB_DIR/test_web_server.py" --address 127.0.0.2 --root "$CB_WORK/web" --word "$CB_WORD" \
    > "$CB_WORK/web.out" 2>&1 &
  hb_wait 10 grep -q "^READY" "$CB_WORK/web.out" || hb_fail "the test web server did not start" "$CB_WORK/web.out"
  CB_WEB_PORT=$(awk '/^READY/ { print $2 }' "$CB_WORK/web.out")
}

# The settings a run takes unless the caller names others: every diagnostic on and short,
# no manual tests, no reboot.
cb_default_settings() {
  cat <<'INI'
AUTOSTART=1
AUTOREBOOT=0
SERVER_IP="127.0.0.1"
PXE_PROFILE="Chromebook"
ENABLE_DEBUG=0
DIAGNOSTICS=1
TEST_CPU=1
TEST_STORAGE=1
TEST_MEMORY=1
MEMORY_PCNT=1
TEST_SENSORS=1
TEST_BLUETOOTH=1
TEST_BATTERY=1
TEST_COMPONENT=0
TEST_KEYBOARD=1
TEST_MIC=1
TEST_SPEAKER=1
TEST_WEBCAM=1
TEST_DISPLAY=1
TEST_COSMETICS=0
TEST_SYSINFO=0
TEST_USERFIELDS=0
BATTERY_TIME=1
BATTERY_PCNT=1
BATTERY_PROMPT=0
CPU_TEST_TIME=1
UPDATE_CHROMEOS=0
INI
}

cb_server_folder() {
  CB_SERVER=$CB_WORK/HBserver
  local override=$CB_WORK/MERVO_override setting key
  mkdir -p "$CB_SERVER/config" "$CB_SERVER/ReportTemplates" "$override/PXE"
  : > "$override/OVERRIDE_TARGET"
  echo "template" > "$CB_SERVER/ReportTemplates/$CB_TEMPLATE"
  local -A value=()
  local order=()
  while IFS='=' read -r key setting; do
    value[$key]=$setting
    order+=("$key")
  done < <(cb_default_settings)
  for setting in "$@"; do
    key=${setting%%=*}
    [ -n "${value[$key]+set}" ] || order+=("$key")
    value[$key]=${setting#*=}
  done
  {
    printf '[SERVER_MODE]\r\nACTIVE_SERVER = 1\r\n\r\n[CHROMEBOOK]\r\n'
    for key in "${order[@]}"; do printf '%s = %s\r\n' "$key" "${value[$key]}"; done
  } > "$CB_SERVER/config/HBServer.ini"
  printf '[HOSTS]\r\nTEST_WEB_SERVER = "127.0.0.2:%s"\r\n\r\n[TEST_WEB]\r\nACCOUNT = "%s"\r\nACCESS_WORD = "%s"\r\n\r\n[PROGRAMS]\r\nREPORT_GENERATOR = "%s"\r\n' \
    "${CB_WEB_PORT:-9}" "$CB_ACCOUNT" "$CB_WORD" "$CB_WORK/rptgen" > "$CB_SERVER/config/hosts.ini"
  printf '[INTERFACE]\r\nDEFAULT_LOG_FOLDER = "ChromebookLogs"\r\nREPORT_FOLDER = "ChromebookReports"\r\n\r\n[POST_ERASURE]\r\nREPORT_ON_COMPLETION = 1\r\nAUTOGENERATE_TEMPLATE = "%s"\r\n' \
    "$CB_TEMPLATE" > "$override/PXE/$CB_PROFILE.pxe"
  CB_LOGS=$override/ChromebookLogs
  CB_REPORTS=$CB_SERVER/ChromebookReports  # reports go under the server folder, logs under the override folder
  # The report generator: records its arguments, one per line, a call after another.
  printf '#!/bin/bash\nprintf "%%s\\n" "$@" "--" >> "%s/rptgen.calls"\n' "$CB_WORK" > "$CB_WORK/rptgen"
  chmod 755 "$CB_WORK/rptgen"
}

cb_port_open() { cb_in ss -Hltn "sport = :80" | grep -q "127.0.0.1:80"; }
# Ended, or ended and not yet waited for.
cb_server_gone() {
  ! kill -0 "$CB_SERVER_PID" 2>/dev/null || [ "$(awk '{ print $3 }' "/proc/$CB_SERVER_PID/stat" 2>/dev/null)" = Z ]
}
cb_server_ready() { cb_port_open || cb_server_gone; }

cb_server_start() {
  HB_SLEEP_SCALE=${HB_SLEEP_SCALE:-0.1} ip netns exec "$CB_NS" "$HBSERVER" --headless --folder "$CB_SERVER" \
    > "$CB_WORK/hbserver.out" 2>&1 &
  CB_SERVER_PID=$!
  hb_wait 20 cb_server_ready && cb_port_open ||
    hb_fail "the Chromebook endpoint did not open 127.0.0.1:80" "$CB_SERVER/HBserver.log" "$CB_WORK/hbserver.out"
}

# Fills a fixture file's @KEY@ marks from the KEY=VALUE lines of the device's settings.
cb_fill() {  # file
  local key value
  while IFS='=' read -r key value; do
    sed -i "s|@$key@|$value|g" "$1"
  done < "$CB_DEV/settings"
}

cb_device() {
  local n=$1 kind=$2 serial=$3 storage=$4 option f
  local cros=0 enrolled=0
  for option in "${@:5}"; do
    case $option in
      cros) cros=1 ;;
      enrolled) enrolled=1 ;;
    esac
  done
  CB_DEV=$CB_WORK/device$n
  mkdir -p "$CB_DEV/home/.device" "$CB_DEV/proc"
  cp -r "$CB_DIR/device/common/." "$CB_DIR/device/$kind/." "$CB_DEV/home/.device/"
  mv "$CB_DEV/home/.device/sys" "$CB_DEV/home/.device/environ" "$CB_DEV/"
  mv "$CB_DEV/home/.device/cpuinfo" "$CB_DEV/home/.device/meminfo" "$CB_DEV/proc/"
  mkdir -p "$CB_DEV/sys/class/power_supply" "$CB_DEV/sys/block"
  { cat "$CB_DEV/home/.device/device.conf"; echo "SERIAL=$serial"; echo "STORAGE_SERIAL=$storage"; } > "$CB_DEV/settings"
  while IFS= read -r -d '' f; do cb_fill "$f"; done < <(find "$CB_DEV/home/.device" "$CB_DEV/sys" -type f -print0)
  if [ "$cros" = 1 ]; then
    mkdir -p "$CB_DEV/usrbin"
    cp "$CB_DIR/device/cros/cros-health-tool" "$CB_DEV/usrbin/"
    if [ "$enrolled" = 1 ]; then
      echo "Enrollment status: This device is enterprise enrolled (domain: schools.example)" > "$CB_DEV/home/.device/enroll"
    else
      echo "Enrollment status: This device is not enterprise enrolled" > "$CB_DEV/home/.device/enroll"
    fi
  fi
  echo "interface = 127.0.0.$((10 + n))" > "$CB_DEV/home/.curlrc"
}

cb_device_start() {
  cb_in unshare --mount --propagation private bash "$CB_DIR/device/boot.sh" "$CB_WORK/device$1" 127.0.0.1 \
    > "$CB_WORK/device$1/boot.out" 2>&1 &
}

# The banner the device's terminal shows last: PASS, FAIL or nothing yet.
cb_banner() { python3 "$CB_DIR/banner.py" "$CB_WORK/device$1/terminal.out"; }
cb_banner_is() { [ "$(cb_banner "$1")" = "$2" ]; }

cb_wait_banner() {
  local n=$1 want=$2 seconds=${3:-120}
  hb_wait "$seconds" cb_banner_is "$n" "$want" ||
    hb_fail "device $n did not show $want (shows: $(cb_banner "$n"))" "$CB_WORK/device$n/terminal.out" \
      "$CB_WORK/device$n/boot.out" "$CB_SERVER/HBserver.log"
}

cb_manual_results() {
  cat > "$CB_WORK/web/$CB_ACCOUNT/$1.json" <<JSON
{"SN": "$1", "KB": "PASS", "KBDATA": "", "MIC": "PASS", "SPK": "PASS", "WEBCAM": "PASS",
 "DISPLAY": "PASS", "TOUCH": "PASS", "GRADE": "N/A"}
JSON
}

cb_end_of_run_done() { [ -s "$CB_WORK/rptgen.calls" ] && grep -qF -- "$1" "$CB_WORK/rptgen.calls"; }

cb_check_end_of_run() {
  local serial=$1 storage=$2
  local log=$CB_LOGS/$storage.log xml=$CB_LOGS/sysinfo_$serial.xml
  hb_wait 60 cb_end_of_run_done "$storage.log" ||
    hb_fail "no report generated for $log" "$CB_WORK/rptgen.calls" "$CB_SERVER/HBserver.log"
  ls "$CB_LOGS" > "$CB_WORK/logs.list" 2>&1 || true
  [ -f "$log" ] || hb_fail "no device log $log" "$CB_WORK/logs.list"
  "$HBSERVER" verify-log "$log" > "$CB_WORK/verify.out" 2>&1 || hb_fail "verify-log refuses $log" "$CB_WORK/verify.out" "$log"
  python3 -c 'import sys, xml.etree.ElementTree as t; t.parse(sys.argv[1])' "$xml" 2> "$CB_WORK/xml.err" ||
    hb_fail "sysinfo_$serial.xml is not well-formed" "$CB_WORK/xml.err" "$xml"
  grep -qF "$serial" "$xml" || hb_fail "sysinfo_$serial.xml does not name its serial" "$xml"
  printf '%s\n' -reportpdf -log "$log" -destrptdir "$CB_REPORTS" -template "$CB_SERVER/ReportTemplates/$CB_TEMPLATE" -- \
    > "$CB_WORK/rptgen.want"
  python3 "$CB_DIR/calls_hold.py" "$CB_WORK/rptgen.calls" "$CB_WORK/rptgen.want" ||
    hb_fail "the report generator was called otherwise" "$CB_WORK/rptgen.want" "$CB_WORK/rptgen.calls"
}
