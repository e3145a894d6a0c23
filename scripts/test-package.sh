#!/usr/bin/env bash
# CI: builds the Debian packages (scripts/package.sh), checks them with
# lintian, installs them with dpkg -i, runs the installed torin-host (its
# built-in example) and torin-log with an empty environment, builds a host
# project against the installed torin-log-dev, and removes both packages.
# Needs root, or sudo, for dpkg.
set -euo pipefail
cd "$(dirname "$0")/.."
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

built="$(scripts/package.sh)"
mapfile -t debs <<<"$built"
[ ${#debs[@]} -eq 2 ] || { echo "expected two packages, got: ${debs[*]}" >&2; exit 1; }

# lintian: no error or warning but those the packages override
# (cmake/debian/*.lintian-overrides). Until the tools have manual pages,
# their absence is named here.
suppressed=()
if ! for deb in "${debs[@]}"; do dpkg-deb -c "$deb"; done | grep -q '/usr/share/man/'; then
  suppressed=(--suppress-tags no-manual-page)
fi
lintian --fail-on error,warning "${suppressed[@]}" "${debs[@]}"
echo "lintian: clean"

work="$(mktemp -d)"
example_dir=""
remove() {
  "${sudo_cmd[@]}" dpkg --purge torin-log-dev torin-log >/dev/null 2>&1 || true
  rm -rf "$work" ${example_dir:+"$example_dir"}
}
trap remove EXIT
"${sudo_cmd[@]}" dpkg -i "${debs[@]}"

output="$(cd "$work" && env -i /usr/bin/torin-host 2>&1)" || { echo "$output" >&2; exit 1; }
example_dir="$(sed -n 's/^working directory: //p' <<<"$output")"
grep '^plug-in: ' <<<"$output"
grep -qx 'configure "pub": 1' <<<"$output" || { echo "$output" >&2; exit 1; }
echo "torin-host: the example ran"

help="$(env -i /usr/bin/torin-log --help)"
if grep -q -- '--version' <<<"$help"; then
  echo "torin-log --version: $(env -i /usr/bin/torin-log --version)"
else
  echo "torin-log --help: $(head -n 1 <<<"$help")"
fi

# A host project finds the installed package with no prefix given.
cmake -S tests/end_to_end/install_consumer -B "$work/build" >/dev/null
cmake --build "$work/build" >/dev/null
(cd "$work" && env -i "$work/build/consumer")

"${sudo_cmd[@]}" dpkg --purge torin-log-dev torin-log
if [ -e /usr/bin/torin-host ] || [ -d /usr/share/torin_log ]; then
  echo "files left after dpkg --purge" >&2
  exit 1
fi
echo "removed"
