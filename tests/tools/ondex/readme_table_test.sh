#!/usr/bin/env bash
# The README's table of tracer types is what `ondex list --markdown` prints
# from the capability records (scripts/update-readme-table.sh rewrites it).
#   readme_table_test.sh ONDEX README
set -euo pipefail
expected=$("$1" list --markdown)
actual=$(sed -n '/<!-- tracer-types:begin -->/,/<!-- tracer-types:end -->/p' "$2" | sed '1d;$d')
if [ "$expected" != "$actual" ]; then
  diff <(echo "$actual") <(echo "$expected") || true
  echo "README.md's table of tracer types differs from ondex list --markdown: run scripts/update-readme-table.sh"
  exit 1
fi
echo "ok"
