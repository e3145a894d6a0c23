#!/usr/bin/env bash
# Includes in src/ run one way: platform <- files <- format <- records and
# query <- config and manager <- plugin. Fails, naming the line, when a file of src/ includes a
# header of a folder above its own.
set -euo pipefail
src="${1:-$(dirname "$0")/../src}"

level() {
    case "$1" in
        platform) echo 0 ;;
        files) echo 1 ;;
        format) echo 2 ;;
        records | query) echo 3 ;;
        config | manager) echo 4 ;;
        plugin) echo 5 ;;
        *) echo -1 ;;
    esac
}

status=0
while IFS= read -r -d '' file; do
    relative="${file#"$src"/}"
    own="${relative%%/*}"
    own_level="$(level "$own")"
    while IFS= read -r line; do
        number="${line%%:*}"
        target="$(sed -E 's/^[0-9]+:[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]*)".*/\1/' <<<"$line")"
        folder="${target%%/*}"
        [[ "$folder" == "$target" ]] && continue
        target_level="$(level "$folder")"
        if ((target_level > own_level)); then
            echo "src/$relative:$number: includes \"$target\", a folder above $own/" >&2
            status=1
        fi
    done < <(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file" || true)
done < <(find "$src" -type f \( -name '*.h' -o -name '*.cpp' \) -print0)
exit "$status"
