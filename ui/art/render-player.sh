#!/bin/sh
# Renders the pictures of the lesson player from their drawings here into ../assets: the mini
# images of the period kinds (30 design pixels, rendered at 64 so they stay sharp at a scale of 2)
# and the action-bar controls.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
assets="$here/../assets"
for kind in que mov media pic doc link; do
    for variant in "" 1; do
        rsvg-convert -w 64 -h 64 "$here/mini_$kind$variant.svg" -o "$assets/mini_$kind$variant.png"
    done
done
for name in playBack periodList; do
    rsvg-convert -w 96 -h 96 "$here/$name.svg" -o "$assets/$name.png"
done
