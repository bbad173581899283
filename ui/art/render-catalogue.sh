#!/bin/sh
# Renders the pictures of the offline screens and the personal centre from their drawings here
# into ../assets (PNG through rsvg-convert; JPEG through the small Qt converter beside this script).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
assets="$here/../assets"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for name in offlineBack offlineDelete unselectedDel selectedDel; do
    rsvg-convert -w 96 -h 96 "$here/$name.svg" -o "$assets/$name.png"
done

g++ -std=c++17 -fPIC -o "$work/png2jpg" "$here/png2jpg.cpp" $(pkg-config --cflags --libs Qt6Gui)
for entry in noUserImg:256:256; do
    name=${entry%%:*}
    size=${entry#*:}
    rsvg-convert -w "${size%%:*}" -h "${size#*:}" "$here/$name.svg" -o "$work/$name.png"
    QT_QPA_PLATFORM=offscreen "$work/png2jpg" "$work/$name.png" "$assets/$name.jpg"
done
