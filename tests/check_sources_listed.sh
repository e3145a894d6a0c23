#!/usr/bin/env bash
# Every source file of src/ is built: each *.cpp under src/ has its line in
# src/sources.cmake, and each line there names a file that exists. Fails,
# naming the file, otherwise.
set -euo pipefail
src="${1:-$(dirname "$0")/../src}"
list="$src/sources.cmake"

status=0
# shellcheck disable=SC2016 # the literal ${CMAKE_CURRENT_LIST_DIR}
listed="$(grep -o '\${CMAKE_CURRENT_LIST_DIR}/[^ )]*\.cpp' "$list" | sed 's|^[^/]*/||' | sort)"
present="$(cd "$src" && find . -name '*.cpp' | sed 's|^\./||' | sort)"
while IFS= read -r file; do
  echo "src/$file is not listed in src/sources.cmake"
  status=1
done < <(comm -13 <(echo "$listed") <(echo "$present") | sed '/^$/d')
while IFS= read -r file; do
  echo "src/sources.cmake lists src/$file, which does not exist"
  status=1
done < <(comm -23 <(echo "$listed") <(echo "$present") | sed '/^$/d')
exit "$status"
