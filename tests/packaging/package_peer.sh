#!/usr/bin/env bash
# Builds the package with scripts/package, runs lintian on it, and checks its life cycle in a
# throw-away root: private mount, network and process namespaces where /etc, /usr and /var
# are overlays whose changes live on a tmpfs (nothing reaches this machine) and /run is
# empty (no systemd runs, as in a container). Needs root.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cd "$here/../.."
[ "$(id -u)" -eq 0 ] || { echo "FAIL: the package test needs root (namespaces, dpkg)" >&2; exit 1; }

work=$(mktemp -d /tmp/hbpkgtest.XXXXXX)
trap 'rm -rf "$work"' EXIT

# The build yields to the tests that run beside it.
deb=$(nice -n 19 scripts/package --output "$work" | tail -n 1)
[ -f "$deb" ] || { echo "FAIL: scripts/package made no package" >&2; exit 1; }
echo "Package: $deb"

if ! lintian --fail-on error "$deb" > "$work/lintian.txt" 2>&1; then
  cat "$work/lintian.txt"
  echo "FAIL: lintian reports errors" >&2
  exit 1
fi
echo "lintian (no errors):"
cat "$work/lintian.txt"

unshare --mount --net --pid --fork --mount-proc bash "$here/package_root.sh" "$deb" "$work/root"
