#!/usr/bin/env bash
# Draws the toolbar pictures at twice their size, for screens with two device pixels per pixel.
set -euo pipefail
out="${1:-resources/toolbar}"
ink='#2a2a2a'; paper='#f4f4f0'; grey='#9a9a9a'; blue='#2d6fc4'; red='#d02c2c'
draw() { convert -size 40x40 xc:none -strokewidth 2 "$@"; }
draw -fill "$paper" -stroke "$ink" -draw "rectangle 13,4 34,36" \
     -stroke none -fill "$grey" -draw "rectangle 18,11 30,13" -draw "rectangle 18,18 30,20" -draw "rectangle 18,25 30,27" \
     -stroke "$blue" -strokewidth 3.5 -draw "line 2,19.5 18,19.5" -stroke none -fill "$blue" -draw "polygon 15,12 25,19.5 15,27" \
     "$out/import@2x.png"
draw -fill "$blue" -stroke '#1c2a44' -draw "roundrectangle 4,4 36,36 3,3" \
     -stroke none -fill '#eeeeee' -draw "rectangle 11,5 28,15" -fill "$ink" -draw "rectangle 22,7 26,13" \
     -fill '#e2e2ea' -draw "rectangle 9,22 31,35" "$out/saveas@2x.png"
draw -fill "$paper" -stroke "$ink" -draw "rectangle 10,3 30,15" \
     -fill '#a9adb4' -draw "roundrectangle 3,13 37,30 3,3" \
     -stroke none -fill '#2e9b3e' -draw "rectangle 31,17 33,19" \
     -fill "$paper" -stroke "$ink" -draw "rectangle 9,24 31,38" \
     -stroke none -fill "$ink" -draw "rectangle 13,29 27,30" -draw "rectangle 13,33 24,34" "$out/print@2x.png"
draw -fill none -stroke "$blue" -strokewidth 4.5 -draw "path 'M 14,13 C 27,8 36,15 33,25 C 31,31 26,33 19,33'" \
     -stroke none -fill "$blue" -draw "polygon 4,13 16,5 16,21" "$out/undo@2x.png"
draw -fill none -stroke "$ink" -strokewidth 2.5 -draw "line 12,2 24,23" -draw "line 28,2 16,23" \
     -stroke "$red" -draw "circle 12,30 12,35" -draw "circle 28,30 28,35" "$out/cut@2x.png"
draw -fill '#e6ebf5' -stroke "$ink" -draw "rectangle 4,3 24,27" \
     -fill "$paper" -draw "rectangle 14,11 36,37" \
     -stroke none -fill "$grey" -draw "rectangle 18,17 32,19" -draw "rectangle 18,23 32,25" -draw "rectangle 18,29 32,31" \
     "$out/copy@2x.png"
draw -fill '#b07c3c' -stroke "$ink" -draw "roundrectangle 4,6 30,37 2,2" \
     -fill '#dcdcdc' -draw "roundrectangle 11,2 23,9 2,2" \
     -fill "$paper" -draw "rectangle 16,15 36,37" -stroke none -fill "$grey" -draw "rectangle 20,19 32,33" "$out/paste@2x.png"
draw -fill none -stroke "$red" -strokewidth 5 -draw "line 8,8 32,32" -draw "line 32,8 8,32" "$out/delete@2x.png"
draw -fill '#f0c040' -stroke "$ink" -draw "circle 20,20 20,37" \
     -stroke none -fill "$ink" -font DejaVu-Sans-Bold -pointsize 25 -gravity center -annotate +0+1 '?' "$out/help@2x.png"
