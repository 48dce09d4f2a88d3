#!/bin/sh
# The pictures of the program's windows for the user guide: the window tests run offscreen with
# VELKOR_SHOTS=FOLDER (made afresh), each leaving its windows there as NAME.png and its output in
# TEST.log beside the folder. Whether they passed is the tests' business (ctest runs them); a picture
# they did not leave fails the guide's build.
# Usage: window-pictures.sh FOLDER TEST...
set -u
folder=$1
shift
# A sanitizer build makes the same pictures; the leak check is the tests' business, not the guide's.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"
rm -rf "$folder"
mkdir -p "$folder"
# The windows are pictured in a home folder of the guide's own, so that the file dialog shows the
# engineer's folders rather than the build's or the build user's.
# One fixed folder, so that the path the dialog shows is always the same; builds that run at the same time
# take it in turn (a folder another user holds falls back to a fresh one of a random name).
tmp=${TMPDIR:-/tmp}
home_root="$tmp/velkor-guide"
exec 9>>"$tmp/velkor-guide-$(id -u).lock"
flock 9 || true
if ! { rm -rf "$home_root" && mkdir "$home_root"; } 2>/dev/null; then
    home_root=$(mktemp -d "$tmp/velkor-guide.XXXXXX")
fi
home="$home_root/инженер"
for test in "$@"; do
    # Each walk starts in an empty project folder there.
    rm -rf "$home"
    mkdir -p "$home/Проект"
    HOME=$home VELKOR_GUIDE_PROJECT="$home/Проект" VELKOR_SHOTS=$folder QT_QPA_PLATFORM=offscreen "$test" \
        > "$folder.$(basename "$test").log" 2>&1
done
rm -rf "$home_root"
touch "$folder/stamp"
