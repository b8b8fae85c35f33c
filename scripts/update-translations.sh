#!/usr/bin/env bash
# Refreshes the translation sources from the client's code: new texts come in
# as unfinished entries (translate them with Qt Linguist), removed ones go.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
lupdate="${LUPDATE:-/usr/lib/qt6/bin/lupdate}"
for ts in "$root"/client/translations/lumetra_*.ts; do
  "$lupdate" -silent -no-obsolete -locations none -source-language en -tr-function-alias QT_TRANSLATE_NOOP+=LUMETRA_REASON \
    -I "$root/client" "$root/client/ui" "$root/client/core" "$root/client/shape" "$root/client/sources" "$root/client/convert" \
    "$root/client/app" "$root/client/webshop" -ts "$ts"
done
