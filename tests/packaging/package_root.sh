#!/usr/bin/env bash
# The package's life cycle, run by package_peer.sh inside fresh mount, network and process
# namespaces: install, the installed files, user and folders, the server started as its
# unit starts it until /healthz answers, upgrade, remove and purge (which takes the override
# folder only because the package made it).
# Usage: package_root.sh DEB LAYERS   (LAYERS: an empty folder for the overlays' tmpfs)
set -euo pipefail
deb=$1
layers=$2
server=/var/lib/hbserver
override=/var/lib/MERVO_override
unit=/lib/systemd/system/hbserver.service
made_override=$server/.package-made-override

fail() {
  echo "FAIL: $*" >&2
  exit 1
}


mkdir -p "$layers"
mount -t tmpfs hbpackage "$layers"
for dir in etc usr var; do
  mkdir -p "$layers/$dir/upper" "$layers/$dir/work"
  mount -t overlay overlay -o "lowerdir=/$dir,upperdir=$layers/$dir/upper,workdir=$layers/$dir/work" "/$dir"
done
mount -t tmpfs hbrun /run
ip link set lo up

# Every file of both folders with its owner, mode and bytes.
folder_state() {
  find "$server" "$override" -printf '%p %u:%g %m\n' | sort
  find "$server" "$override" -type f -print0 | sort -z | xargs -0 sha256sum
}

echo "== maintainer scripts"
# A shell syntax error would otherwise show only when dpkg runs the script.
dpkg-deb --control "$deb" "$layers/control" || fail "dpkg-deb --control could not read the package's maintainer scripts"
for script in postinst postrm; do
  sh -n "$layers/control/$script" || fail "$script of the package is not valid sh"
done

echo "== install"
if ! dpkg -i "$deb"; then
  fail "dpkg -i did not install the package; if a dependency is missing above, install it on this machine (apt-get install NAME)"
fi
for file in /usr/sbin/hbserver /usr/bin/hbclient /usr/bin/rptgen /usr/share/hbserver/web/index.html "$unit"; do
  [ -f "$file" ] || fail "$file is not installed"
done
[ "$(getent passwd hbserver | cut -d: -f6,7)" = "$server:/usr/sbin/nologin" ] ||
  fail "user hbserver: $(getent passwd hbserver)"
getent group hbserver >/dev/null || fail "no group hbserver"
for path in "$server" "$server/config" "$server/config/console.ini" "$server/config/hosts.ini" \
  "$override" "$override/OVERRIDE_TARGET"; do
  [ "$(stat -c %U:%G "$path" 2>/dev/null)" = hbserver:hbserver ] || fail "$path is not there owned by hbserver"
done
[ -f "$made_override" ] || fail "no $made_override: the purge would leave the override folder the package made"
grep -q 'REPORT_GENERATOR = "/usr/bin/rptgen"' "$server/config/hosts.ini" || fail "hosts.ini does not name /usr/bin/rptgen"
systemd-analyze verify "$unit" || fail "systemd-analyze verify $unit"

echo "== the server as its unit runs it"
caps=+net_bind_service,+net_raw
(cd "$server" && exec setpriv --reuid=hbserver --regid=hbserver --init-groups --reset-env --inh-caps=-all,$caps \
  --ambient-caps=-all,$caps --bounding-set=-all,$caps /usr/sbin/hbserver --service) > "$layers/server.out" 2>&1 &
pid=$!
# The installed console.ini's console, once start-up has finished and every service runs:
# curl asks again while the port is closed or the answer is 503, for 60 s at most.
if ! curl -sf --retry 60 --retry-connrefused --retry-delay 1 --retry-max-time 60 -o "$layers/health" \
    http://127.0.0.1:8080/healthz || [ "$(cat "$layers/health")" != ok ]; then
  cat "$layers/server.out" "$server/HBserver.log" "$layers/health" >&2 || true
  fail "the installed server did not answer 200 ok on http://127.0.0.1:8080/healthz"
fi
[ "$(stat -c %U /proc/$pid)" = hbserver ] || fail "the server does not run as hbserver"
# CAP_NET_BIND_SERVICE (bit 10) and CAP_NET_RAW (bit 13), no other.
[ "$(sed -n 's/^CapEff:\t*//p' /proc/$pid/status)" = 0000000000002400 ] ||
  fail "the server's capabilities: $(grep ^Cap /proc/$pid/status)"
kill -TERM "$pid"
timeout 20 tail --pid="$pid" -f /dev/null || fail "the server did not end on SIGTERM"
code=0
wait "$pid" || code=$?
[ "$code" -eq 1 ] || fail "the server ended with code $code on SIGTERM, not 1"

echo "== upgrade keeps the operator's files"
head -c 4096 /dev/urandom > "$server/operator.bin"
head -c 4096 /dev/urandom > "$override/operator.bin"
printf 'IDLE_LOGOUT = 600\r\n' >> "$server/config/console.ini"
folder_state > "$layers/before"
dpkg -i "$deb" || fail "dpkg -i of the same package again (upgrade)"
folder_state > "$layers/after"
diff "$layers/before" "$layers/after" || fail "the upgrade changed the server or override folder"

echo "== remove keeps them"
dpkg -r hbserver || fail "dpkg -r hbserver"
[ ! -e /usr/sbin/hbserver ] || fail "/usr/sbin/hbserver is left after dpkg -r"
folder_state > "$layers/after"
diff "$layers/before" "$layers/after" || fail "dpkg -r changed the server or override folder"

echo "== purge takes what the package made"
dpkg --purge hbserver || fail "dpkg --purge hbserver"
for path in "$made_override" "$server" "$override"; do
  [ ! -e "$path" ] || fail "$path is left after the purge"
done
! getent passwd hbserver >/dev/null || fail "user hbserver is left after the purge"
! getent group hbserver >/dev/null || fail "group hbserver is left after the purge"
echo "OK"
