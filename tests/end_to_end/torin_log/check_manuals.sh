#!/usr/bin/env bash
# Every option that torin-log and torin-host print in their --help is in
# their man pages, and every torin-log option in its bash completion: the
# pages and the completion stay with the programs.
#   check_manuals.sh TORIN_LOG TORIN_HOST SOURCE_DIR
set -euo pipefail
tool="$1"
host="$2"
source_dir="$3"
failed=0

# The long options of a --help text.
options_of() {
  grep -o -- '--[a-z][a-z-]*' | sort -u
}

check() {
  local what="$1" file="$2" option="$3" written="$4"
  if ! grep -q -F -- "$written" "$file"; then
    echo "$what: $option is not in $file"
    failed=1
  fi
}

for command in count show events follow stats; do
  for option in $("$tool" "$command" --help | options_of); do
    check "torin-log $command" "$source_dir/tools/torin-log/torin-log.1" "$option" "${option//-/\\-}"
    check "torin-log $command" "$source_dir/tools/torin-log/torin-log.bash" "$option" "$option"
  done
done
for option in $("$tool" --help | options_of); do
  check "torin-log" "$source_dir/tools/torin-log/torin-log.1" "$option" "${option//-/\\-}"
done
for option in $("$host" --help | sed -n '/^Options:/,/^$/p' | options_of); do
  check "torin-host" "$source_dir/tools/torin-host/torin-host.1" "$option" "${option//-/\\-}"
done
exit "$failed"
