#!/usr/bin/env bash
# The layering check (cmake/OrveluneLayers.cmake) on a small stand-in tree:
# each deliberately wrong link fails the configuration with a message that
# names it; the allowed links pass.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
scratch=${ORVELUNE_TEST_TMP:-${TMPDIR:-/tmp}}
mkdir -p "$scratch"
work=$(mktemp -d "$scratch/layers-test.XXXXXX")
trap 'rm -rf "$work"' EXIT

tree=$work/tree
mkdir -p "$tree/base" "$tree/engine" "$tree/modules/ov-model" "$tree/modules/ov-views"
touch "$tree/empty.c"
cat >"$tree/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.25)
project(stand_in C)
list(APPEND CMAKE_MODULE_PATH "$here/../../cmake")
include(OrveluneLayers)
add_library(Qt6::Widgets INTERFACE IMPORTED)
add_library(PkgConfig::TOOLKIT INTERFACE IMPORTED)
set_target_properties(PkgConfig::TOOLKIT PROPERTIES INTERFACE_LINK_LIBRARIES Qt6::Widgets)
add_subdirectory(base)
add_subdirectory(engine)
add_subdirectory(modules/ov-model)
add_subdirectory(modules/ov-views)
# The link under test, made from the top folder as well as from the target's own.
if(FROM AND TO)
  target_link_libraries(\${FROM} PRIVATE \${TO})
endif()
orvelune_check_layers()
CMAKE
echo 'add_library(ov_fs STATIC ../empty.c)' >"$tree/base/CMakeLists.txt"
printf 'add_library(orvelune_media STATIC ../empty.c)\ntarget_link_libraries(orvelune_media PRIVATE ov_fs)\n' \
  >"$tree/engine/CMakeLists.txt"
echo 'add_library(ov_model STATIC ../../empty.c)' >"$tree/modules/ov-model/CMakeLists.txt"
echo 'add_library(ov_views STATIC ../../empty.c)' >"$tree/modules/ov-views/CMakeLists.txt"

configure() { cmake -S "$tree" -B "$work/build" -DFROM="$1" -DTO="$2" 2>&1; }

failures=0
# from, to, what the message says (empty: the link is allowed)
while IFS='|' read -r from to says; do
  if said=$(configure "$from" "$to"); then
    [[ -z "$says" ]] && continue
    echo "FAILED: $from linking $to passed the check" >&2
  else
    [[ -n "$says" && "$said" == *"$says"* ]] && continue
    echo "FAILED: $from linking $to: expected \"$says\"" >&2
  fi
  printf '%s\n' "$said" | sed 's/^/    | /' >&2
  failures=$((failures + 1))
done <<'CASES'
||
ov_model|ov_fs|
ov_model|orvelune_media|
orvelune_media|ov_model|orvelune_media (engine/) links ov_model, which is made in modules/ov-model/
orvelune_media|Qt6::Widgets|orvelune_media (engine/) links Qt: Qt6::Widgets
orvelune_media|PkgConfig::TOOLKIT|orvelune_media (engine/) links Qt through PkgConfig::TOOLKIT: Qt6::Widgets
orvelune_media|-lQt6Gui|orvelune_media (engine/) links Qt: -lQt6Gui
ov_fs|orvelune_media|ov_fs (base/) links orvelune_media, which is made in engine/
ov_model|ov_views|ov_model links the view library ov_views
CASES

exit $((failures > 0))
