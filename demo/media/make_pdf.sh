#!/usr/bin/env bash
# A PDF lesson: one A4 page rendered by ffmpeg (so Arabic is shaped) and
# wrapped into a PDF by demo_pdf_writer.
# Usage: make_pdf.sh OUTPUT.pdf PDF_WRITER FONT_FILE BOLD_FONT_FILE TITLE [LINE...]
set -euo pipefail
output=$1 writer=$2 font=$3 bold=$4 title=$5
shift 5
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '%s' "$title" > "$work/title.txt"
printf '%s' "Merdiva Academy — lesson notes" > "$work/footer.txt"
filter="drawbox=x=0:y=0:w=iw:h=220:color=0x1565C0:t=fill"
filter+=",drawtext=fontfile=${bold}:textfile=$work/title.txt:expansion=none:fontcolor=white:fontsize=60:x=(w-text_w)/2:y=80"
y=340
n=0
for line in "$@"; do
  printf '%s' "$line" > "$work/line$n.txt"
  filter+=",drawtext=fontfile=${font}:textfile=$work/line$n.txt:expansion=none:fontcolor=black:fontsize=40:x=(w-text_w)/2:y=$y"
  y=$((y + 90))
  n=$((n + 1))
done
filter+=",drawtext=fontfile=${font}:textfile=$work/footer.txt:expansion=none:fontcolor=0x757575:fontsize=28:x=(w-text_w)/2:y=h-120"
ffmpeg -hide_banner -loglevel error -y -f lavfi -i "color=c=white:s=1240x1754:d=1" \
  -vf "$filter" -frames:v 1 -q:v 4 "$work/page.jpg"
mkdir -p "$(dirname "$output")"
"$writer" "$work/page.jpg" "$work/lesson.pdf" "$title"
mv "$work/lesson.pdf" "$output"
