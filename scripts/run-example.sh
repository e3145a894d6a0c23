#!/usr/bin/env bash
# Sets everything up, builds the plug-in, the example host and torin-log, and
# runs the host's built-in example. Arguments go to torin-host (try --help).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh build
# A first configuration leaves the tests out, so the example needs no
# GoogleTest; an existing build directory keeps its own choice.
if [ -f build/default/CMakeCache.txt ]; then
  cmake --preset default >/dev/null
else
  cmake --preset default -DTORIN_BUILD_TESTS=OFF >/dev/null
fi
# torin-host depends on the plug-in and copies it beside itself.
cmake --build --preset default -j "$(nproc)" --target torin-host torin-log
host="$PWD/build/default/tools/torin-host/torin-host"
tool="$PWD/build/default/tools/torin-log/torin-log"

output="$(mktemp)"
trap 'rm -f "$output"' EXIT
status=0
"$host" "$@" | tee "$output" || status=$?
# The built-in example names the directory it kept: the commands to try there.
directory="$(sed -n 's/^The files stay in \(.*\)\. To run your own script there:$/\1/p' "$output")"
if [ -n "$directory" ]; then
  cat <<TRY
To read them with torin-log:
  cd $directory
  $tool count log    # the system error records: 2
  $tool events --level Error --level Warning log | less
  $tool stats log
TRY
fi
exit "$status"
