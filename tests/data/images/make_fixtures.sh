#!/usr/bin/env bash
# Writes the PNG fixtures of the image reader's tests with ImageMagick, and next
# to each the pixels ImageMagick reads back from it (its txt: enumeration), so
# the reader is checked against files and values that our code did not make.
# Run by hand from this folder; the outputs are committed.
set -euo pipefail
cd "$(dirname "$0")"
W=13
H=11
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Sources: a colour plasma, a grey ramp for alpha, their composite.
convert -size ${W}x${H} -seed 7 plasma:fractal -depth 16 "$tmp/colour.png"
convert -size ${W}x${H} gradient:white-black -depth 16 "$tmp/ramp.png"
convert "$tmp/colour.png" "$tmp/ramp.png" -alpha off -compose copy_opacity -composite -depth 16 "$tmp/colour_alpha.png"

common=(-strip -define png:exclude-chunk=date,time,gAMA,cHRM,bKGD,sRGB,pHYs)

# The pixels as ImageMagick reads them back, at the file's own depth (8 or 16).
enumerate() {
    local name=$1 depth=$2
    convert "$name.png" -depth "$depth" txt:"$name.txt"
}

# make NAME SOURCE COLOUR-TYPE BIT-DEPTH [more convert options]
make() {
    local name=$1 src=$2 type=$3 depth=$4
    shift 4
    convert "$src" "${common[@]}" "$@" -define png:color-type="$type" -define png:bit-depth="$depth" "$name.png"
    enumerate "$name" "$([ "$depth" = 16 ] && echo 16 || echo 8)"
}

# A region of one colour made fully transparent: ImageMagick writes a tRNS chunk.
hole=(-fill magenta -draw "rectangle 2,2 5,4" -transparent magenta)

make rgb8 "$tmp/colour.png" 2 8
make rgb16 "$tmp/colour.png" 2 16
make rgba8 "$tmp/colour_alpha.png" 6 8
make rgba16 "$tmp/colour_alpha.png" 6 16
make grey1 "$tmp/colour.png" 0 1 -colorspace gray
make grey2 "$tmp/colour.png" 0 2 -colorspace gray
make grey4 "$tmp/colour.png" 0 4 -colorspace gray
make grey8 "$tmp/colour.png" 0 8 -colorspace gray
make grey16 "$tmp/colour.png" 0 16 -colorspace gray
make greyalpha8 "$tmp/colour_alpha.png" 4 8 -colorspace gray
make greyalpha16 "$tmp/colour_alpha.png" 4 16 -colorspace gray
make palette8 "$tmp/colour.png" 3 8 -colors 40
make palette4 "$tmp/colour.png" 3 4 -colors 12
make palette2 "$tmp/colour.png" 3 2 -colors 4
# Transparency through a tRNS chunk rather than an alpha channel.
make rgb8_trns "$tmp/colour.png" 2 8 -depth 8 "${hole[@]}"
make grey8_trns "$tmp/colour.png" 0 8 -colorspace gray -depth 8 -fill white -draw "rectangle 2,2 5,4" -transparent white
convert "$tmp/colour.png" "${common[@]}" -depth 8 -colors 12 "${hole[@]}" PNG8:palette_trns.png
enumerate palette_trns 8
make rgb8_interlaced "$tmp/colour.png" 2 8 -interlace PNG
make rgba16_interlaced "$tmp/colour_alpha.png" 6 16 -interlace PNG
make grey2_interlaced "$tmp/colour.png" 0 2 -colorspace gray -interlace PNG
make palette4_interlaced "$tmp/colour.png" 3 4 -colors 12 -interlace PNG
# A text chunk (ImageMagick writes it after the image data).
make text "$tmp/colour.png" 2 8 -set comment "[mip_max_alpha] made by ImageMagick"
