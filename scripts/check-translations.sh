#!/usr/bin/env bash
# Fails when a translation lacks an entry: texts of the code that the .ts
# file does not hold yet, or entries still marked unfinished.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
lupdate="${LUPDATE:-/usr/lib/qt6/bin/lupdate}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
status=0
for ts in "$root"/client/translations/lumetra_*.ts; do
  copy="$work/$(basename "$ts")"
  cp "$ts" "$copy"
  "$lupdate" -silent -no-obsolete -locations none -source-language en -tr-function-alias QT_TRANSLATE_NOOP+=LUMETRA_REASON \
    -I "$root/client" "$root/client/ui" "$root/client/core" "$root/client/shape" "$root/client/sources" "$root/client/convert" \
    "$root/client/app" "$root/client/webshop" -ts "$copy"
  open=$(grep -c 'type="unfinished"' "$copy" || true)
  if [ "$open" -ne 0 ]; then
    echo "$(basename "$ts"): $open texts without a translation:" >&2
    grep -B3 'type="unfinished"' "$copy" | grep '<source>' | sed 's/^ */  /' >&2
    status=1
  fi
done
[ "$status" -eq 0 ] && echo "ok"
exit "$status"
