#!/bin/sh
# Makes the short media files of the sample content, which are kept in the repository beside this
# script (a few seconds each, a few dozen kilobytes). Run it only to change them: it needs the
# GStreamer command-line tools (Debian package gstreamer1.0-tools) with the base, good and libav
# plugins, and rsvg-convert. The build itself only copies the results.
#
#   lesson.mp4  6 s, VP8 video 320x240 (a bouncing ball) with an MP3 tone, in an MP4 (QuickTime) container:
#               video periods and mp4 links. Debian's GStreamer set has no working H.264 or MPEG-4 encoder
#               here (the libav ones lose their timestamps); VP8 plays with the installed plugins.
#   lesson.flv  6 s, Flash video with an MP3 tone: flv links
#   reading.mp3 8 s, a soft tone: audio periods and mp3 links
#   lake.jpg    the lake picture (../art/web-lake.svg) as JPEG: jpg links
set -eu
here=$(cd "$(dirname "$0")" && pwd)
cd "$here"
tone() { # frequency seconds
    echo "audiotestsrc num-buffers=$(( $2 * 10 )) samplesperbuffer=2205 freq=$1 volume=0.2 \
        ! audio/x-raw,rate=22050,channels=1 ! audioconvert ! lamemp3enc target=bitrate bitrate=32 ! mpegaudioparse"
}
ball() { # background foreground
    echo "videotestsrc pattern=ball num-buffers=90 background-color=$1 foreground-color=$2 \
        ! video/x-raw,width=320,height=240,framerate=15/1 ! videoconvert"
}
gst-launch-1.0 -q qtmux name=mux ! filesink location=lesson.mp4 \
    $(ball 0xff2e8b7a 0xfff29d38) ! vp8enc target-bitrate=150000 deadline=1 ! queue ! mux.video_0 \
    $(tone 440 6) ! queue ! mux.audio_0
gst-launch-1.0 -q flvmux name=mux ! filesink location=lesson.flv \
    $(ball 0xff1f6b5d 0xfff5f6f4) ! avenc_flv bitrate=200000 ! queue ! mux. \
    $(tone 523 6) ! queue ! mux.
gst-launch-1.0 -q $(tone 392 8) ! id3v2mux ! filesink location=reading.mp3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
rsvg-convert -w 800 -h 600 ../art/web-lake.svg -o "$work/lake.png"
gst-launch-1.0 -q filesrc location="$work/lake.png" ! pngdec ! videoconvert ! jpegenc quality=85 \
    ! filesink location=lake.jpg
ls -l lesson.mp4 lesson.flv reading.mp3 lake.jpg
