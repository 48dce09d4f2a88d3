#!/usr/bin/env bash
# Runs every recipe of the README (its ```sh blocks) as written, from a copy of the top of a clone after
# `make build`: a folder that holds only `build` (a link to the build tree). Each recipe must succeed and
# leave that folder as it was, so the real source tree stays clean too.
set -euo pipefail

source_dir=$1
build_dir=$2

recipes=$(mktemp -d)
trap 'rm -rf "$recipes" "$top"' EXIT
top=$(mktemp -d)
ln -s "$build_dir" "$top/build"

awk -v out="$recipes" '
    /^```sh$/ { n++; file = sprintf("%s/%02d.sh", out, n); inside = 1; next }
    /^```$/ && inside { inside = 0; close(file); next }
    inside { print > file }
' "$source_dir/README.md"

count=$(find "$recipes" -name '*.sh' | wc -l)
if [ "$count" -eq 0 ]; then
    echo "README.md has no recipe (no \`\`\`sh block)" >&2
    exit 1
fi

failed=0
for recipe in "$recipes"/*.sh; do
    echo "== recipe $(basename "$recipe" .sh):"
    cat "$recipe"
    if ! (cd "$top" && bash -euo pipefail "$recipe"); then
        echo "the recipe failed" >&2
        failed=1
    fi
    left=$(cd "$top" && ls -A | grep -vx build || true)
    if [ -n "$left" ]; then
        echo "the recipe left files at the top of the clone: $left" >&2
        failed=1
        (cd "$top" && ls -A | grep -vx build | xargs -r rm -rf)
    fi
done
exit $failed
