#!/usr/bin/env bash
# CI: builds the Debian packages (scripts/package.sh), checks them with
# lintian, installs them with dpkg -i, runs the installed torin-host (its
# built-in example) and torin-log with an empty environment, builds a host
# project and the plug-in alone against the installed torin-log-dev, and
# removes both packages.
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
remove() {
  "${sudo_cmd[@]}" dpkg --purge torin-log-dev torin-log >/dev/null 2>&1 || true
  if [ -f "$work/examples" ]; then xargs -d '\n' rm -rf <"$work/examples"; fi
  rm -rf "$work"
}
trap remove EXIT
"${sudo_cmd[@]}" dpkg -i "${debs[@]}"

# The installed torin-host's example, with no environment; prints the plug-in
# it loaded. Arguments go to torin-host; the example's directories are listed
# in $work/examples for the clean-up.
run_example() {
  local output
  output="$(cd "$work" && env -i /usr/bin/torin-host "$@" 2>&1)" || { echo "$output" >&2; return 1; }
  sed -n 's/^working directory: //p' <<<"$output" >>"$work/examples"
  grep -qx 'configure "pub": 1' <<<"$output" || { echo "$output" >&2; return 1; }
  sed -n 's/^plug-in: //p' <<<"$output"
}
plugin="$(run_example)"
libdir="/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)"
[ "$plugin" = "/usr/bin/..${libdir#/usr}/torin_log/libtorin_log.so" ] ||
  { echo "torin-host loaded $plugin" >&2; exit 1; }
echo "torin-host: the example ran with $plugin"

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

# A packager's build: the plug-in alone, against the framework's installed
# package (torin-log-dev's torin_framework), without stand-ins, tools or
# tests; the installed torin-host runs its example with it.
cmake -S . -B "$work/plugin" -DBUILD_TESTING=OFF -DTORIN_BUILD_TOOLS=OFF \
  -DTORIN_BUILD_STAND_INS=OFF >/dev/null
cmake --build "$work/plugin" -j "$(nproc)" --target torin_log >/dev/null
plugin="$(run_example --plugin "$work/plugin/libtorin_log.so")"
[ "$plugin" = "$work/plugin/libtorin_log.so" ] || { echo "torin-host loaded $plugin" >&2; exit 1; }
echo "torin-host: the example ran with the plug-in built against the installed framework"

"${sudo_cmd[@]}" dpkg --purge torin-log-dev torin-log
if [ -e /usr/bin/torin-host ] || [ -d /usr/share/torin_log ]; then
  echo "files left after dpkg --purge" >&2
  exit 1
fi
echo "removed"
