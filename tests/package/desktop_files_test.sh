#!/usr/bin/env bash
# The desktop entry, the AppStream metainfo and the MIME type validate; both
# man pages render and document what they must.
#   desktop_files_test.sh BUILD_DIR SOURCE_DIR ONDEX LUMETRA
set -euo pipefail
build=$1
source=$2
declare -A program=([ondex]=$3 [lumetra]=$4)
desktop-file-validate "$source/packaging/lumetra.desktop"
appstreamcli validate --no-net "$build/packaging/example.brelo.lumetra.metainfo.xml"
xmllint_ok=$(python3 -c 'import sys, xml.dom.minidom; xml.dom.minidom.parse(sys.argv[1]); print("ok")' \
  "$source/packaging/lumetra-oma.xml")
[ "$xmllint_ok" = ok ]
grep -q '^MimeType=application/x-oma-shape;$' "$source/packaging/lumetra.desktop"
grep -q '<glob pattern="\*.oma"/>' "$source/packaging/lumetra-oma.xml"
for icon in 16 24 32 48 64 128 256; do
  file="$build/packaging/icons/${icon}x${icon}/lumetra.png"
  [ "$(head -c 8 "$file" | od -An -tx1 | tr -d ' \n')" = "89504e470d0a1a0a" ] || { echo "no PNG $file"; exit 1; }
done
for page in ondex lumetra; do
  text=$(MANWIDTH=100 man -l "$build/packaging/man/$page.1.gz" 2>&1)
  for section in NAME SYNOPSIS DESCRIPTION "EXIT STATUS" FILES ENVIRONMENT; do
    grep -q "^$section" <<<"$text" || { echo "$page(1): no section $section"; exit 1; }
  done
  grep -q "dialout" <<<"$text" || { echo "$page(1) does not mention the dialout group"; exit 1; }
  # Every subcommand and option the program's help shows is in its page.
  help=$("${program[$page]}" --help)
  subcommands=$(awk '/^Subcommands:/ { on = 1; next } on && /^  [a-z]/ { print $1 } on && /^$/ { on = 0 }' <<<"$help")
  for sub in $subcommands; do
    grep -qw -- "$sub" <<<"$text" || { echo "$page(1) does not document the command $sub"; exit 1; }
    help+=$'\n'$("${program[$page]}" "$sub" --help)
  done
  for option in $(grep -oE -- "--[a-z][a-z-]+" <<<"$help" | sort -u); do
    [ "$option" = "--help" ] && continue
    grep -q -- "$option" <<<"$text" || { echo "$page(1) does not document $option"; exit 1; }
  done
done
echo "ok"
