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
  if [ -n "$sim_pid" ]; then
    kill "$sim_pid" 2>/dev/null || true
    wait "$sim_pid" 2>/dev/null || true
  fi
  rm -rf "$scratch"
}
trap cleanup EXIT

root=$scratch/root
dpkg-deb -x "$deb" "$root"
prog=$root/usr/lib/voltdeck
for f in usr/bin/voltdeck usr/bin/voltdeck-run usr/bin/psu-sim usr/lib/voltdeck/voltdeck usr/lib/voltdeck/voltdeck-run \
         usr/lib/voltdeck/psu-sim \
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
# The database drivers are plugins loaded at run time: only the package's word brings them.
for driver in libqt6sql6-sqlite libqt6sql6-psql; do
  dpkg-deb -f "$deb" Depends | grep -q "$driver" || { echo "FAIL: no dependency on $driver"; exit 1; }
done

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
op_env=()
operator_env=(env -i PATH=/usr/bin:/bin HOME="$home" XDG_RUNTIME_DIR="$home/run" QT_QPA_PLATFORM=offscreen LANG=C.UTF-8)
as_operator() { "${operator_env[@]}" "${op_env[@]}" "${run_as[@]}" "$@"; }

link=$home/psu-link
# Started as a plain command, not through the function: env and setpriv exec
# into the simulator, so $! is the simulator itself and the kill at exit ends it
# (a backgrounded function would be a subshell whose child outlives it).
"${operator_env[@]}" "${run_as[@]}" "$root/usr/bin/psu-sim" --link "$link" --log > "$scratch/sim.log" 2>&1 &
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

# The runner finds the same settings and records a scheme into the same data folder.
as_operator "$root/usr/bin/voltdeck-run" --identify --json > "$home/identify.json" \
  || { echo "FAIL: the installed runner did not identify the simulator"; exit 1; }
grep -q '"model":"K3562"' "$home/identify.json" || { echo "FAIL: runner identification"; cat "$home/identify.json"; exit 1; }
printf '[TestPara]\nTestStepTotalIndex=0\nTestDBName=package\nGrd1_1=5\nGrd2_1=1\nGrd3_1=V\nGrd5_1=30\nGrd6_1=-1\nGrd7_1=0.2\n' > "$home/check.Gng"
as_operator "$root/usr/bin/voltdeck-run" "$home/check.Gng" > "$home/run.txt" \
  || { echo "FAIL: the installed runner could not run a scheme"; cat "$home/run.txt"; exit 1; }
[ -f "$home/.local/share/voltdeck/DB/package.mdb" ] || { echo "FAIL: runner records not in the user's data folder"; exit 1; }

# With a PostgreSQL server at hand (./run package starts one): the installed runner sets it up
# with the owner account and records a run as a station with least rights.
if [ -n "${VOLTDECK_PG_HOST:-}" ]; then
  psql=/usr/lib/postgresql/15/bin/psql
  [ -x "$psql" ] || psql=psql
  pg() { PGOPTIONS="-c client_min_messages=warning" PGPASSWORD="$VOLTDECK_PG_PASSWORD" "$psql" -q -X -v ON_ERROR_STOP=1 -h "$VOLTDECK_PG_HOST" -p "$VOLTDECK_PG_PORT" \
    -U "$VOLTDECK_PG_USER" "$@"; }
  pg -d postgres -c "DROP DATABASE IF EXISTS vd_package WITH (FORCE)" -c "CREATE DATABASE vd_package" \
    -c "DO \$\$ BEGIN IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'vd_package_station') THEN
          CREATE ROLE vd_package_station LOGIN PASSWORD 'package-station'; END IF; END \$\$" >/dev/null \
    || { echo "FAIL: the test server did not make a database"; exit 1; }
  printf '[RecordServer]\nEnabled=1\nHost=%s\nPort=%s\nDatabase=vd_package\nUser=vd_package_station\nSslMode=disable\nStation=package-check\n' \
    "$VOLTDECK_PG_HOST" "$VOLTDECK_PG_PORT" >> "$settings"
  op_env=(PGPASSWORD="$VOLTDECK_PG_PASSWORD")
  as_operator "$root/usr/bin/voltdeck-run" --server-setup --server-user "$VOLTDECK_PG_USER" > "$home/setup.txt" \
    || { echo "FAIL: the installed runner could not set up the record server"; cat "$home/setup.txt"; exit 1; }
  grep -q 'schema version' "$home/setup.txt" || { echo "FAIL: set-up did not tell the schema version"; cat "$home/setup.txt"; exit 1; }
  pg -d vd_package -c "GRANT CONNECT ON DATABASE vd_package TO vd_package_station" \
    -c "GRANT SELECT ON schema_version TO vd_package_station" -c "GRANT SELECT, INSERT ON test_records TO vd_package_station" \
    -c "GRANT USAGE ON SEQUENCE test_records_id_seq TO vd_package_station" >/dev/null
  op_env=(PGPASSWORD=package-station)
  as_operator "$root/usr/bin/voltdeck-run" --json --wait-upload 30 "$home/check.Gng" > "$home/server.json" 2> "$home/server.err" \
    || { echo "FAIL: the installed runner could not record to the server"; cat "$home/server.json" "$home/server.err"; exit 1; }
  grep -q '"uploaded":true' "$home/server.json" || { echo "FAIL: run not delivered"; cat "$home/server.json" "$home/server.err"; exit 1; }
  rows=$(pg -d vd_package -t -A -c "SELECT count(*) FROM test_records WHERE station = 'package-check'")
  [ "$rows" = 1 ] || { echo "FAIL: the server holds $rows records of the run"; exit 1; }
  pg -d postgres -c "DROP DATABASE vd_package WITH (FORCE)" >/dev/null || true
  echo "PASS: the installed runner set up the record server and recorded a run there"
fi
echo "PASS: $(basename "$deb") installs into a scratch root and reaches the simulator"
