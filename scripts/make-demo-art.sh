#!/usr/bin/env bash
# Draws the demo bank's pictures with ImageMagick (Debian package imagemagick).
# The results are committed under demo/media; run this only to change the artwork.
set -euo pipefail
IM=/usr/bin/convert
out="$(cd "$(dirname "$0")/.." && pwd)/demo/media"
mkdir -p "$out"
cd "$out"
F=DejaVu-Sans; FB=DejaVu-Sans-Bold
NAVY='#1f3a5f'; TEAL='#2a9d8f'; CREAM='#fffaf0'; GOLD='#e9c46a'; CORAL='#e76f51'; INK='#264653'

# Welcome banner (JPEG): gradient band with the product name and a motto.
$IM -size 760x150 gradient:"$NAVY"-"$TEAL" -rotate -90 -resize 760x150\! \
  -fill 'rgba(255,255,255,0.10)' -draw 'circle 660,20 760,60' -draw 'circle 720,130 780,150' \
  -fill 'rgba(255,255,255,0.07)' -draw 'circle 40,140 110,150' \
  -font "$FB" -pointsize 40 -fill white -annotate +36+72 'Kexel Exam' \
  -font "$F" -pointsize 17 -fill "$CREAM" -annotate +38+108 'Practice, answer, and see exactly how you did.' \
  -quality 90 welcome-banner.jpg

# Background tile (JPEG): warm paper with a faint grid, tiled by the pages.
$IM -size 100x100 xc:"$CREAM" -stroke '#f1e6d0' -strokewidth 1 \
  -draw 'line 0,99 99,99' -draw 'line 99,0 99,99' -quality 92 paper-tile.jpg

# Start button (GIF): normal, pointer over, pressed.
button() { # file fill text-colour
  $IM -size 220x48 xc:none -fill "$2" -stroke "$INK" -strokewidth 2 -draw 'roundrectangle 1,1 218,46 14,14' \
    -font "$FB" -pointsize 19 -fill "$3" -stroke none -gravity center -annotate +0+0 'Start the test  >' "$1"
}
button start-test.gif "$TEAL" white
button start-test-over.gif '#35b3a4' white
button start-test-down.gif "$INK" "$GOLD"

# Answer check box (BMP): normal, pointer over, selected.
box() { $IM -size 30x30 xc:white -fill "$1" -stroke "$INK" -strokewidth 2 -draw 'roundrectangle 2,2 27,27 5,5' "${@:2}"; }
box white BMP3:check-normal.bmp
box '#e8f4f2' BMP3:check-over.bmp
$IM -size 30x30 xc:white -fill "$TEAL" -stroke "$INK" -strokewidth 2 -draw 'roundrectangle 2,2 27,27 5,5' \
  -stroke white -strokewidth 4 -fill none -draw 'polyline 8,15 13,21 22,9' BMP3:check-selected.bmp

# True/false button (GIF, 7 layers over one another; transparent where a layer adds nothing).
W=180; H=38; HW=90
$IM -size ${W}x${H} xc:none -fill white -stroke "$INK" -strokewidth 2 -draw "roundrectangle 1,1 $((W-2)),$((H-2)) 12,12" \
  -draw "line $HW,3 $HW,$((H-4))" -stroke none -font "$FB" -pointsize 15 -fill "$INK" \
  -annotate +22+25 'TRUE' -annotate +$((HW+18))+25 'FALSE' tf1.gif
$IM -size ${W}x${H} xc:none -fill none -stroke "$GOLD" -strokewidth 3 -draw "roundrectangle 2,2 $((W-3)),$((H-3)) 12,12" tf2.gif
$IM -size ${W}x${H} xc:none -fill 'rgba(233,196,106,0.0)' -stroke "$GOLD" -strokewidth 3 \
  -draw "rectangle $((HW+3)),5 $((W-7)),$((H-6))" tf3.gif
half() { # file x0 x1 fill label labelx
  $IM -size ${W}x${H} xc:none -fill "$4" -stroke none -draw "rectangle $2,3 $3,$((H-4))" \
    -font "$FB" -pointsize 15 -fill white -annotate +$6+25 "$5" "$1"
}
half tf4.gif 4 $((HW-2)) "$TEAL" 'TRUE' 22
half tf5.gif $((HW+2)) $((W-5)) "$CORAL" 'FALSE' $((HW+18))
$IM -size ${W}x${H} xc:none -fill none -stroke "$CORAL" -strokewidth 3 -draw "rectangle $((HW+3)),5 $((W-7)),$((H-6))" tf6.gif
$IM -size ${W}x${H} xc:none -fill none -stroke "$TEAL" -strokewidth 3 -draw "rectangle 6,5 $((HW-3)),$((H-6))" tf7.gif

# Drag items (GIF): city cards, with a shared pointer-over frame and a lifted look while dragged.
card() { # file text fill
  $IM -size 120x40 xc:none -fill "$3" -stroke "$INK" -strokewidth 2 -draw 'roundrectangle 1,1 118,38 9,9' \
    -font "$FB" -pointsize 16 -fill white -stroke none -gravity center -annotate +0+0 "$2" "$1"
}
card city-paris.gif 'Paris' "$NAVY"
card city-rome.gif 'Rome' "$NAVY"
card city-madrid.gif 'Madrid' "$NAVY"
$IM -size 120x40 xc:none -fill none -stroke "$GOLD" -strokewidth 3 -draw 'roundrectangle 2,2 117,37 9,9' card-over.gif
$IM -size 120x40 xc:none -fill 'rgba(0,0,0,0)' -stroke "$CORAL" -strokewidth 3 -draw 'roundrectangle 2,2 117,37 9,9' card-down.gif

# Tick and cross (GIF, transparent).
$IM -size 26x26 xc:none -fill none -stroke '#2b9348' -strokewidth 5 -draw 'polyline 4,14 10,21 22,5' tick.gif
$IM -size 26x26 xc:none -fill none -stroke '#d62828' -strokewidth 5 -draw 'line 5,5 21,21' -draw 'line 21,5 5,21' cross.gif

# Figure for the picture question (BMP): a hexagon on a soft card.
$IM -size 220x170 xc:"$CREAM" -fill '#cfe8e4' -stroke "$INK" -strokewidth 3 \
  -draw 'polygon 70,25 150,25 190,85 150,145 70,145 30,85' BMP3:figure-hexagon.bmp

# Feedback star (GIF) and a small logo for the welcome page (JPEG).
$IM -size 48x48 xc:none -fill "$GOLD" -stroke "$INK" -strokewidth 2 \
  -draw 'polygon 24,3 30,18 46,18 33,28 38,44 24,35 10,44 15,28 2,18 18,18' star.gif
$IM -size 64x64 xc:white -fill "$TEAL" -draw 'circle 32,32 32,2' -font "$FB" -pointsize 30 -fill white \
  -gravity center -annotate +0+0 'K' -quality 92 logo-small.jpg

# Feedback chime (WAV, 8 kHz, 8-bit mono): two rising tones with a short fade, written
# sample by sample with awk, so no sound tool is needed.
wav() { # file seconds tone1-Hz tone2-Hz
  local rate=8000 n; n=$(awk -v s="$2" -v r=$rate 'BEGIN { printf "%d", s * r }')
  le32() { printf "\\x$(printf %02x $(($1 & 255)))\\x$(printf %02x $((($1 >> 8) & 255)))\\x$(printf %02x $((($1 >> 16) & 255)))\\x$(printf %02x $((($1 >> 24) & 255)))"; }
  {
    printf 'RIFF'; le32 $((36 + n)); printf 'WAVEfmt '
    le32 16; printf '\x01\x00\x01\x00'; le32 $rate; le32 $rate; printf '\x01\x00\x08\x00'
    printf 'data'; le32 "$n"
    LC_ALL=C awk -v n="$n" -v r=$rate -v f1="$3" -v f2="$4" 'BEGIN {
      for (i = 0; i < n; i++) {
        f = (i < n / 2) ? f1 : f2; t = i / r
        env = (i < 80) ? i / 80 : (n - i) / n
        printf "%c", int(128 + 90 * env * sin(2 * 3.14159265 * f * t))
      }
    }'
  } > "$1"
}
wav chime.wav 0.35 660 880
