#!/bin/sh
# Regenerates the application icons (host/icons/) and the page's image files
# (page/files/public/) from ImageMagick drawing commands, so the artwork has one
# source. Run from anywhere: sh host/icons/make-artwork.sh
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
public="$root/page/files/public"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# The master icon: a dark rounded tile with a morning sun over three time blocks.
convert -size 1024x1024 xc:none \
  -fill '#1d2230' -draw 'roundrectangle 64,64 960,960 200,200' \
  -fill '#f5a524' -draw 'circle 512,400 512,240' \
  -fill '#1d2230' -draw 'rectangle 280,430 744,600' \
  -fill '#3b82f6' -draw 'roundrectangle 240,520 784,600 30,30' \
  -fill '#22c55e' -draw 'roundrectangle 240,640 650,720 30,30' \
  -fill '#a855f7' -draw 'roundrectangle 240,760 720,840 30,30' \
  -define png:exclude-chunks=date,time PNG32:"$tmp/master.png"

for size in 16 32 128 256 512; do
  convert "$tmp/master.png" -resize ${size}x${size} -define png:exclude-chunks=date,time PNG32:"$here/icon_${size}x${size}.png"
  double=$((size * 2))
  convert "$tmp/master.png" -resize ${double}x${double} -define png:exclude-chunks=date,time PNG32:"$here/icon_${size}x${size}@2x.png"
done
# The sizes that panels, docks and launchers ask the icon theme for most,
# installed besides the bundle's own (host/packaging/CMakeLists.txt).
for size in 24 48; do
  convert "$tmp/master.png" -resize ${size}x${size} -define png:exclude-chunks=date,time PNG32:"$here/icon_${size}x${size}.png"
done

# icon.icns: the container is a list of (type, length, PNG bytes) records after an
# 8-byte header; ImageMagick does not write it, so it is assembled here.
icns_entry() { # type file
  len=$(( $(wc -c < "$2") + 8 ))
  printf '%s' "$1"
  printf "\\$(printf %03o $((len >> 24 & 255)))\\$(printf %03o $((len >> 16 & 255)))\\$(printf %03o $((len >> 8 & 255)))\\$(printf %03o $((len & 255)))"
  cat "$2"
}
{
  icns_entry ic11 "$here/icon_16x16@2x.png"
  icns_entry ic12 "$here/icon_32x32@2x.png"
  icns_entry ic07 "$here/icon_128x128.png"
  icns_entry ic13 "$here/icon_128x128@2x.png"
  icns_entry ic08 "$here/icon_256x256.png"
  icns_entry ic14 "$here/icon_256x256@2x.png"
  icns_entry ic09 "$here/icon_512x512.png"
  icns_entry ic10 "$here/icon_512x512@2x.png"
} > "$tmp/body"
total=$(( $(wc -c < "$tmp/body") + 8 ))
{
  printf 'icns'
  printf "\\$(printf %03o $((total >> 24 & 255)))\\$(printf %03o $((total >> 16 & 255)))\\$(printf %03o $((total >> 8 & 255)))\\$(printf %03o $((total & 255)))"
  cat "$tmp/body"
} > "$here/icon.icns"

# favicon.ico: three 32-bit images, 48, 32 and 16 pixels square.
convert "$tmp/master.png" -define icon:auto-resize=48,32,16 "$public/favicon.ico"

# og-image.png: 1200x629 RGBA social-preview card.
convert -size 1200x629 gradient:'#1d2230-#2c3447' \
  \( "$tmp/master.png" -resize 360x360 \) -geometry +110+135 -composite \
  -fill '#3b82f6' -draw 'roundrectangle 560,200 1080,260 20,20' \
  -fill '#22c55e' -draw 'roundrectangle 560,290 960,350 20,20' \
  -fill '#a855f7' -draw 'roundrectangle 560,380 1020,440 20,20' \
  -alpha set -depth 8 -define png:exclude-chunks=date,time PNG32:"$public/og-image.png"

# The photograph: a progressive JPEG of mountains at golden hour.
mkdir -p "$public/images"
convert -size 1600x1066 gradient:'#ffcf7a-#e2683c' \
  -fill '#8c4a5a' -draw 'polygon 0,800 260,430 460,640 720,300 980,620 1180,420 1600,780 1600,1066 0,1066' \
  -fill '#5b3050' -draw 'polygon 0,900 340,620 600,820 900,560 1250,860 1600,700 1600,1066 0,1066' \
  -fill '#2e1a33' -draw 'polygon 0,1000 420,820 800,960 1200,840 1600,980 1600,1066 0,1066' \
  -fill '#fff1c4' -draw 'circle 1220,330 1220,280' \
  -blur 0x1.2 -attenuate 0.4 +noise Gaussian \
  -interlace Plane -quality 82 -sampling-factor 4:2:0 "$public/images/Mountains at Golden Hour.jpg"
