#!/usr/bin/env bash
# Tests the configurations in contrib/ with the real tools: rsyslog and
# syslog-ng shipping the files torin-host writes to a second instance of
# themselves on the loopback, and lnav reading them with the shipped format.
#
# Installs rsyslog (with its RELP and TLS modules), lnav and openssl with
# apt-get when missing (without starting the
# machine's own syslog daemon), and unpacks syslog-ng, whose package
# conflicts with rsyslog's, into build/contrib-tools/ without installing it.
# A tool whose package cannot be had is skipped, loudly.
#
#   TORIN_HOST=path/to/torin-host   the host to write with (default: the
#                                   first torin-host under build/default)
#   CONTRIB_RECORDS=20000           records per shipper test
#   CONTRIB_LNAV_RECORDS=20000      records of the lnav test
#   TORIN_KEEP_TMP=1                keep the temporary directories
set -uo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
tools="$root/build/contrib-tools"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
daemons() { { pgrep -x rsyslogd; pgrep -x syslog-ng; } | sort; }

updated=no
apt_update() {
  if [ "$updated" = no ]; then
    "${sudo_cmd[@]}" apt-get update -qq && updated=yes
  fi
}

# Installs packages with a policy-rc.d that forbids starting services, so
# that the rsyslog package does not start the machine's own syslog daemon.
install_packages() {
  local policy=/usr/sbin/policy-rc.d made_policy=no
  if [ ! -e "$policy" ]; then
    printf '#!/bin/sh\nexit 101\n' | "${sudo_cmd[@]}" tee "$policy" >/dev/null
    "${sudo_cmd[@]}" chmod 755 "$policy"
    made_policy=yes
  fi
  apt_update
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "$@"
  local status=$?
  if [ "$made_policy" = yes ]; then "${sudo_cmd[@]}" rm -f "$policy"; fi
  return $status
}

before="$(daemons)"
missing=()
command -v python3 >/dev/null || missing+=(python3)
for package in rsyslog rsyslog-relp rsyslog-gnutls lnav openssl; do
  installed "$package" || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  install_packages "${missing[@]}" || echo "test-contrib: could not install ${missing[*]}"
fi

# syslog-ng: the installed one if there is one, else its packages unpacked
# (with the libraries the machine lacks) into build/contrib-tools/syslog-ng.
if ! command -v syslog-ng >/dev/null && [ ! -x "$tools/syslog-ng/usr/sbin/syslog-ng" ]; then
  scripts/unpack-syslog-ng.sh "$tools/syslog-ng" syslog-ng-core || echo "test-contrib: could not unpack syslog-ng"
fi
if [ -x "$tools/syslog-ng/usr/sbin/syslog-ng" ] && ! command -v syslog-ng >/dev/null; then
  export SYSLOG_NG_ROOT="$tools/syslog-ng"
fi

after="$(daemons)"
if [ "$after" != "$before" ]; then
  echo "test-contrib: a syslog daemon started during the installation (pids: $after); stopping here"
  echo "0 passed, 1 failed"
  exit 1
fi
if [ -n "$after" ]; then
  echo "test-contrib: note: syslog daemons of the machine are running (pids: $after); the tests leave them alone"
fi

passed=0 failed=0 skipped=0
for test in rsyslog rsyslog_tcp syslog_ng lnav; do
  echo "=== contrib: $test"
  started=$SECONDS
  timeout 400 python3 "tests/end_to_end/contrib/${test}_test.py"
  status=$?
  case $status in
    0) passed=$((passed + 1)) ;;
    77) skipped=$((skipped + 1)) ;;
    *) failed=$((failed + 1)); echo "contrib: $test failed (status $status)" ;;
  esac
  echo "=== contrib: $test took $((SECONDS - started)) s"
done

left="$(daemons)"
if [ "$left" != "$before" ]; then
  echo "test-contrib: syslog daemons left running after the tests (pids: $left)"
  failed=$((failed + 1))
fi
echo "$passed passed, $failed failed, $skipped skipped"
[ "$failed" -eq 0 ]
