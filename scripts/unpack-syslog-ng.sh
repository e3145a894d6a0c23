#!/usr/bin/env bash
# Unpacks syslog-ng packages, with the libraries they need that the machine
# lacks, into a directory without installing them: syslog-ng's package
# conflicts with rsyslog's, which the contrib tests need installed.
#
#   scripts/unpack-syslog-ng.sh DIRECTORY PACKAGE...
#       e.g. scripts/unpack-syslog-ng.sh build/contrib-tools/syslog-ng syslog-ng-core
#
# The programs land in DIRECTORY/usr/sbin, the modules in
# DIRECTORY/usr/lib/syslog-ng/3.38, the libraries below DIRECTORY/usr/lib.
# Status 1 when a package cannot be had.
set -uo pipefail
directory="$1"
shift
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }

echo "unpacking $* into $directory"
debs="$(mktemp -d)"
trap 'rm -rf "$debs"' EXIT
mkdir -p "$directory"
"${sudo_cmd[@]}" apt-get update -qq
wanted=("$@")
for package in "$@"; do
  for dependency in $(apt-cache depends --no-recommends --no-suggests --no-conflicts --no-breaks \
    --no-replaces --no-enhances "$package" 2>/dev/null | awk '$1 == "Depends:" && $2 !~ /^</ {print $2}'); do
    case " $* " in *" $dependency "*) continue ;; esac
    installed "$dependency" || wanted+=("$dependency")
  done
done
mapfile -t wanted < <(printf '%s\n' "${wanted[@]}" | sort -u)
(cd "$debs" && apt-get download "${wanted[@]}" >/dev/null 2>&1) || {
  echo "unpack-syslog-ng: could not download ${wanted[*]}"
  exit 1
}
for deb in "$debs"/*.deb; do dpkg -x "$deb" "$directory"; done
