#!/usr/bin/env bash
# Makes a package of the project for one platform:
#
#   scripts/package.sh windows [BUILD_DIR]   # the Windows DLLs, torin-host.exe, headers and docs as a zip
#
# Each kind is made by a script of its own beside this one; the package's
# path is printed on standard output.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
  echo "usage: scripts/package.sh windows [BUILD_DIR]" >&2
  exit 2
}

[ $# -ge 1 ] || usage
kind="$1"
shift
case "$kind" in
  windows) exec scripts/package-windows.sh "$@" ;;
  *) usage ;;
esac
