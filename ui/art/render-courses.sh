#!/bin/sh
# Renders the pictures of the course list and the course detail screen from their drawings here
# into ../assets: icons and controls as PNG (twice their largest design size, so they stay sharp
# at a scale of 2), the default cover and the period pictures as JPEG.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
assets="$here/../assets"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for entry in more:168 ownerCenter:96 offlineList:96 close:64 prepareBack:96 startClass:144 notOpen:96 \
            updateNotice:96; do
    name=${entry%%:*}
    size=${entry#*:}
    rsvg-convert -w "$size" -h "$size" "$here/$name.svg" -o "$assets/$name.png"
done

# rsvg-convert writes no JPEG: the small Qt converter beside this script does.
g++ -std=c++17 -fPIC -o "$work/png2jpg" "$here/png2jpg.cpp" $(pkg-config --cflags --libs Qt6Gui)
for entry in class1:400:300 videoImg:240:180 mediaImg:240:180 picImg:240:180 documentImg:240:180 \
            paperImg:240:180 linkImg:240:180 questionImg:240:180; do
    name=${entry%%:*}
    size=${entry#*:}
    rsvg-convert -w "${size%%:*}" -h "${size#*:}" "$here/$name.svg" -o "$work/$name.png"
    QT_QPA_PLATFORM=offscreen "$work/png2jpg" "$work/$name.png" "$assets/$name.jpg"
done
