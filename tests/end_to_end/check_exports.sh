#!/usr/bin/env bash
# The plug-in must export GetLogServiceInfo and no other function.
set -euo pipefail
library="$1"
functions=$(nm -D --defined-only "$library" | awk '$2 ~ /^[TtWwi]$/ {print $3}')
if [ "$functions" != "GetLogServiceInfo" ]; then
  echo "exported functions of $library:" >&2
  echo "$functions" >&2
  exit 1
fi
echo "only GetLogServiceInfo is exported"
