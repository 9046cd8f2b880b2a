#!/usr/bin/env bash
# Makes the demo bank's sounds and movies with GStreamer's test sources
# (gstreamer1.0-tools, -plugins-base, -plugins-good) into the folder given.
# Run by the build; nothing it makes is committed. Without gst-launch-1.0 the
# demo bank is packed without them.
set -euo pipefail
out="${1:?usage: make-demo-media.sh OUTPUT_FOLDER}"
if ! command -v gst-launch-1.0 >/dev/null; then
  echo "make-demo-media: gst-launch-1.0 not found, the demo bank has no sounds or movies" >&2
  exit 0
fi
mkdir -p "$out"
gst() { gst-launch-1.0 -q "$@" >/dev/null; }
# MP3 at 22050 Hz: its frames start FF F3, the signature the media check expects.
tone() { # file seconds frequency wave encoder...
  gst audiotestsrc num-buffers=$(($2 * 10)) samplesperbuffer=2205 freq="$3" wave="$4" volume=0.4 \
    ! audioconvert ! audioresample ! audio/x-raw,format=S16LE,rate=22050,channels=1 ! "${@:5}" \
    ! filesink location="$out/$1"
}
tone page-chime.wav 2 523 sine wavenc
tone button-click.mp3 1 880 triangle lamemp3enc
tone feedback-cheer.wav 1 660 sine wavenc
# Short movies: a moving ball (Theora in Ogg) and a test card (VP8 in WebM).
gst videotestsrc num-buffers=60 pattern=ball ! video/x-raw,width=320,height=200,framerate=15/1 \
  ! theoraenc ! oggmux ! filesink location="$out/page-clip.ogv"
gst videotestsrc num-buffers=45 pattern=smpte ! video/x-raw,width=240,height=150,framerate=15/1 \
  ! vp8enc ! webmmux ! filesink location="$out/feedback-clip.webm"
