#!/usr/bin/env bash
# Times the windowless export of a 5-second 720p clip through a look against
# ffmpeg transcoding the same clip to the same codec, in time and in
# processor time; with --runs N the two take turns N times and the medians
# are compared, as one pair's ratio moves with either program's luck. With
# --memory, compares instead the peak memory of exporting 3 s of 1080p with
# ffmpeg's for the same transcode, and tells what each held at its peak;
# --sizes takes the export to each size in turn (1 s each), --heavy through
# Living Room TV with in-range settings that take gigabytes, and each row
# says whether the look was drawn at lower detail, against the 2 GiB the
# whole process may hold.
# By hand:
#   bench/cli/windowless_export.sh [--runs N | --memory [--sizes 640x360,1920x1080,3840x2160] [--heavy]]
#                                  [prores|prores4444|h264|hevc]   (default h264, 1 run)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
mode=time
runs=1
sizes=''
heavy=''
case "${1:-}" in
  --memory)
    mode=memory
    shift
    while [[ "${1:-}" == --sizes || "${1:-}" == --heavy ]]; do
      if [[ $1 == --heavy ]]; then
        heavy=sensorResolution=4320,scanlines=1200,footageResolution=2160,feedback=0.9,feedbackMode=0,feedbackDepth=16,frameHold=8,echoTaps=24,carrier=0.92,carrierFrequency=5.66,carrierLumaFM=-2.08
        shift
      else
        sizes=${2:-}
        shift 2
      fi
    done
    ;;
  --runs)
    runs=${2:-}
    if ! [[ "$runs" =~ ^[1-9][0-9]*$ ]]; then
      echo "--runs takes a count of 1 or more" >&2
      exit 2
    fi
    shift 2
    ;;
esac
codec=${1:-h264}
case "$codec" in
  prores) encoder=(-c:v prores_ks -profile:v 3) ext=mov ;;
  prores4444) encoder=(-c:v prores_ks -profile:v 4 -pix_fmt yuva444p10le) ext=mov ;;
  h264) encoder=(-c:v libx264) ext=mp4 ;;
  hevc) encoder=(-c:v libx265) ext=mp4 ;;
  *) echo "usage: $0 [--runs N | --memory [--sizes LIST] [--heavy]] [prores|prores4444|h264|hevc]" >&2; exit 2 ;;
esac

# ORVELUNE_PROGRAM names an orvelune already built; otherwise an optimised
# one is built here.
program=${ORVELUNE_PROGRAM:-}
if [[ -z "$program" ]]; then
  "$root/scripts/deps"
  build=${ORVELUNE_BENCH_BUILD_DIR:-$root/build/bench}
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DORVELUNE_BUILD_BENCH=ON -DORVELUNE_BUILD_TESTS=OFF >/dev/null
  cmake --build "$build" --target orvelune >/dev/null
  program=$build/bin/orvelune
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A clip of the size and seconds asked, in $work/clip.mp4.
make_clip() {
  rm -f "$work/clip.mp4"
  ffmpeg -nostdin -loglevel error -f lavfi -i testsrc2=size=$1:rate=30 \
    -f lavfi -i sine=frequency=440:sample_rate=48000 -t $2 \
    -c:v libx264 -pix_fmt yuv420p -c:a aac -shortest "$work/clip.mp4"
}
if [[ $mode == time ]]; then
  make_clip 1280x720 5
elif [[ -z $sizes ]]; then
  make_clip 1920x1080 3
fi

# Runs the command and prints its time and its processor time (user and
# system, its threads summed): on a loaded machine the time follows the
# load, the processor time far less.
timed() {
  local TIMEFORMAT='%R %U %S'
  { time "$@" >/dev/null 2>&3; } 3>&2 2>"$work/time" || return
  awk 'END { printf "%s %.2f\n", $1, $2 + $3 }' "$work/time"
}

# The median of each column of whitespace-separated numbers on stdin.
medians() {
  awk '{ for (i = 1; i <= NF; ++i) v[i, NR] = $i; n = NF }
       END { for (i = 1; i <= n; ++i) {
               for (j = 1; j <= NR; ++j) c[j] = v[i, j]
               for (j = 2; j <= NR; ++j) for (k = j; k > 1 && c[k - 1] > c[k]; --k) { t = c[k]; c[k] = c[k - 1]; c[k - 1] = t }
               m = NR % 2 ? c[(NR + 1) / 2] : (c[NR / 2] + c[NR / 2 + 1]) / 2
               printf "%s%.2f", (i > 1 ? " " : ""), m } print "" }'
}

if [[ $mode == time ]]; then
  printf 'codec %s, 5 s of 1280x720 at 30 fps\n' "$codec"
  printf '                         time  processor\n'
  : >"$work/pairs"
  for ((run = 1; run <= runs; ++run)); do
    rm -f "$work/orvelune.$ext" "$work/ffmpeg.$ext"
    orvelune=$(timed "$program" --open "$work/clip.mp4" --preset "Living Room TV" --codec "$codec" \
      --export "$work/orvelune.$ext")
    ffmpeg_time=$(timed ffmpeg -nostdin -loglevel error -i "$work/clip.mp4" "${encoder[@]}" -c:a aac "$work/ffmpeg.$ext")
    echo "$orvelune $ffmpeg_time" >>"$work/pairs"
    if ((runs > 1)); then
      awk -v r="$run" -v l="$(cut -d' ' -f1 /proc/loadavg)" '{ printf "  run %d (load %s)     %6.2f s %8.2f s   ffmpeg %5.2f s %6.2f s   ratio %5.2f\n",
        r, l, $1, $2, $3, $4, $1 / $3 }' <<<"$orvelune $ffmpeg_time"
    fi
  done
  read -r o_time o_cpu f_time f_cpu < <(medians <"$work/pairs")
  label=''
  ((runs > 1)) && label=" (median of $runs)"
  printf '  orvelune --export  %8.2f s %8.2f s%s\n' "$o_time" "$o_cpu" "$label"
  printf '  ffmpeg transcode   %8.2f s %8.2f s%s\n' "$f_time" "$f_cpu" "$label"
  awk -v ot="$o_time" -v oc="$o_cpu" -v ft="$f_time" -v fc="$f_cpu" \
    'BEGIN { printf "  ratio              %8.2f   %8.2f   (goal at most 5 in time)\n", ot / ft, oc / fc }'
  exit 0
fi

# Runs the command and watches its memory every 50 ms. Prints the peak
# resident size and, as it stood when the resident size was largest, the
# anonymous part (the heap, with the software device's textures and buffers,
# the decoded and encoded frames and the encoder's own), the part mapped
# from files (the program and its libraries, the driver's compiler among
# them) and the threads. Its standard error goes to $work/err.
peak_of() {
  "$@" >/dev/null 2>"$work/err" &
  local pid=$! status=/proc/$! peak=0 hwm rss anon file threads line
  local at_peak="0 0 0"
  while kill -0 "$pid" 2>/dev/null; do
    if line=$(awk '/^VmHWM:/ { h = $2 } /^VmRSS:/ { r = $2 } /^RssAnon:/ { a = $2 }
                   /^RssFile:/ { f = $2 } /^Threads:/ { t = $2 }
                   END { print h, r, a, f, t }' "$status/status" 2>/dev/null); then
      read -r hwm rss anon file threads <<<"$line"
      if [[ -n "$hwm" && $hwm -gt $peak ]]; then peak=$hwm; fi
      if [[ -n "$rss" && $rss -ge ${at_peak%% *} ]]; then at_peak="$rss $anon $file $threads"; fi
    fi
    sleep 0.05
  done
  wait "$pid"
  echo "$peak $at_peak"
}

mib() { awk -v k="$1" 'BEGIN { printf "%7.0f MiB", k / 1024 }'; }
look=(--preset "Living Room TV")
[[ -n $heavy ]] && look+=(--set "$heavy")

if [[ -n $sizes ]]; then
  printf 'codec %s, 1 s at 30 fps, Living Room TV%s: peak resident memory\n' "$codec" "${heavy:+ (heavy)}"
  printf '                 orvelune   detail     ffmpeg   against 2 GiB  load\n'
  for size in ${sizes//,/ }; do
    make_clip "$size" 1
    rm -f "$work/orvelune.$ext" "$work/ffmpeg.$ext"
    read -r o_peak _ < <(peak_of "$program" --open "$work/clip.mp4" "${look[@]}" --codec "$codec" \
      --export "$work/orvelune.$ext")
    detail=whole
    grep -q "Rendered at lower detail to save memory" "$work/err" && detail=lower
    read -r f_peak _ < <(peak_of ffmpeg -nostdin -loglevel error -i "$work/clip.mp4" "${encoder[@]}" -c:a aac \
      "$work/ffmpeg.$ext")
    verdict=within
    ((o_peak > 2097152)) && verdict=OVER
    printf '  %-11s %s  %-6s %s  %-13s %s\n' "$size" "$(mib "$o_peak")" "$detail" "$(mib "$f_peak")" "$verdict" \
      "$(cut -d' ' -f1 /proc/loadavg)"
  done
  exit 0
fi

read -r o_peak _ o_anon o_file o_threads < <(peak_of "$program" --open "$work/clip.mp4" \
  "${look[@]}" --codec "$codec" --export "$work/orvelune.$ext")
read -r f_peak _ f_anon f_file f_threads < <(peak_of ffmpeg -nostdin -loglevel error \
  -i "$work/clip.mp4" "${encoder[@]}" -c:a aac "$work/ffmpeg.$ext")

printf 'codec %s, 3 s of 1920x1080 at 30 fps: peak resident memory\n' "$codec"
printf '                      peak     anonymous  from files  threads\n'
printf '  orvelune --export  %s  %s  %s  %5d\n' "$(mib "$o_peak")" "$(mib "$o_anon")" "$(mib "$o_file")" "$o_threads"
printf '  ffmpeg transcode   %s  %s  %s  %5d\n' "$(mib "$f_peak")" "$(mib "$f_anon")" "$(mib "$f_file")" "$f_threads"
awk -v a="$o_peak" -v b="$f_peak" 'BEGIN { printf "  ratio              %8.2f (goal at most 1.5)\n", a / b }'
