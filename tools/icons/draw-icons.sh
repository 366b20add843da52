#!/bin/sh
# Draws the component library's own pictures into qml/Velmo/Components/icons
# (the weather icons come from the icon theme at build time, see
# cmake/icons.cmake). Run from anywhere; needs ImageMagick 6 (convert).
set -e
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
OUT="$ROOT/qml/Velmo/Components/icons"
mkdir -p "$OUT"
cd "$OUT"
F=Liberation-Sans-Bold

# Palette tile: rounded square in a family colour, then the glyph drawn on it.
tile() { # name colour draw-args...
  name=$1; col=$2; shift 2
  convert -size 128x128 xc:none -fill "$col" -draw "roundrectangle 4,4 123,123 18,18" \
    -stroke none "$@" -strip "$name"
}
W="-fill white -stroke white"

tile basicText.png '#3f51b5' -fill white -font $F -pointsize 84 -gravity center -annotate +0+4 'T'
tile basicImage.png '#3f51b5' -fill '#ffeb3b' -draw 'circle 88,40 98,40' -fill white -draw 'polygon 16,108 52,52 76,84 90,68 112,108'
tile basicVideo.png '#3f51b5' -fill none -stroke white -strokewidth 6 -draw 'roundrectangle 18,30 110,98 8,8' -stroke none -fill white -draw 'polygon 54,46 54,82 82,64'
tile basicRectangle.png '#3f51b5' -fill '#9fa8da' -stroke white -strokewidth 6 -draw 'rectangle 24,34 104,94'
tile basicButton.png '#3f51b5' -fill '#5cb85c' -stroke white -strokewidth 3 -draw 'roundrectangle 14,40 114,88 14,14' -stroke none -fill white -font $F -pointsize 30 -gravity center -annotate +0+0 'OK'
tile basicEdit.png '#3f51b5' -fill white -draw 'roundrectangle 12,42 116,86 6,6' -fill '#333333' -font $F -pointsize 28 -annotate +20+75 'abc' -draw 'rectangle 84,50 87,78'
tile basicWebView.png '#3f51b5' -fill none -stroke white -strokewidth 5 -draw 'circle 64,64 64,22' -draw 'ellipse 64,64 18,42 0,360' -draw 'line 22,64 106,64' -draw 'line 30,44 98,44' -draw 'line 30,84 98,84'
tile rowOrganizer.png '#009688' $W -draw 'rectangle 16,40 42,88' -draw 'rectangle 51,40 77,88' -draw 'rectangle 86,40 112,88'
tile colOrganizer.png '#009688' $W -draw 'rectangle 36,16 92,40' -draw 'rectangle 36,51 92,75' -draw 'rectangle 36,86 92,110'
tile gridOrganizer.png '#009688' $W -draw 'rectangle 20,20 58,58' -draw 'rectangle 70,20 108,58' -draw 'rectangle 20,70 58,108' -draw 'rectangle 70,70 108,108'
tile liveText.png '#e91e63' -fill white -font $F -pointsize 52 -gravity center -annotate +8+0 'Ab' -gravity northwest -stroke white -strokewidth 5 -draw 'line 10,44 30,44' -draw 'line 6,64 26,64' -draw 'line 10,84 30,84'
tile liveImage.png '#e91e63' -fill white -draw 'polygon 16,104 50,54 72,84 86,70 112,104' -fill '#ffeb3b' -draw 'polygon 92,14 98,30 114,36 98,42 92,58 86,42 70,36 86,30'
tile kImage.png '#e91e63' -fill white -draw 'polygon 22,98 50,60 70,86 82,74 104,98' -fill none -stroke white -strokewidth 5 -draw 'rectangle 14,26 112,106' -draw 'line 80,12 116,12' -draw 'polygon 116,12 106,6 106,18'
tile glowText.png '#e91e63' \( -size 128x128 xc:none -fill '#fff59d' -font $F -pointsize 56 -gravity center -annotate +0+0 'Gw' -blur 0x6 \) -composite -fill white -font $F -pointsize 56 -gravity center -annotate +0+0 'Gw'
tile animatedItem.png '#e91e63' -fill '#ff7043' -draw 'circle 64,64 64,24' -fill '#ffca28' -draw 'circle 64,64 64,40' \
  -fill white -draw 'polygon 14,46 18,38 22,31 28,25 34,20 42,16 49,13 58,11 66,11 74,12 82,14 90,18 97,22 103,28 107,34 103,37 98,32 93,27 87,23 80,20 73,18 66,17 58,17 51,19 44,21 38,25 32,30 27,35 23,41 20,48' -draw 'polygon 113,52 114,28 94,38'
tile animPreview.png '#e91e63' -fill '#ffc107' -draw 'circle 50,64 50,30' -fill '#03a9f4' -draw 'circle 82,64 82,38' -fill white -draw 'circle 82,64 82,56'
tile chromaVideo.png '#4caf50' -fill none -stroke white -strokewidth 6 -draw 'roundrectangle 18,30 110,98 8,8' -stroke none -fill white -draw 'polygon 54,46 54,82 82,64'
tile fireworks.png '#212121' -stroke '#ffca28' -strokewidth 5 -draw 'line 64,64 64,16' -draw 'line 64,64 64,112' -draw 'line 64,64 16,64' -draw 'line 64,64 112,64' -stroke '#ef5350' -draw 'line 64,64 30,30' -draw 'line 64,64 98,98' -draw 'line 64,64 98,30' -draw 'line 64,64 30,98' -stroke none -fill white -draw 'circle 64,64 64,56'
tile slide.png '#ff9800' -fill white -draw 'roundrectangle 16,28 112,100 6,6' -fill '#ff9800' -draw 'rectangle 28,44 80,52' -draw 'rectangle 28,62 100,68' -draw 'rectangle 28,76 90,82'
tile slideshow.png '#ff9800' -fill '#ffe0b2' -draw 'roundrectangle 30,18 118,84 6,6' -fill white -draw 'roundrectangle 10,40 98,108 6,6' -fill '#ff9800' -draw 'polygon 44,56 44,92 72,74'
tile schedule.png '#ff9800' -fill white -draw 'roundrectangle 14,24 114,112 8,8' -fill '#e65100' -draw 'rectangle 14,24 114,46' -fill none -stroke '#e65100' -strokewidth 5 -draw 'circle 64,80 64,56' -draw 'line 64,80 64,64' -draw 'line 64,80 76,86'
tile cartaMenu.png '#795548' -fill white -draw 'rectangle 22,26 82,34' -draw 'rectangle 22,50 82,58' -draw 'rectangle 22,74 82,82' -draw 'rectangle 22,98 82,106' -fill '#ffcc80' -draw 'rectangle 92,26 106,34' -draw 'rectangle 92,50 106,58' -draw 'rectangle 92,74 106,82' -draw 'rectangle 92,98 106,106'
tile menuSlideshow.png '#795548' -fill white -draw 'roundrectangle 30,20 98,108 6,6' -fill '#795548' -draw 'rectangle 40,36 88,42' -draw 'rectangle 40,56 88,62' -draw 'rectangle 40,76 88,82' -fill white -draw 'polygon 8,64 22,52 22,76' -draw 'polygon 120,64 106,52 106,76'
tile carousel.png '#795548' -fill '#d7ccc8' -draw 'roundrectangle 8,40 48,92 4,4' -draw 'roundrectangle 80,40 120,92 4,4' -fill white -draw 'roundrectangle 34,26 94,106 6,6'
tile item1.png '#795548' -fill white -draw 'roundrectangle 16,16 112,112 8,8' -fill '#795548' -font $F -pointsize 60 -gravity center -annotate +0+0 '1'
tile item2.png '#795548' -fill white -draw 'circle 64,64 64,16' -fill '#795548' -font $F -pointsize 60 -gravity center -annotate +0+0 '2'
tile item3.png '#795548' -fill white -draw 'rectangle 20,30 108,98' -fill '#c62828' -draw 'rectangle 12,20 116,34' -draw 'rectangle 12,94 116,108' -fill '#795548' -font $F -pointsize 52 -gravity center -annotate +0+0 '3'
tile item4.png '#795548' -fill white -draw 'roundrectangle 16,16 112,92 8,8' -draw 'rectangle 16,98 112,112' -fill '#795548' -font $F -pointsize 50 -gravity center -annotate +0-10 '4'
tile digitalClock.png '#607d8b' -fill '#263238' -draw 'roundrectangle 10,36 118,92 8,8' -fill '#76ff03' -font $F -pointsize 34 -gravity center -annotate +0+0 '12:45'
tile analogClock.png '#607d8b' -fill white -draw 'circle 64,64 64,14' -stroke '#263238' -strokewidth 6 -draw 'line 64,64 64,30' -strokewidth 5 -draw 'line 64,64 90,76' -stroke none -fill '#c62828' -draw 'circle 64,64 64,58'
tile calendar.png '#607d8b' -fill white -draw 'roundrectangle 16,22 112,110 8,8' -fill '#c62828' -draw 'rectangle 16,22 112,44' -fill '#607d8b' -draw 'rectangle 28,56 42,68' -draw 'rectangle 50,56 64,68' -draw 'rectangle 72,56 86,68' -draw 'rectangle 94,56 104,68' -draw 'rectangle 28,80 42,92' -draw 'rectangle 50,80 64,92' -fill '#ff9800' -draw 'rectangle 72,80 86,92'
tile weather.png '#03a9f4' -fill '#ffeb3b' -draw 'circle 48,50 48,26' -fill white -draw 'circle 70,78 70,56' -draw 'circle 44,86 44,70' -draw 'circle 96,88 96,72' -draw 'rectangle 44,80 96,104'
tile weatherForecast.png '#03a9f4' -fill '#ffeb3b' -draw 'circle 26,56 26,42' -draw 'circle 64,56 64,42' -draw 'circle 102,56 102,42' -fill white -draw 'rectangle 14,82 38,88' -draw 'rectangle 52,82 76,88' -draw 'rectangle 90,82 114,88'
tile flickr.png '#9c27b0' -fill '#e1bee7' -draw 'roundrectangle 34,18 112,84 6,6' -fill white -draw 'roundrectangle 16,40 94,108 6,6' -fill '#9c27b0' -draw 'polygon 24,100 46,68 60,86 70,76 86,100'
tile twitter.png '#9c27b0' -fill white -draw 'roundrectangle 14,22 114,88 16,16' -draw 'polygon 36,84 30,110 60,86' -fill '#9c27b0' -draw 'circle 40,55 40,48' -draw 'circle 64,55 64,48' -draw 'circle 88,55 88,48'
convert -size 128x128 xc:none -fill none -stroke white -strokewidth 12 -draw 'circle 30,98 30,58' -draw 'circle 30,98 30,28' \
  \( -size 128x128 xc:none -fill white -draw 'rectangle 30,0 127,98' \) -compose DstIn -composite /tmp/velmo-rss-arcs.png
tile rss.png '#9c27b0' -fill white -draw 'circle 34,94 34,82' /tmp/velmo-rss-arcs.png -composite
rm -f /tmp/velmo-rss-arcs.png
tile videoIcon.png '#3f51b5' -fill white -draw 'roundrectangle 14,28 114,100 8,8' -fill '#3f51b5' -draw 'polygon 52,44 52,84 84,64' -draw 'rectangle 20,34 28,42' -draw 'rectangle 20,86 28,94' -draw 'rectangle 100,34 108,42' -draw 'rectangle 100,86 108,94'

# Clock parts, light and dark. The dial is square; the hands point up with
# their pivot at the bottom edge, as the clock turns them.
dial() { # name face ticks
  convert -size 512x512 xc:none -fill "$2" -stroke "$3" -strokewidth 10 -draw 'circle 256,256 256,10' \
    -stroke "$3" -strokewidth 14 \
    -draw 'line 256,22 256,70' -draw 'line 256,442 256,490' -draw 'line 22,256 70,256' -draw 'line 442,256 490,256' \
    -strokewidth 8 \
    -draw 'line 373,53 361,74' -draw 'line 459,139 438,151' -draw 'line 459,373 438,361' -draw 'line 373,459 361,438' \
    -draw 'line 139,459 151,438' -draw 'line 53,373 74,361' -draw 'line 53,139 74,151' -draw 'line 139,53 151,74' \
    -strip "$1"
}
dial baseclock.png '#fafafa' '#263238'
dial baseclockDark.png '#212121' '#eceff1'
hand() { # name colour width height
  convert -size "$3x$4" xc:none -fill "$2" -draw "roundrectangle 0,0 $(($3-1)),$(($4-1)) $(($3/2)),$(($3/2))" -strip "$1"
}
hand hourneedle.png '#263238' 24 240
hand hourneedleDark.png '#eceff1' 24 240
hand minuteneedle.png '#37474f' 16 320
hand minuteneedleDark.png '#cfd8dc' 16 320
hand secondneedle.png '#d32f2f' 6 340
hand secondneedleDark.png '#ff8a65' 6 340
convert -size 64x64 xc:none -fill '#263238' -draw 'circle 32,32 32,2' -fill '#d32f2f' -draw 'circle 32,32 32,16' -strip knobclock.png
convert -size 64x64 xc:none -fill '#eceff1' -draw 'circle 32,32 32,2' -fill '#ff8a65' -draw 'circle 32,32 32,16' -strip knobclockDark.png

# Menu decorations.
# The calorie stamp carries no text of its own: the card writes its lines on it.
convert -size 160x160 xc:none -fill '#c62828' -draw 'circle 80,80 80,6' -fill none -stroke white -strokewidth 4 -draw 'circle 80,80 80,18' \
  -strip AddStamp.png
convert -size 160x160 xc:none -fill '#f9a825' -draw 'circle 80,80 80,6' -fill none -stroke white -strokewidth 4 -draw 'circle 80,80 80,18' -strip NumberStamp.png
convert -size 160x160 xc:none -fill '#ef6c00' \
  -draw 'polygon 80,4 96,40 136,24 120,64 156,80 120,96 136,136 96,120 80,156 64,120 24,136 40,96 4,80 40,64 24,24 64,40' -strip stamp.png
convert -size 600x90 xc:none -fill '#b71c1c' -draw 'polygon 0,0 600,0 570,45 600,90 0,90 30,45' -fill '#e53935' -draw 'rectangle 40,10 560,80' -strip TopRib.png
convert -size 600x90 xc:none -fill '#b71c1c' -draw 'polygon 0,0 600,0 570,45 600,90 0,90 30,45' -fill '#e53935' -draw 'rectangle 40,10 560,80' -flip -strip BottomRib.png
convert -size 600x90 xc:none -fill '#1b5e20' -draw 'polygon 0,0 600,0 570,45 600,90 0,90 30,45' -fill '#43a047' -draw 'rectangle 40,10 560,80' -strip BottomRib2.png
convert -size 800x120 gradient:'#4e342e'-'#8d6e63' \( -size 800x120 xc:none -fill none -stroke '#ffe0b2' -strokewidth 4 -draw 'roundrectangle 8,8 791,111 20,20' \) -composite -strip titleBg1.png
convert -size 400x60 xc:none -fill '#000000a0' -draw 'ellipse 200,30 190,18 0,360' -blur 0x10 -strip shadows.png

# Particle sprites.
convert -size 32x32 xc:none -fill white -draw 'polygon 16,1 20,12 31,12 22,19 26,30 16,23 6,30 10,19 1,12 12,12' -strip star.png
convert -size 64x64 radial-gradient:white-none -strip fade-circle.png

# The two discs of the animated item.
convert -size 256x256 xc:none -fill '#ff7043' -draw 'circle 128,128 128,4' -fill '#ffca28' -draw 'circle 128,128 128,44' \
  -fill '#ff7043' -draw 'circle 128,128 128,84' -fill white -draw 'circle 128,128 128,116' -strip ai01.png
convert -size 256x256 xc:none -fill '#26a69a' -draw 'circle 128,128 128,4' -fill none -stroke white -strokewidth 10 \
  -draw 'line 128,20 128,236' -draw 'line 20,128 236,128' -draw 'line 52,52 204,204' -draw 'line 204,52 52,204' -strip ai02.png

# Placeholder picture.
convert -size 256x192 xc:'#eceff1' -fill none -stroke '#90a4ae' -strokewidth 6 -draw 'rectangle 3,3 252,188' \
  -stroke none -fill '#b0bec5' -draw 'polygon 30,160 100,70 140,120 170,95 226,160' -draw 'circle 190,56 190,38' -strip noImage.png
