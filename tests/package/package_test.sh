#!/usr/bin/env bash
# Builds the Debian package from the build tree and checks it as a user's machine would see it: its file
# list and control fields, lintian, the desktop entry and the AppStream metadata, then runs the unpacked
# velkor-cli in a scratch working directory.
# Usage: package_test.sh BUILD_DIR SOURCE_DIR VERSION
set -euo pipefail

build=$1
source=$2
version=$3

fail() {
    echo "package_test: $*" >&2
    exit 1
}

for tool in cpack dpkg-deb lintian desktop-file-validate appstreamcli gzip python3 xdg-mime update-mime-database update-desktop-database; do
    command -v "$tool" > /dev/null || fail "$tool is missing (scripts/install-deps installs it)"
done

# The component id of this build (a cache variable) names the desktop entry and the metadata.
app_id=$(sed -n 's/^VELKOR_APP_ID:STRING=//p' "$build/CMakeCache.txt")
[ -n "$app_id" ] || fail "no VELKOR_APP_ID in $build/CMakeCache.txt"
user_password=$(sed -n 's/^VELKOR_USER_PASSWORD:STRING=//p' "$build/CMakeCache.txt")
admin_password=$(sed -n 's/^VELKOR_ADMIN_PASSWORD:STRING=//p' "$build/CMakeCache.txt")

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# The package, built into the scratch folder so that the test never touches build/velkor_*.deb.
cpack -G DEB -B "$scratch/out" --config "$build/CPackConfig.cmake" > "$scratch/cpack.log" 2>&1 ||
    { cat "$scratch/cpack.log" >&2; fail "cpack failed"; }
debs=("$scratch"/out/velkor_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected one velkor_*.deb, got: ${debs[*]}"
deb=${debs[0]}
[ "$(basename "$deb")" = "velkor_${version}_$(dpkg --print-architecture).deb" ] ||
    fail "unexpected package name $(basename "$deb")"

# Control fields: the version of the project, dependencies found from the programs' libraries.
[ "$(dpkg-deb -f "$deb" Package)" = velkor ] || fail "wrong package name"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "version $(dpkg-deb -f "$deb" Version), expected $version"
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libc6 libstdc++6 libqt6widgets6 libssl3 libzip4 libpugixml1v5; do
    [[ $depends == *"$lib "* || $depends == *"$lib," || $depends == *"$lib" ]] ||
        fail "Depends lacks $lib: $depends"
done
for field in Maintainer Section Homepage Description; do
    [ -n "$(dpkg-deb -f "$deb" "$field")" ] || fail "control field $field is empty"
done

# The file list.
dpkg-deb -c "$deb" | awk '{print $NF}' > "$scratch/files"
expected=(
    ./usr/bin/velkor
    ./usr/bin/velkor-cli
    "./usr/share/applications/$app_id.desktop"
    "./usr/share/mime/packages/$app_id.xml"
    ./usr/share/icons/hicolor/scalable/apps/velkor.svg
    "./usr/share/metainfo/$app_id.metainfo.xml"
    ./usr/share/man/man1/velkor-cli.1.gz
    ./usr/share/man/man1/velkor.1.gz
    ./usr/share/doc/velkor/copyright
    ./usr/share/doc/velkor/changelog.gz
    ./usr/share/doc/velkor/README
)
if [ -f "$build/DOC/ГАЗ.docx" ]; then
    expected+=("./usr/share/velkor/DOC/ГАЗ.docx" ./usr/share/doc/velkor/guide.html)
fi
if [ -f "$source/samples/sample.vlk" ]; then
    expected+=(./usr/share/velkor/sample.vlk)
fi
if [ -f "$source/samples/branched.vlk" ]; then
    expected+=(./usr/share/velkor/branched.vlk)
fi
for path in "${expected[@]}"; do
    grep -qxF -- "$path" "$scratch/files" || fail "the package lacks $path"
done
if grep -v -e '^\./usr/' -e '^\./$' "$scratch/files"; then
    fail "the package installs outside /usr"
fi

# Lintian: no error, no warning, and none of its hardening tags (some of which are only informational).
lintian --info --display-info --fail-on error,warning "$deb" > "$scratch/lintian.log" 2>&1 ||
    { cat "$scratch/lintian.log" >&2; fail "lintian found errors or warnings"; }
# A sanitizer build (make asan) checks those calls itself instead of _FORTIFY_SOURCE: that tag only is
# expected there.
expected_hardening='^$'
if [ "$(sed -n 's/^VELKOR_SANITIZE:BOOL=//p' "$build/CMakeCache.txt")" = ON ]; then
    expected_hardening='hardening-no-fortify-functions'
fi
if grep -E '^[A-Z]: [^ ]+: hardening-' "$scratch/lintian.log" | grep -v -- "$expected_hardening" >&2; then
    fail "lintian names missing hardening"
fi

# The unpacked package: desktop entry, metadata, icon, manual pages.
root=$scratch/root
dpkg-deb -x "$deb" "$root"
desktop=$root/usr/share/applications/$app_id.desktop
desktop-file-validate "$desktop" || fail "desktop-file-validate refused the desktop entry"
grep -qx 'Exec=velkor --desktop %f' "$desktop" || fail "the menu entry does not start velkor --desktop with the file"
grep -qx 'MimeType=application/x-velkor-objects;' "$desktop" || fail "the desktop entry opens no object file"
grep -qx 'Icon=velkor' "$desktop" || fail "the desktop entry names another icon"
grep -q '^Name\[ru\]=.' "$desktop" && grep -q '^Comment\[ru\]=.' "$desktop" ||
    fail "the desktop entry lacks its Russian name or comment"
grep -q '^Categories=.*Engineering;' "$desktop" || fail "the desktop entry is not in Engineering"
# The window's X11 class (the application name) ties it to the entry; on Wayland the desktop file name.
grep -qx 'StartupWMClass=Velkor' "$desktop" || fail "the desktop entry names no window class"
appstreamcli validate --no-net "$root/usr/share/metainfo/$app_id.metainfo.xml" ||
    fail "appstreamcli refused the metadata"
grep -q "<id>$app_id</id>" "$root/usr/share/metainfo/$app_id.metainfo.xml" || fail "the metadata names another id"
grep -q "<release version=\"$version\"" "$root/usr/share/metainfo/$app_id.metainfo.xml" ||
    fail "the metadata names another release than $version"
python3 -c 'import sys, xml.etree.ElementTree as E; r = E.parse(sys.argv[1]).getroot(); sys.exit(r.tag != "{http://www.w3.org/2000/svg}svg")' \
    "$root/usr/share/icons/hicolor/scalable/apps/velkor.svg" || fail "the icon is no SVG"
for page in velkor-cli.1.gz velkor.1.gz; do
    gzip -t "$root/usr/share/man/man1/$page" || fail "$page is no gzip file"
done
zcat "$root/usr/share/man/man1/velkor-cli.1.gz" | grep -qxF -- '.B \-\-version' || fail "the manual page lacks --version"
# Where a package user looks for the login: velkor(1) and the README tell this build's factory passwords.
for password in "$user_password" "$admin_password"; do
    zcat "$root/usr/share/man/man1/velkor.1.gz" | grep -qxF ".B $password" || fail "velkor(1) lacks the factory password $password"
    grep -qF "$password" "$root/usr/share/doc/velkor/README" || fail "the README lacks the factory password $password"
done
grep -qF 'Изменить пароль' "$root/usr/share/doc/velkor/README" || fail "the README does not tell how to change a password"
if [ -f "$root/usr/share/doc/velkor/guide.html" ]; then
    grep -qF 'data:image/png;base64,' "$root/usr/share/doc/velkor/guide.html" || fail "the HTML guide has no pictures"
fi

# The object files' type as a desktop sees it once the package is in: a .vlk file is of the program's type,
# and the program's entry opens it.
share=$root/usr/share
update-mime-database "$share/mime" > /dev/null || fail "update-mime-database refused the package's type"
update-desktop-database "$share/applications" || fail "update-desktop-database refused the desktop entry"
mimes=$scratch/mime
mkdir -p "$mimes/config" "$mimes/data"
cp "$source/samples/sample.vlk" "$mimes/Склад.vlk"
mime_env=(env XDG_DATA_DIRS="$share" XDG_DATA_HOME="$mimes/data" XDG_CONFIG_HOME="$mimes/config"
          XDG_CONFIG_DIRS="$mimes/config" XDG_CURRENT_DESKTOP=X-Generic DE=generic)
type=$("${mime_env[@]}" xdg-mime query filetype "$mimes/Склад.vlk")
[ "$type" = application/x-velkor-objects ] || fail "xdg-mime names the type of a .vlk file $type"
handler=$("${mime_env[@]}" xdg-mime query default application/x-velkor-objects)
[ "$handler" = "$app_id.desktop" ] || fail "xdg-mime names the handler of object files \"$handler\""

# The unpacked velkor answers --help and --version without a display, and refuses what it does not know.
velkor=$root/usr/bin/velkor
mkdir "$scratch/empty"
(cd "$scratch/empty" && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$velkor" --help > "$scratch/help.txt") ||
    fail "velkor --help failed without a display"
grep -q 'velkor \[--desktop\]' "$scratch/help.txt" || fail "velkor --help printed no usage"
# Plain velkor without a display says so in Russian and exits 1.
status=0
(cd "$scratch/empty" && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$velkor" 2> "$scratch/nodisplay.txt") || status=$?
[ "$status" -eq 1 ] || fail "velkor without a display exited $status, expected 1"
grep -q 'нет графического экрана' "$scratch/nodisplay.txt" || fail "velkor without a display said: $(cat "$scratch/nodisplay.txt")"
[ "$(env -u DISPLAY "$velkor" --version)" = "velkor $version" ] || fail "velkor --version printed $("$velkor" --version)"
status=0
(cd "$scratch/empty" && env -u DISPLAY "$velkor" --no-such-option 2> /dev/null) || status=$?
[ "$status" -eq 2 ] || fail "velkor --no-such-option exited $status, expected 2"
[ -z "$(ls -A "$scratch/empty")" ] || fail "velkor --help or --version left files in the current folder"

# The unpacked velkor-cli runs in a scratch working directory and keeps its files there.
cli=$root/usr/bin/velkor-cli
work=$scratch/work
mkdir "$work"
cd "$work"
[ "$("$cli" --version)" = "velkor-cli $version" ] || fail "velkor-cli --version printed $("$cli" --version)"
"$cli" init || fail "velkor-cli init failed"
for book in GOTV.gaz Balon.gaz Rukav.gaz Fiting.gaz Diametr.gaz; do
    [ -s "$book" ] || fail "velkor-cli init did not create $book"
done
sample=$root/usr/share/velkor/sample.vlk
[ -f "$sample" ] || sample=$source/tests/data/objects/two-objects.vlk
LC_ALL=C "$cli" calc "$sample" 1 --text-report rep > calc.json || fail "velkor-cli calc failed"
python3 -c 'import json, sys; d = json.load(open(sys.argv[1])); sys.exit(d["object"] is None)' calc.json ||
    fail "velkor-cli calc printed no object"
grep -q "$(date +%d.%m.%Y)" rep.txt || fail "the text report lacks today's date as dd.mm.yyyy"
[ ! -e "$root/usr/bin/GOTV.gaz" ] || fail "velkor-cli wrote beside its executable"

# The unpacked program started as the desktop menu starts it, in a home folder of its own: it works in
# its data folder, with the user guide copied from the package, and leaves the home folder clean.
home=$scratch/home
mkdir "$home"
cd "$home"
HOME=$home XDG_DATA_HOME='' QT_QPA_PLATFORM=offscreen "$root/usr/bin/velkor" --desktop > "$scratch/gui.log" 2>&1 &
gui=$!
data=$home/.local/share/velkor
for _ in $(seq 200); do
    [ -s "$data/Diametr.gaz" ] && break
    sleep 0.1
done
kill "$gui" 2> /dev/null || true
wait "$gui" 2> /dev/null || true
[ -s "$data/Diametr.gaz" ] || { cat "$scratch/gui.log" >&2; fail "velkor --desktop made no reference books in $data"; }
if [ -f "$root/usr/share/velkor/DOC/ГАЗ.docx" ]; then
    cmp -s "$root/usr/share/velkor/DOC/ГАЗ.docx" "$data/DOC/ГАЗ.docx" || fail "the user guide was not copied into $data/DOC"
fi
loose=$(find "$home" -mindepth 1 -maxdepth 1 ! -name .local)
[ -z "$loose" ] || fail "velkor --desktop left files in the home folder: $loose"

echo "package_test: $(basename "$deb") passed"
