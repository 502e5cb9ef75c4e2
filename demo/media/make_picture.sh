#!/usr/bin/env bash
# A course picture: the course title on a coloured card.
# Usage: make_picture.sh OUTPUT.jpg TITLE COLOR FONT_FILE
set -euo pipefail
output=$1 title=$2 color=$3 font=$4
mkdir -p "$(dirname "$output")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '%s' "$title" > "$work/title.txt"
printf '%s' "Merdiva Academy" > "$work/brand.txt"
ffmpeg -hide_banner -loglevel error -y \
  -f lavfi -i "color=c=${color}:s=640x360:d=1" \
  -vf "drawbox=x=24:y=24:w=iw-48:h=ih-48:color=white@0.12:t=fill,\
drawtext=fontfile=${font}:textfile=$work/title.txt:expansion=none:fontcolor=white:fontsize=34:x=(w-text_w)/2:y=(h-text_h)/2,\
drawtext=fontfile=${font}:textfile=$work/brand.txt:expansion=none:fontcolor=white@0.8:fontsize=18:x=(w-text_w)/2:y=h-64" \
  -frames:v 1 -q:v 3 "$work/picture.jpg"
mv "$work/picture.jpg" "$output"
