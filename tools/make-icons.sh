#!/usr/bin/env bash
# Regenerates icons/icon.png (320 x 320) and icons/icon.ico (nine sizes) from icons/icon.svg.
# The build uses the committed results; run this only after changing the drawing.
# Needs rsvg-convert (librsvg2-bin) and optipng.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
icons="$here/icons"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Renders the drawing at one size as 8-bit RGBA, not interlaced, and shrinks it losslessly
# without reducing the colour type, so every image stays 32 bits per pixel.
render() {
    rsvg-convert --width "$1" --height "$1" --keep-aspect-ratio "$icons/icon.svg" -o "$2"
    optipng -quiet -o7 -nx -i0 -strip all "$2"
}

render 320 "$work/icon.png"
cp "$work/icon.png" "$icons/icon.png"

# The icon file: header, one directory entry per image, then the PNG-compressed images
# in the same order. All integers are little-endian.
sizes=(16 24 32 48 64 72 96 128 256)
byte() { printf "$(printf '\\%03o' "$1")"; }
le16() { byte $(($1 & 255)); byte $((($1 >> 8) & 255)); }
le32() { le16 $(($1 & 65535)); le16 $((($1 >> 16) & 65535)); }

for s in "${sizes[@]}"; do render "$s" "$work/$s.png"; done
{
    le16 0; le16 1; le16 ${#sizes[@]}
    offset=$((6 + 16 * ${#sizes[@]}))
    for s in "${sizes[@]}"; do
        bytes=$(stat -c %s "$work/$s.png")
        side=$((s == 256 ? 0 : s))  # 0 stands for 256 in the one-byte size fields
        byte "$side"; byte "$side"
        byte 0; byte 0          # no palette, reserved
        le16 1; le16 32         # colour planes, bits per pixel
        le32 "$bytes"; le32 "$offset"
        offset=$((offset + bytes))
    done
    for s in "${sizes[@]}"; do cat "$work/$s.png"; done
} >"$work/icon.ico"
cp "$work/icon.ico" "$icons/icon.ico"
echo "wrote $icons/icon.png and $icons/icon.ico"
