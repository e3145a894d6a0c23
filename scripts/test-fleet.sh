#!/usr/bin/env bash
# Tests the fleet path with the real programs: torin-host writing on two
# hosts, each with contrib/syslog-ng/fleet-sender.conf (torin-log follow
# --json --packets, TLS), the central contrib/syslog-ng/fleet-receiver.conf
# inserting into ClickHouse servers that the test starts itself with the
# schema of contrib/clickhouse/ (tests/end_to_end/fleet/).
#
# ClickHouse comes from `scripts/setup.sh fleet`. syslog-ng and its http()
# module, whose packages conflict with rsyslog's, are unpacked into
# build/contrib-tools/syslog-ng without being installed (with the libraries
# the machine lacks). A tool that cannot be had makes the test fail, loudly.
#
#   TORIN_HOST=path/to/torin-host   the host (default: under build/default;
#                                   torin-log is taken from beside it or
#                                   from TORIN_LOG)
#   FLEET_RECORDS=4000              records per host
#   TORIN_KEEP_TMP=1                keep the temporary directories
set -uo pipefail
cd "$(dirname "$0")/.." || exit 2
root="$PWD"
tools="$root/build/contrib-tools"
if ! command -v clickhouse-server >/dev/null || ! command -v clickhouse-client >/dev/null \
  || ! command -v openssl >/dev/null; then
  scripts/setup.sh fleet || { echo "test-fleet: scripts/setup.sh fleet failed"; exit 1; }
fi

root_dir="$tools/syslog-ng"
if [ ! -e "$root_dir/usr/sbin/syslog-ng" ] || [ ! -e "$root_dir/usr/lib/syslog-ng/3.38/libhttp.so" ]; then
  scripts/unpack-syslog-ng.sh "$root_dir" syslog-ng-core syslog-ng-mod-http || exit 1
fi
export SYSLOG_NG_ROOT="$root_dir"

echo "=== fleet"
started=$SECONDS
timeout 900 python3 tests/end_to_end/fleet/fleet_test.py
status=$?
echo "=== fleet took $((SECONDS - started)) s"
[ "$status" -eq 0 ] && echo "1 passed, 0 failed" || echo "0 passed, 1 failed (status $status)"
exit "$status"
