#!/bin/bash
# Boots one simulated device in the mount namespace it was started in (unshare --mount):
# its /sys and /proc fixtures, and its cros-health-tool when it has one, are laid over the
# real ones; then the operator's command runs with the device's environment and tools,
# `curl -s SERVER | bash`, its terminal written to DEVICE/terminal.out.
# Usage: boot.sh DEVICE SERVER
set -euo pipefail
dev=$1
server=$2
tools=$(cd "$(dirname "$0")/bin" && pwd)
mount --bind "$dev/sys/class" /sys/class
mount --bind "$dev/sys/block" /sys/block
mount --bind "$dev/proc/cpuinfo" /proc/cpuinfo
mount --bind "$dev/proc/meminfo" /proc/meminfo
if [ -d "$dev/usrbin" ]; then
  mount -t overlay cros-health-tool -o "lowerdir=$dev/usrbin:/usr/bin" /usr/bin
fi
mapfile -t environ < "$dev/environ"
cd "$dev/home"
exec env -i "${environ[@]}" HOME="$dev/home" PATH="$tools:/usr/local/bin:/usr/bin:/bin" TERM=xterm \
  bash -c "curl -s $server | bash" > "$dev/terminal.out" 2>&1
