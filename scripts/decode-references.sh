#!/usr/bin/env bash
# Decodes the image test files of the dependency source packages on the host
# (PNG and JPEG with the system's libpng and libjpeg under the library's
# settings, BMP and ICO with ImageMagick) and writes the reference pixels,
# truncated copies and a manifest that the decoder tests under Wine compare
# against. The source files are read in place and never copied into the tree.
#
#   decode-references.sh <dependency-source-dir> <output-dir> <decode_reference.c>
#
# Manifest lines, tab-separated: kind, ok|rejected, width, height, input file,
# reference pixels (blue, green, red, alpha bytes; relative paths are relative
# to the manifest).
set -euo pipefail

sources=$1 out=$2 reference_source=$3
png_dir=$(ls -d "$sources"/libpng1.6-*/contrib 2>/dev/null | head -n 1 || true)
jpeg_dir=$(ls -d "$sources"/libjpeg-turbo-*/testimages 2>/dev/null | head -n 1 || true)
if [ ! -d "$png_dir/pngsuite" ] || [ ! -d "$jpeg_dir" ]; then
  echo "decode-references: no libpng or libjpeg-turbo source package under $sources" >&2
  exit 1
fi
for tool in "${CC_FOR_HOST:-cc}" convert identify; do
  command -v "$tool" >/dev/null || { echo "decode-references: $tool is missing" >&2; exit 1; }
done

work=$out.partial
rm -rf "$work"
mkdir -p "$work/pixels" "$work/truncated"
"${CC_FOR_HOST:-cc}" -O2 -o "$work/decode_reference" "$reference_source" -lpng -ljpeg -lz -lm

manifest=$work/manifest.txt
: >"$manifest"
count=0
add() {
  local kind=$1 file=$2 status width height
  count=$((count + 1))
  local pixels=pixels/$count.bgra
  case $kind in
    png | jpeg)
      read -r status width height < <("$work/decode_reference" "$file" "$work/$pixels")
      ;;
    bmp | ico)
      read -r width height < <(identify -format '%w %h\n' "$file" | head -n 1)
      convert "$file" -depth 8 "bgra:$work/$pixels"
      status=ok
      ;;
  esac
  printf '%s\t%s\t%s\t%s\t%s\t%s\n' "$kind" "$status" "$width" "$height" "$file" "$pixels" >>"$manifest"
}

# Cut short: half of the file, and all but its last byte.
add_truncated() {
  local kind=$1 file=$2 length name cut
  length=$(stat -c %s "$file")
  name=$(basename "$file")
  for cut in $((length / 2)) $((length - 1)); do
    head -c "$cut" "$file" >"$work/truncated/$cut-$name"
    add "$kind" "truncated/$cut-$name"
  done
}

for f in "$png_dir"/pngsuite/*.png "$png_dir"/pngsuite/interlaced/*.png "$png_dir"/testpngs/*.png \
  "$png_dir"/testpngs/crashers/*.png; do
  add png "$f"
done
for f in "$jpeg_dir"/*.jpg; do add jpeg "$f"; done
for f in "$jpeg_dir"/*.bmp; do add bmp "$f"; done
add ico "$png_dir/visupng/VisualPng.ico"
for f in "$png_dir"/pngsuite/basn*.png "$png_dir"/pngsuite/ibasn*.png "$jpeg_dir"/testorig.jpg \
  "$jpeg_dir"/testimgint.jpg "$jpeg_dir"/testimgari.jpg; do
  case $f in *.png) add_truncated png "$f" ;; *) add_truncated jpeg "$f" ;; esac
done
rm -f "$work/decode_reference"

rm -rf "$out"
mv "$work" "$out"
