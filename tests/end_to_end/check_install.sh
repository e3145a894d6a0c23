#!/usr/bin/env bash
# Installs the build into a fresh prefix, moves the installed tree elsewhere,
# and runs what it holds there with an empty environment (no library path):
# the example host's built-in example, torin-log, and a host project built
# with find_package(torin_log) that loads the installed plug-in. Every run
# path of the installed programs and libraries is relative to their place.
#
#   check_install.sh BUILD_DIR CONSUMER_SOURCE_DIR [CXX_FLAGS] [LINKER_FLAGS]
set -euo pipefail
build_dir="$1"
source_dir="$2"
cxx_flags="${3:-}"
linker_flags="${4:-}"
work="$(mktemp -d)"
example_dir=""
trap 'rm -rf "$work" ${example_dir:+"$example_dir"}' EXIT
fail() {
  echo "check_install: $*" >&2
  exit 1
}

cmake --install "$build_dir" --prefix "$work/staged" >/dev/null
mv "$work/staged" "$work/prefix"
prefix="$work/prefix"

# Run paths: $ORIGIN-relative only, never a path of the build.
while IFS= read -r file; do
  [ "$(head -c 4 "$file" | od -An -c | tr -d ' ')" = '177ELF' ] || continue
  run_paths="$(readelf -d "$file" | sed -n 's/.*(R[UN]*PATH).*\[\(.*\)\]/\1/p' | tr ':' ' ')"
  for entry in $run_paths; do
    # shellcheck disable=SC2016 # the literal $ORIGIN
    case "$entry" in
      '$ORIGIN' | '$ORIGIN/'*) ;;
      *) fail "${file#"$prefix"/} has the run path $entry" ;;
    esac
  done
done < <(find "$prefix" -type f)

plugin="$(find "$prefix" -path '*/torin_log/libtorin_log.so' -type f)"
[ -n "$plugin" ] || fail "no plug-in in a torin_log directory under $prefix"

# The example host finds the installed plug-in by itself.
mkdir "$work/run"
output="$(cd "$work/run" && env -i "$prefix/bin/torin-host" 2>&1)" || fail "torin-host: $output"
example_dir="$(sed -n 's/^working directory: //p' <<<"$output")"
grep -qxF "plug-in: $prefix/bin/../${plugin#"$prefix"/}" <<<"$output" ||
  fail "torin-host loaded another plug-in: $(grep '^plug-in' <<<"$output")"
grep -q '^configure "pub": 1$' <<<"$output" || fail "the example did not start: $output"
echo "torin-host: the example ran with $plugin"

help="$(env -i "$prefix/bin/torin-log" --help 2>&1)" || fail "torin-log --help: $help"
if grep -q -- '--version' <<<"$help"; then
  version="$(env -i "$prefix/bin/torin-log" --version 2>&1)" || fail "torin-log --version: $version"
  echo "torin-log --version: $version"
else
  echo "torin-log --help: $(head -n 1 <<<"$help")"
fi

# A host project against the installed package; the plug-in finds the
# libraries it needs (torin_os) through its own run path.
cmake -S "$source_dir" -B "$work/build" -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_CXX_FLAGS="$cxx_flags" -DCMAKE_EXE_LINKER_FLAGS="$linker_flags" >/dev/null
cmake --build "$work/build" >/dev/null
output="$(cd "$work/run" && env -i "$work/build/consumer" 2>&1)" || fail "consumer: $output"
echo "consumer: $output"
[ "$output" = "com.corvane.torin.log 20090303" ] || fail "the consumer's answer"
output="$(cd "$work/run" && env -i "$work/build/os_consumer" 2>&1)" || fail "os_consumer: $output"
[ "$output" = "torin_os" ] || fail "os_consumer: $output"
echo "os_consumer: $output"
