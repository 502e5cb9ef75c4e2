#!/usr/bin/env bash
# A lesson stream: master playlist with two variants (360p, 240p), 2-second
# segments, a test pattern with the lesson title and the running time burned
# in, and a tone.
# Usage: make_hls.sh OUTPUT_DIR TITLE FONT_FILE MONO_FONT_FILE [SECONDS]
set -euo pipefail
output=$1 title=$2 font=$3 mono=$4
seconds=${5:-6}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '%s' "$title" > "$work/title.txt"
ffmpeg -hide_banner -loglevel error -y \
  -f lavfi -i "testsrc2=s=640x360:r=25:d=${seconds}" \
  -f lavfi -i "sine=frequency=440:sample_rate=44100:duration=${seconds}" \
  -filter_complex "[0:v]drawtext=fontfile=${font}:textfile=$work/title.txt:expansion=none:fontcolor=white:fontsize=28:box=1:boxcolor=black@0.6:boxborderw=10:x=(w-text_w)/2:y=h-text_h-30,\
drawtext=fontfile=${mono}:text='%{pts\:hms}':fontcolor=yellow:fontsize=24:box=1:boxcolor=black@0.6:boxborderw=6:x=20:y=20,\
split=2[hi][lo];[lo]scale=426:240[lo240]" \
  -map "[hi]" -map 1:a -map "[lo240]" -map 1:a \
  -c:v libx264 -preset veryfast -profile:v main -g 50 -keyint_min 50 -sc_threshold 0 \
  -b:v:0 800k -b:v:1 300k -c:a aac -b:a 64k \
  -f hls -hls_time 2 -hls_playlist_type vod \
  -hls_segment_filename "$work/hls/v%v/seg_%03d.ts" \
  -master_pl_name master.m3u8 -var_stream_map 'v:0,a:0 v:1,a:1' "$work/hls/v%v/index.m3u8"
# Replace the whole folder at once so a half-written stream is never served.
rm -rf "$output"
mkdir -p "$(dirname "$output")"
mv "$work/hls" "$output"
