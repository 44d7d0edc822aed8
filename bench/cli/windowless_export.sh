#!/usr/bin/env bash
# Times the windowless export of a 5-second 720p clip through a look against
# ffmpeg transcoding the same clip to the same codec, in one run. By hand:
#   bench/cli/windowless_export.sh [prores|prores4444|h264|hevc]   (default h264)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
codec=${1:-h264}
case "$codec" in
  prores) encoder=(-c:v prores_ks -profile:v 3) ext=mov ;;
  prores4444) encoder=(-c:v prores_ks -profile:v 4 -pix_fmt yuva444p10le) ext=mov ;;
  h264) encoder=(-c:v libx264) ext=mp4 ;;
  hevc) encoder=(-c:v libx265) ext=mp4 ;;
  *) echo "usage: $0 [prores|prores4444|h264|hevc]" >&2; exit 2 ;;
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
ffmpeg -nostdin -loglevel error -f lavfi -i testsrc2=size=1280x720:rate=30 \
  -f lavfi -i sine=frequency=440:sample_rate=48000 -t 5 \
  -c:v libx264 -pix_fmt yuv420p -c:a aac -shortest "$work/clip.mp4"

seconds() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$(seconds)" 'BEGIN { print b - a }'; }

start=$(seconds)
"$program" --open "$work/clip.mp4" --preset "Living Room TV" --codec "$codec" \
  --export "$work/orvelune.$ext" >/dev/null
orvelune=$(elapsed "$start")

start=$(seconds)
ffmpeg -nostdin -loglevel error -i "$work/clip.mp4" "${encoder[@]}" -c:a aac "$work/ffmpeg.$ext"
ffmpeg_time=$(elapsed "$start")

printf 'codec %s, 5 s of 1280x720 at 30 fps\n' "$codec"
printf '  orvelune --export  %8.2f s\n' "$orvelune"
printf '  ffmpeg transcode   %8.2f s\n' "$ffmpeg_time"
awk -v a="$orvelune" -v b="$ffmpeg_time" 'BEGIN { printf "  ratio              %8.2f\n", a / b }'
