#!/usr/bin/env bash
# `lumetra render` at three zoom positions: every outline pixel lies inside
# its box, for a public sample and for a circle whose polar origin lies 3 mm
# right of and 2 mm above its centre. render_box_test.sh LUMETRA CHECKER SAMPLE
set -uo pipefail
lumetra="$1" check="$2" sample="$3"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR="$work/runtime"
fail() { echo "FAIL: $*" >&2; exit 1; }

# off_centre_oma RADIUS DX DY: an ASCII OMA file of both eyes, 360 radii.
off_centre_oma() {
  awk -v R="$1" -v dx="$2" -v dy="$3" 'BEGIN {
    printf "JOB=1\r\nDBL=18.00\r\n"
    split("R L", sides, " ")
    for (s = 1; s <= 2; s++) {
      printf "TRCFMT=1;360;E;%s;F\r\n", sides[s]
      line = ""
      for (i = 0; i < 360; i++) {
        a = i * 3.14159265358979 / 180
        along = dx * cos(a) + dy * sin(a)
        r = along + sqrt(along * along - (dx * dx + dy * dy - R * R))
        line = line (line == "" ? "" : ";") sprintf("%d", r * 100 + 0.5)
        if (i % 10 == 9) { printf "R=%s\r\n", line; line = "" }
      }
    }
  }'
}
off_centre_oma 22 -3 -2 >"$work/off.oma"

for file in "$sample" "$work/off.oma"; do
  for zoom in 12 46 108; do
    png="$work/$(basename "$file" .oma)-$zoom.png"
    "$lumetra" render "$file" --zoom "$zoom" --size 1400x700 --png "$png" || fail "render $file at $zoom"
    "$check" "$png" || fail "$file at zoom $zoom"
  done
done
echo "ok"
