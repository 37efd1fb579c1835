#!/usr/bin/env bash
# Every option --help prints is in the manual page, and the page is well-formed roff.
set -euo pipefail
build=$1
page="$build/slime.6"
[ -s "$page" ] || { echo "no manual page at $page"; exit 1; }
options=$("$build/app/slime" --help | grep -oE '(^|[ ,])--[a-z][a-z0-9-]*' | sed 's/^[ ,]//' | sort -u)
[ -n "$options" ] || { echo "--help listed no options"; exit 1; }
missing=0
for o in $options; do
  grep -qF "\\fB${o//-/\\-}\\fR" "$page" || { echo "not in the manual page: $o"; missing=1; }
done
[ $missing -eq 0 ]
for section in NAME SYNOPSIS DESCRIPTION OPTIONS FILES ENVIRONMENT "EXIT STATUS"; do
  grep -q "^\.SH $section\$" "$page" || { echo "no section $section"; exit 1; }
done
warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null || true)
[ -z "$warnings" ] || { echo "$warnings"; exit 1; }
echo "manual page lists $(wc -w <<<"$options") options"
