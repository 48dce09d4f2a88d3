#!/bin/sh
# The worked example's figures for the user guide: velkor-cli calc on the bundled sample, in FOLDER (made
# afresh), its JSON in calc.json, its text report sample.txt and its network drawn as sample-network.png.
# The day's date in digits, as under the C locale.
# Usage: sample-figures.sh VELKOR_CLI SAMPLE.vlk FOLDER
set -eu
cli=$1
sample=$2
folder=$3
rm -rf "$folder"
mkdir -p "$folder"
cp "$sample" "$folder/sample.vlk"
cd "$folder"
# A sanitizer build makes the same figures; the leak check is the tests' business, not the guide's.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"
LC_ALL=C "$cli" calc sample.vlk 1 --text-report sample --schematic sample-network.png > calc.json
