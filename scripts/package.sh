#!/usr/bin/env bash
# Makes a package of the project for one platform:
#
#   scripts/package.sh [deb] [BUILD_DIR]     # the Debian packages torin-log and torin-log-dev
#   scripts/package.sh windows [BUILD_DIR]   # the Windows DLLs, torin-host.exe, headers and docs as a zip
#
# Each kind is made by a script of its own beside this one; the packages'
# paths are printed on standard output.
set -euo pipefail
cd "$(dirname "$0")/.."

kind="${1:-deb}"
case "$kind" in
  deb) shift || true; exec scripts/package-deb.sh "$@" ;;
  windows) shift; exec scripts/package-windows.sh "$@" ;;
  -h | --help)
    echo "usage: scripts/package.sh [deb|windows] [BUILD_DIR]"
    ;;
  *) exec scripts/package-deb.sh "$@" ;;
esac
