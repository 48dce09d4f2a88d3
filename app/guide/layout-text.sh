#!/bin/sh
# The text of the guide as LibreOffice lays it out, its pages separated by form feeds:
#   layout-text.sh LIBREOFFICE PDFTOTEXT GUIDE.docx DIR   writes DIR/guide.txt
# LibreOffice runs with a profile of its own in DIR, so that it neither needs nor touches the user's.
set -e
office=$1; pdftotext=$2; docx=$3; dir=$4
rm -rf "$dir"; mkdir -p "$dir"
cp "$docx" "$dir/guide.docx"
HOME="$dir" "$office" --headless "-env:UserInstallation=file://$dir/profile" --convert-to pdf --outdir "$dir" \
    "$dir/guide.docx" > "$dir/convert.log" 2>&1
"$pdftotext" "$dir/guide.pdf" "$dir/guide.txt"
