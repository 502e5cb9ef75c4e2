#!/usr/bin/env bash
# make bench, after the build: every figure of the client against its limit on
# this machine, in one run. The micro-benchmarks (Google Benchmark, offscreen),
# then on a virtual X display with OpenGL (Mesa): launch to first frame
# against a bare Qt Quick window, with OpenGL and with the software scene
# graph, in alternating runs; resident and proportional memory on the home of
# a student with 100 purchases and with a lesson playing, against the bare
# window (and, with a lesson playing, against the bare window plus the mpv
# command line playing the same lesson); the first frame of a lesson against
# the mpv command line on the same stream, with both render APIs, the second
# lesson's (after the first's end and the next lesson's offer, in a new player
# as the course screen gives it) against the first's, a downloaded lesson's
# first frame against the same lesson streamed (and unsealing's share of a
# core), and a seek of 5 s against the mpv command line's; scrolling the
# course of 10,000 items; and the home of 1,000 purchases from the reply to
# the grid on screen.
# The table goes to BUILD_DIR/summary.md and is printed at the end; the raw
# samples stay in BUILD_DIR/bench/. BENCH_RUNS (7) sets the runs of each
# start and video figure; BENCH_ARGS goes to Google Benchmark; BENCH_PARTS
# measures only some of "micro start memory video scroll home" and keeps the
# earlier samples of the others.
# Exit code 1 when a goal is missed.
set -euo pipefail
build_dir=$(realpath "${1:-build-bench}")
runs=${BENCH_RUNS:-7}
source_dir=$(realpath "$(dirname "$0")/..")
out="$build_dir/bench"
samples="$out/samples.tsv"
parts=" ${BENCH_PARTS:-micro start memory video scroll home} "
measures() { [[ $parts == *" $1 "* ]]; }
mkdir -p "$out"
# The samples of the parts not measured this time are kept.
kept=$(grep -v -E "^($(
  for part in start memory video scroll home; do
    if measures "$part"; then
      case $part in
        start) echo -n 'start-|' ;;
        memory) echo -n 'rss-|pss-|' ;;
        video) echo -n 'video-|lesson2-|seek-|unseal-|' ;;
        scroll) echo -n 'scroll-|' ;;
        home) echo -n 'home-|' ;;
      esac
    fi
  done
)none)" "$samples" 2>/dev/null || true)
printf '%s' "${kept:+$kept$'\n'}" >"$samples"
sample() { printf '%s\t%s\t%s\n' "$1" "$2" "$3" >>"$samples"; }

if measures micro; then
  echo "bench: micro-benchmarks"
  # shellcheck disable=SC2086 # BENCH_ARGS holds separate flags
  QT_QPA_PLATFORM=offscreen "$build_dir/merdiva_bench" --benchmark_repetitions=5 \
    --benchmark_out="$out/micro.json" --benchmark_out_format=json ${BENCH_ARGS:-}
fi

# shellcheck source=xsession.sh
source "$source_dir/scripts/xsession.sh"
unset QT_QPA_PLATFORM QT_QUICK_BACKEND
bare="$build_dir/merdiva_bench_bare_window"
# A desktop session has a session bus; without one, every program that asks
# for it (the client's notifications, Qt's accessibility bridge in both) waits
# for a failed attempt to start one.
start_session_bus
start_platform --many-purchases

if measures start; then
  echo "bench: launch to first frame ($runs runs each, alternating)"
  start_home="$work/start-home"
  mkdir -p "$start_home/.config/Merdiva/merdiva_edu_app"
  printf '[General]\nlocale=ar\n' >"$start_home/.config/Merdiva/merdiva_edu_app/locale.ini"
  launch() {
    HOME=$start_home XDG_CONFIG_HOME=$start_home/.config XDG_DATA_HOME=$start_home/.local/share \
      "$build_dir/merdiva_bench_launch" "$@"
  }
  for backend in gl sw; do
    if [[ $backend == sw ]]; then export QT_QUICK_BACKEND=software; fi
    # A first run of each, not counted: the caches of the system are warm for both.
    launch "$client" >/dev/null
    launch "$bare" >/dev/null
    for _ in $(seq "$runs"); do
      sample "start-$backend" ours "$(launch "$client")"
      sample "start-$backend" limit "$(launch "$bare")"
    done
    unset QT_QUICK_BACKEND
  done
fi

# set_size KIND PID...: the sum of the resident (Rss) or proportional (Pss)
# sets of the PIDs, in MB.
set_size() {
  local kind=$1
  shift
  for pid in "$@"; do awk "/^$kind:/ {print \$2 / 1024}" "/proc/$pid/smaps_rollup"; done | awk '{s += $1} END {print s}'
}
# memory NAME SIDE PID...: the resident and proportional sets, summed over the PIDs.
memory() {
  local name=$1 side=$2
  shift 2
  sample "rss-$name" "$side" "$(set_size Rss "$@")"
  sample "pss-$name" "$side" "$(set_size Pss "$@")"
}
# mpv_command BACKEND: sets mpv_command to the mpv command line as the
# client's engine is set up: no configuration, scripts or on-screen
# controller, the same buffers and referrer, the output of the render API (gl
# or sw) that the client uses. An array rather than a function, so that a
# command started in the background is mpv itself ($! its PID).
mpv_command() {
  local vo=(--vo=gpu --gpu-sw=yes)
  [[ $1 == sw ]] && vo=(--vo=x11)
  mpv_command=(mpv --no-config --ytdl=no --load-scripts=no --osc=no "${vo[@]}" --geometry=912x513
    --demuxer-max-bytes=32MiB --demuxer-max-back-bytes=16MiB --referrer="$MERDIVA_WEB_ORIGIN/")
}
# wait_for_log PATTERN SINCE_LINE: until the platform's log has PATTERN after that line.
wait_for_log() {
  for _ in $(seq 300); do
    tail -n +"$2" "$work/platform.log" | grep -q "$1" && return 0
    sleep 0.1
  done
  echo "bench: the platform never saw $1" >&2
  exit 1
}
log_lines() { wc -l <"$work/platform.log"; }

if measures memory; then
  echo "bench: memory (3 runs each)"
  for _ in 1 2 3; do
    since=$(log_lines)
    open_client ar 501000100
    wait_for_log 'panel/webinars/purchases -> 200' "$since"
    # The course pictures and the notifications settle in the meantime.
    sleep 5
    memory home ours "$client_pid"
    close_client

    since=$(log_lines)
    open_client ar 501234567
    sleep 3
    # The first purchased course, then its first lesson (the tour's positions).
    click 990 226
    sleep 2
    click 373 270
    wait_for_log 'GET /hls/.*seg_[0-9]*\.ts -> 20' "$since"
    sleep 8
    memory lesson ours "$client_pid"
    close_client

    "$bare" >/dev/null 2>&1 &
    bare_pid=$!
    pids+=("$bare_pid")
    sleep 5
    memory home limit "$bare_pid"
    # The same lesson played by the mpv command line beside the bare window.
    mpv_command gl
    "${mpv_command[@]}" --loop-file=inf "$MERDIVA_WEB_ORIGIN/hls/py-intro/master.m3u8" >/dev/null 2>&1 &
    mpv_pid=$!
    pids+=("$mpv_pid")
    sleep 8
    kill -0 "$mpv_pid" || { echo "bench: the mpv command line stopped playing" >&2; exit 1; }
    memory lesson limit "$bare_pid" "$mpv_pid"
    kill "$mpv_pid" "$bare_pid"
    wait "$mpv_pid" "$bare_pid" 2>/dev/null || true
  done
fi

if measures video; then
  echo "bench: first frame of a lesson ($runs runs each)"
  lesson="$MERDIVA_WEB_ORIGIN/hls/py-intro/master.m3u8"
  for backend in gl sw; do
    # The engine's own OpenGL output refuses Mesa's software rasteriser unless told (mpv_command).
    if [[ $backend == sw ]]; then export QT_QUICK_BACKEND=software; fi
    mpv_command "$backend"
    "$build_dir/player_harness" --measure "$runs" >"$out/player-$backend.txt" 2>"$out/player-$backend.log"
    awk '/^first frame/ {print $3}' "$out/player-$backend.txt" | while read -r ms; do sample "video-$backend" ours "$ms"; done
    for run in $(seq "$runs"); do
      log="$out/mpv-$backend-$run.log"
      rm -f "$log"
      # It ends with an error where the display has no sound device; its log
      # tells whether the frame was shown.
      "${mpv_command[@]}" --frames=1 --log-file="$log" "$lesson" >/dev/null 2>&1 || true
      # From opening the stream to the first frame on screen, by the engine's own clock.
      ms=$(awk -F'[][]' '
        /\[ffmpeg\] Opening http/ && !opened { opened = $2 }
        /first video frame after restart shown/ { print ($2 - opened) * 1000; exit }' "$log")
      if [[ -z $ms ]]; then echo "bench: mpv showed no frame (see $log)" >&2; exit 1; fi
      sample "video-$backend" limit "$ms"
    done
    unset QT_QUICK_BACKEND
  done

  echo "bench: a downloaded lesson's first frame against the same lesson streamed, and unsealing ($runs runs each, OpenGL)"
  "$build_dir/player_harness" --lesson offline-lesson --offline "$runs" >"$out/offline.txt" 2>"$out/offline.log"
  awk '/^streamed first frame/ {print $4}' "$out/offline.txt" | while read -r ms; do sample video-offline limit "$ms"; done
  awk '/^downloaded first frame/ {print $4}' "$out/offline.txt" | while read -r ms; do sample video-offline ours "$ms"; done
  sample unseal-share ours "$(awk '/^unsealing-720p/ {print $2}' "$out/offline.txt")"

  echo "bench: the second lesson after the first and its offer, and a seek of 5 s ($runs runs each, OpenGL)"
  for _ in $(seq "$runs"); do
    "$build_dir/player_harness" --switch-to py-variables >"$out/switch.txt" 2>>"$out/switch.log"
    sample lesson2-gl limit "$(awk '/^first lesson/ {print $3}' "$out/switch.txt")"
    sample lesson2-gl ours "$(awk '/^second lesson [0-9]/ {print $3}' "$out/switch.txt")"
  done
  long_lesson="$MERDIVA_WEB_ORIGIN/hls/player-long/master.m3u8"
  for run in $(seq "$runs"); do
    "$build_dir/player_harness" --lesson player-long --seek >"$out/seek.txt" 2>>"$out/seek.log"
    sample seek-gl ours "$(awk '/^seek/ {print $2}' "$out/seek.txt")"
    # mpv's own seek: from the command, sent once it plays, to the first frame
    # shown after it, by the engine's clock.
    log="$out/mpv-seek-$run.log"
    socket="$work/mpv-seek.sock"
    rm -f "$log" "$socket"
    mpv_command gl
    "${mpv_command[@]}" --input-ipc-server="$socket" --log-file="$log" "$long_lesson" >/dev/null 2>&1 &
    mpv_pid=$!
    pids+=("$mpv_pid")
    for _ in $(seq 300); do grep -q 'first video frame after restart shown' "$log" 2>/dev/null && break; sleep 0.1; done
    sleep 2
    python3 -c 'import socket, sys; s = socket.socket(socket.AF_UNIX); s.connect(sys.argv[1]); s.sendall(b"{\"command\": [\"seek\", 5]}\n")' "$socket"
    sleep 2
    kill "$mpv_pid" 2>/dev/null || true
    wait "$mpv_pid" 2>/dev/null || true
    ms=$(awk -F'[][]' '
      /Run command: seek/ && !sent { sent = $2 }
      sent && /first video frame after restart shown/ { print ($2 - sent) * 1000; exit }' "$log")
    if [[ -z $ms ]]; then echo "bench: mpv showed no frame after its seek (see $log)" >&2; exit 1; fi
    sample seek-gl limit "$ms"
  done
fi

if measures scroll; then
  echo "bench: scrolling the course of 10,000 items (3 runs)"
  for _ in 1 2 3; do
    line=$("$build_dir/merdiva_bench_course_scroll" 2>>"$out/scroll.log")
    echo "$line" >>"$out/scroll.txt"
    field() { awk -v name="$1" '{for (i = 1; i < NF; i++) if ($i == name) print $(i + 1)}' <<<"$line"; }
    sample scroll-p99 ours "$(field p99)"
    sample scroll-worst ours "$(field worst)"
    sample scroll-work ours "$(field work-p99)"
    sample scroll-swap ours "$(field swap-p99)"
  done
fi

if measures home; then
  echo "bench: the home of 1,000 purchases, reply to grid on screen (3 runs)"
  for _ in 1 2 3; do
    line=$("$build_dir/merdiva_bench_home_grid" 2>>"$out/home.log")
    echo "$line" >>"$out/home.txt"
    sample home-1000 ours "$(awk '{for (i = 1; i < NF; i++) if ($i == "frames") print $(i + 1)}' <<<"$line")"
  done
fi

status=0
"$build_dir/merdiva_bench_summary" "$samples" "$out/micro.json" >"$build_dir/summary.md" || status=$?
echo
cat "$build_dir/summary.md"
echo "bench: $build_dir/summary.md; samples in $out"
exit "$status"
