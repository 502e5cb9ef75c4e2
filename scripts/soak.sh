#!/usr/bin/env bash
# make soak: a signed-in student watches one long lesson for SOAK_MINUTES
# (20 unless set) in a real window on a virtual X display with OpenGL, the
# watermark moving and the connectivity monitor running, while the demo relay
# sends a push message every minute to a notification server on the display.
# Every 10 s the client's resident and proportional memory, its context
# switches (a timer left running shows as a rising rate), threads, open files
# and its D-Bus match rules are sampled into BUILD_DIR/soak/samples.csv. The
# client runs under LeakSanitizer and is asked to end as the desktop session
# would; BUILD_DIR/soak/summary.md gets the figures and the leak report.
# Exit code 1 when the lesson did not play, the client did not end in order,
# a leak was reported, or the match rules grew.
set -euo pipefail
build_dir=$(realpath "${1:-build}")
minutes=${SOAK_MINUTES:-20}
warm_up_minutes=${SOAK_WARM_UP_MINUTES:-3}
out="$build_dir/soak"
source_dir=$(realpath "$(dirname "$0")/..")
mkdir -p "$out"
lsan=$(gcc -print-file-name=liblsan.so)
[[ -f $lsan ]] || { echo "soak: LeakSanitizer's runtime is missing (make deps)" >&2; exit 1; }

# The demo's media with every lesson as one stream long enough for the soak;
# made once per length and kept in the build folder.
media="$out/media-${minutes}m"
if [[ ! -f $media/.complete ]]; then
  echo "soak: making a $((minutes + 3))-minute lesson stream (once)"
  rm -rf "$media"
  mkdir -p "$media/hls"
  cp -r "$build_dir/demo_media/images" "$build_dir/demo_media/files" "$media/"
  bash "$source_dir/demo/media/make_hls.sh" "$media/hls/long" "Soak lesson" \
    /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf /usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf \
    $(((minutes + 3) * 60))
  for lesson in "$build_dir"/demo_media/hls/*/; do cp -al "$media/hls/long" "$media/hls/$(basename "$lesson")"; done
  touch "$media/.complete"
fi

# shellcheck source=xsession.sh
source "$source_dir/scripts/xsession.sh"
unset QT_QPA_PLATFORM QT_QUICK_BACKEND
start_platform --media "$media"
start_notification_server 5
keep_modules="$out/keep_modules.so"
gcc -shared -fPIC -O2 -o "$keep_modules" "$source_dir/scripts/soak_keep_modules.c"
client_env=(LD_PRELOAD="$lsan:$keep_modules"
  LSAN_OPTIONS="suppressions=$source_dir/scripts/lsan.supp:print_suppressions=0:exitcode=23")
open_client ar 501234567
sleep 3
# The first purchased course, then its first lesson (the tour's positions).
click 990 226
sleep 2
click 373 270
for _ in $(seq 300); do grep -q 'First frame' "$work/client.log" && break; sleep 0.1; done
grep -q 'First frame' "$work/client.log" || {
  echo "soak: the lesson did not start playing" >&2
  tail -30 "$work/client.log" >&2
  exit 1
}
out_png() { import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$out/$1.png"; }
eval "$(xdotool getwindowgeometry --shell "$window")"
out_png start

# The client's connection on the session bus, for its match rules.
bus_call() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus "$@" 2>/dev/null
}
client_bus_name=""
for name in $(bus_call org.freedesktop.DBus.ListNames | grep -o '":[0-9.]*"' | tr -d '"'); do
  if [[ $(bus_call org.freedesktop.DBus.GetConnectionUnixProcessID "string:$name" | awk '/uint32/ {print $2}') == "$client_pid" ]]; then
    client_bus_name=$name
  fi
done
match_rules() {
  [[ -n $client_bus_name ]] || { echo -1; return; }
  bus_call org.freedesktop.DBus.Debug.Stats.GetConnectionStats "string:$client_bus_name" \
    | awk '/"MatchRules"/ {getline; print $3; found=1} END {if (!found) print -1}'
}

echo "seconds,rss_kb,pss_kb,context_switches,threads,open_files,match_rules" >"$out/samples.csv"
sample() {
  local status rss switches threads pss files
  status=$(<"/proc/$client_pid/status")
  rss=$(awk '/^VmRSS:/ {print $2}' <<<"$status")
  threads=$(awk '/^Threads:/ {print $2}' <<<"$status")
  switches=$(awk '/ctxt_switches:/ {sum += $2} END {print sum}' <<<"$status")
  pss=$(awk '/^Pss:/ {print $2}' "/proc/$client_pid/smaps_rollup")
  files=$(find "/proc/$client_pid/fd" -mindepth 1 2>/dev/null | wc -l)
  echo "$1,$rss,$pss,$switches,$threads,$files,$(match_rules)" >>"$out/samples.csv"
}

echo "soak: playing for $minutes minutes (samples in $out/samples.csv)"
start=$SECONDS
next_push=60
while ((SECONDS - start < minutes * 60)); do
  kill -0 "$client_pid" 2>/dev/null || { echo "soak: the client ended during the soak" >&2; tail -30 "$work/client.log" >&2; exit 1; }
  sample $((SECONDS - start))
  if ((SECONDS - start >= next_push)); then
    push 1001 "Soak message $((next_push / 60))" "A push message during the lesson"
    next_push=$((next_push + 60))
  fi
  sleep 10
done
sample $((SECONDS - start))
out_png end
sleep 10
out_png end-10s
close_client
cp "$work/client.log" "$out/client.log"

leaks=$(grep -c 'ERROR: LeakSanitizer' "$out/client.log" || true)
shown=$(dunstctl history 2>/dev/null | grep -c '"Soak message' || true)
awk -F, -v warm=$((warm_up_minutes * 60)) -v status="$client_status" -v leaks="$leaks" \
  -v pushed=$((next_push / 60 - 1)) -v minutes="$minutes" '
  NR == 1 { next }
  NR == 2 { rss0 = $2; pss0 = $3; match0 = $7 }
  $1 >= warm && !warmed { warmed = 1; rssw = $2; pssw = $3; t0 = $1; s0 = $4; matchw = $7 }
  $1 >= warm { n++; x += $1 / 60; y += $2; xx += ($1 / 60) ^ 2; xy += $1 / 60 * $2 }
  { last = $0; rss1 = $2; pss1 = $3; t1 = $1; s1 = $4; match1 = $7; threads = $5; files = $6 }
  END {
    slope = n > 1 ? (n * xy - x * y) / (n * xx - x * x) : 0
    rate_warm = "-"; if (t1 > t0) rate_warm = sprintf("%.1f", (s1 - s0) / (t1 - t0))
    printf "# Soak: %d minutes of a playing lesson\n\n", minutes
    printf "| figure | start | after %d min warm-up | end |\n|---|---|---|---|\n", warm / 60
    printf "| resident (MB) | %.1f | %.1f | %.1f |\n", rss0 / 1024, rssw / 1024, rss1 / 1024
    printf "| proportional (MB) | %.1f | %.1f | %.1f |\n", pss0 / 1024, pssw / 1024, pss1 / 1024
    printf "| D-Bus match rules | %s | %s | %s |\n\n", match0, matchw, match1
    printf "- resident memory slope after warm-up: %.1f kB/min (least squares over %d samples)\n", slope, n
    printf "- context switches per second after warm-up: %s; threads at the end: %s; open files: %s\n", rate_warm, threads, files
    printf "- push messages sent: %d; exit code when asked to end: %s; LeakSanitizer reports: %d\n", pushed, status, leaks
  }' "$out/samples.csv" >"$out/summary.md"
echo "- notifications shown by the server: $shown" >>"$out/summary.md"
cat "$out/summary.md"
echo "soak: pictures $out/start.png, $out/end.png, $out/end-10s.png; client log $out/client.log"

failed=0
if [[ $client_status != 0 ]]; then echo "soak: the client ended with exit code $client_status" >&2; failed=1; fi
if ((leaks > 0)); then echo "soak: LeakSanitizer reported leaks (see $out/client.log)" >&2; failed=1; fi
read -r first_rules last_rules < <(awk -F, 'NR == 2 {a = $7} END {print a, $7}' "$out/samples.csv")
if ((last_rules > first_rules)); then echo "soak: D-Bus match rules grew from $first_rules to $last_rules" >&2; failed=1; fi
exit $failed
