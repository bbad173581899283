#!/bin/sh
# Renders the audio player control's pictures from their drawings here into ../mediaPlayer.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
out="$here/../mediaPlayer"
mkdir -p "$out"
for name in play pause stop voiceno voicesmall voicemid voicebig; do
    rsvg-convert -w 96 -h 96 "$here/mediaPlayer-$name.svg" -o "$out/$name.png"
done
