#!/bin/sh
# The worked examples' figures for the user guide: velkor-cli calc on the bundled samples, in FOLDER (made
# afresh). The first example: its JSON in calc.json, its text report sample.txt and its network drawn as
# sample-network.png. The branched example: object 1 as first built (its calculation fails) in
# branched-1.json, object 2 with its change in branched-2.json, drawn as branched-network.png.
# The day's date in digits, as under the C locale.
# Usage: sample-figures.sh VELKOR_CLI SAMPLE.vlk BRANCHED.vlk FOLDER
set -eu
cli=$1
sample=$2
branched=$3
folder=$4
rm -rf "$folder"
mkdir -p "$folder"
cp "$sample" "$folder/sample.vlk"
cp "$branched" "$folder/branched.vlk"
cd "$folder"
# A sanitizer build makes the same figures; the leak check is the tests' business, not the guide's.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"
LC_ALL=C "$cli" calc sample.vlk 1 --text-report sample --schematic sample-network.png > calc.json
# The first calculation of the branched example fails (status 3), as the guide tells.
status=0
LC_ALL=C "$cli" calc branched.vlk 1 > branched-1.json 2>/dev/null || status=$?
if [ "$status" -ne 3 ]; then
    echo "sample-figures.sh: the branched example's first calculation ended with status $status, not 3" >&2
    exit 1
fi
LC_ALL=C "$cli" calc branched.vlk 2 --schematic branched-network.png > branched-2.json
