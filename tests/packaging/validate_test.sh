#!/usr/bin/env bash
# The desktop entry and the AppStream metainfo pass their validators. AppStream 0.16 asks for web
# addresses for screenshots; ours are relative to the installed metainfo (the project has no web
# site), so that one complaint, and only it, is accepted.
set -euo pipefail
dir=$1
desktop-file-validate "$dir/org.slimetoy.Slime.desktop"
report=$(appstreamcli validate --no-net "$dir/org.slimetoy.Slime.metainfo.xml" 2>&1 || true)
problems=$(grep -E '^(E|W): ' <<<"$report" | grep -v 'web-url-expected screenshots/' || true)
if [ -n "$problems" ]; then
  echo "$report"; exit 1
fi
grep -q 'web-url-expected\|Validation was successful' <<<"$report" || { echo "$report"; exit 1; }
echo "desktop entry and metainfo valid"
