#!/usr/bin/env bash
# Unpacks the .deb into a scratch root and starts the installed program
# offscreen against the installed simulator, as an operator without write
# access to the program's folder: the settings must end up in the user's
# data folder and the program must reach the simulator.
# Usage: tests/package/check_deb.sh path/to/voltdeck_*.deb
set -euo pipefail
deb=$(readlink -f "$1")
scratch=$(mktemp -d /tmp/voltdeck-deb.XXXXXX)
sim_pid=
cleanup() {
  [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT

root=$scratch/root
dpkg-deb -x "$deb" "$root"
prog=$root/usr/lib/voltdeck
for f in usr/bin/voltdeck usr/bin/psu-sim usr/lib/voltdeck/voltdeck usr/lib/voltdeck/psu-sim \
         usr/lib/voltdeck/sysdb.dll usr/lib/voltdeck/help/en/index.html usr/lib/voltdeck/help/zh_CN/index.html \
         usr/lib/voltdeck/help/manual.css usr/share/applications/voltdeck.desktop \
         usr/share/icons/hicolor/scalable/apps/voltdeck.svg; do
  [ -e "$root/$f" ] || { echo "FAIL: $f missing from the package"; exit 1; }
done
# The manual's pictures are all there.
for img in $(grep -oh 'screenshots/[^"]*\.png' "$prog"/help/*/*.html | sort -u); do
  [ -f "$prog/help/$img" ] || { echo "FAIL: manual picture $img missing"; exit 1; }
done
dpkg-deb -f "$deb" Depends | grep -q libqt6widgets6 || { echo "FAIL: no Qt dependency recorded"; exit 1; }

# An operator account: root may write anywhere, so run as nobody when we are root.
home=$scratch/home
mkdir -p "$home/run"
chmod 700 "$home/run"
run_as=()
if [ "$(id -u)" -eq 0 ]; then
  chown -R nobody "$home"
  chmod 755 "$scratch"
  run_as=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
else
  chmod -R a-w "$prog"
fi
as_operator() { env -i PATH=/usr/bin:/bin HOME="$home" XDG_RUNTIME_DIR="$home/run" QT_QPA_PLATFORM=offscreen \
  LANG=C.UTF-8 "${run_as[@]}" "$@"; }

link=$home/psu-link
as_operator "$root/usr/bin/psu-sim" --link "$link" --log > "$scratch/sim.log" 2>&1 &
sim_pid=$!
for _ in $(seq 50); do [ -e "$link" ] && break; sleep 0.1; done
[ -e "$link" ] || { echo "FAIL: the installed simulator did not start"; cat "$scratch/sim.log"; exit 1; }

as_operator "$root/usr/bin/voltdeck" --set-port "$link"
settings=$home/.local/share/voltdeck/syscfg.ini
[ -f "$settings" ] || { echo "FAIL: settings not in the user's data folder"; find "$home" "$prog" -name syscfg.ini; exit 1; }
[ ! -e "$prog/syscfg.ini" ] || { echo "FAIL: settings written into the program folder"; exit 1; }

as_operator "$root/usr/bin/voltdeck" --window-size 1014x704 --quit-after 6000 --screenshot "$home/shot.png"
[ -s "$home/shot.png" ] || { echo "FAIL: the installed program did not run"; exit 1; }
grep -q 'IDN?' "$scratch/sim.log" || { echo "FAIL: the installed program never spoke to the simulator"; cat "$scratch/sim.log"; exit 1; }
grep -qE 'MEAS|meas' "$scratch/sim.log" || { echo "FAIL: no readings polled"; exit 1; }
echo "PASS: $(basename "$deb") installs into a scratch root and reaches the simulator"
