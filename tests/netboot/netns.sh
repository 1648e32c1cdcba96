# Network-namespace harness for network-boot tests (bash library; needs root and iproute2).
#
#   source tests/netboot/netns.sh
#   hb_netns_up              # namespaces $HB_NS_SERVER and $HB_NS_CLIENT joined by a veth
#                            # pair: server side $HB_IF_SERVER = 10.100.1.2/16 (static),
#                            # client side $HB_IF_CLIENT without an address
#   hb_server_folder DIR     # a server folder with a config/dhcp.ini for that address
#   hb_server_start DIR      # the real "hbserver --headless" in the server namespace;
#                            # returns once its DHCP server is ready ($HB_SERVER_PID)
#   hb_client CMD...         # runs a command in the client namespace
#   hb_server_stop           # SIGTERM, waits for the exit
#
# Teardown is automatic: hb_netns_up installs an EXIT trap that ends every process left in
# the two namespaces (by pid) and deletes them, whether the test passed or not. All
# traffic stays inside the namespaces. HBSERVER (the binary) and HB_SLEEP_SCALE may be
# set by the caller.

HBSERVER=${HBSERVER:-build/src/hbserver}
HB_SERVER_ADDRESS=10.100.1.2

# The ids of the processes still running in the two namespaces.
hb_netns_pids() {
  local ns
  for ns in "$HB_NS_CLIENT" "$HB_NS_SERVER"; do
    [ -n "$ns" ] && ip netns pids "$ns" 2>/dev/null
  done
  return 0
}

# hb_wait SECONDS COMMAND...: runs COMMAND every 50 ms until it succeeds (0) or SECONDS
# have passed (1).
hb_wait() {
  local end=$((SECONDS + $1))
  shift
  until "$@"; do
    [ "$SECONDS" -lt "$end" ] || return 1
    sleep 0.05
  done
}

hb_netns_gone() { [ -z "$(hb_netns_pids)" ]; }

hb_netns_down() {
  local ns pid i
  for pid in $(hb_netns_pids); do kill -TERM "$pid" 2>/dev/null || true; done
  # Up to 5 s for them to end on their own; what is left then is killed.
  hb_wait 5 hb_netns_gone || true
  for ns in "$HB_NS_CLIENT" "$HB_NS_SERVER"; do
    [ -n "$ns" ] || continue
    for pid in $(ip netns pids "$ns" 2>/dev/null); do kill -KILL "$pid" 2>/dev/null || true; done
    ip netns del "$ns" 2>/dev/null || true
  done
}

hb_netns_up() {
  local tag=${1:-$$}
  HB_NS_SERVER=hbs$tag
  HB_NS_CLIENT=hbc$tag
  HB_IF_SERVER=hbs$tag
  HB_IF_CLIENT=hbc$tag
  trap hb_netns_down EXIT
  trap 'exit 130' INT TERM
  ip netns add "$HB_NS_SERVER"
  ip netns add "$HB_NS_CLIENT"
  ip link add "$HB_IF_SERVER" netns "$HB_NS_SERVER" type veth peer name "$HB_IF_CLIENT" netns "$HB_NS_CLIENT"
  ip -n "$HB_NS_SERVER" link set lo up
  ip -n "$HB_NS_CLIENT" link set lo up
  ip -n "$HB_NS_SERVER" addr add "$HB_SERVER_ADDRESS/16" dev "$HB_IF_SERVER"
  ip -n "$HB_NS_SERVER" link set "$HB_IF_SERVER" up
  ip -n "$HB_NS_CLIENT" link set "$HB_IF_CLIENT" up
}

# hb_server_folder DIR [LEGACY_IMAGE [FORCE_EFI [SUBNET_SIZE]]]
hb_server_folder() {
  local dir=$1 legacy=${2:-1} force=${3:-0} size=${4:-255}
  mkdir -p "$dir/config"
  cat > "$dir/config/dhcp.ini" <<INI
[GLOBAL_OPTIONS]
ServerCount       = 1
AutoStart         = 1
VendorSpecific_HB = 1

[DHCP_SERVER_1]
MAC              = ""
Address          = "$HB_SERVER_ADDRESS"
Subnet_Size      = $size
AutoStart        = 1
DHCP_LogLevel    = 2
Legacy_image     = $legacy
Force_EFI        = $force
INI
  echo "HB server configured" > "$dir/HBPXEwin.hb"
}

# True once the server in DIR is serving DHCP, or has ended (the caller tells which).
hb_server_ready() {
  grep -q "DHCP_ServerThread(0)" "$1/HBserver.log" 2>/dev/null || ! kill -0 "$HB_SERVER_PID" 2>/dev/null
}

hb_server_start() {
  local dir=$1
  : > "$dir/hbserver.out"
  HB_SLEEP_SCALE=${HB_SLEEP_SCALE:-0.1} ip netns exec "$HB_NS_SERVER" \
    "$HBSERVER" --headless --folder "$dir" > "$dir/hbserver.out" 2>&1 &
  HB_SERVER_PID=$!
  hb_wait 10 hb_server_ready "$dir" && grep -q "DHCP_ServerThread(0)" "$dir/HBserver.log" && return 0
  echo "hbserver did not get ready" >&2
  cat "$dir/HBserver.log" "$dir/hbserver.out" >&2 2>/dev/null
  return 1
}

hb_server_stop() {
  [ -n "$HB_SERVER_PID" ] || return 0
  kill -TERM "$HB_SERVER_PID" 2>/dev/null || true
  wait "$HB_SERVER_PID" 2>/dev/null || true
  HB_SERVER_PID=
}

hb_client() { ip netns exec "$HB_NS_CLIENT" "$@"; }

# hb_fail MESSAGE [FILE...]: prints the message and the files, then exits 1.
hb_fail() {
  echo "FAIL: $1" >&2
  shift
  local f
  for f in "$@"; do echo "---- $f" >&2; cat "$f" >&2 2>/dev/null; done
  exit 1
}
