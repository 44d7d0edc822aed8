#!/usr/bin/env bash
# scripts/test on a small stand-in project: its exit status follows ctest's,
# and every skip is listed after the run with its reason, whichever way it
# was skipped.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
scratch=${ORVELUNE_TEST_TMP:-${TMPDIR:-/tmp}}
mkdir -p "$scratch"
work=$(mktemp -d "$scratch/test-test.XXXXXX")
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/scripts"
cp "$here/../test" "$here/../test-skips" "$work/scripts/"
printf '#!/bin/sh\nexit 0\n' >"$work/scripts/deps"
chmod +x "$work/scripts/"*

# Each test prints what its kind of runner prints.
cat >"$work/cases.sh" <<'CASES'
case "$1" in
  gtest)
    printf '%s\n' '[ RUN      ] Midi.Sequencer' 'midi_test.cpp:15: Skipped' 'no ALSA sequencer here' \
      '(/dev/snd/seq is missing)' '[  SKIPPED ] Midi.Sequencer (0 ms)' '[ RUN      ] Midi.Parse' \
      '[       OK ] Midi.Parse (0 ms)' '[ RUN      ] Midi.Bare' 'midi_test.cpp:40: Skipped' '' \
      '[  SKIPPED ] Midi.Bare (1 ms)' '[  PASSED  ] 1 test.' '[  SKIPPED ] 2 tests, listed below:' \
      '[  SKIPPED ] Midi.Sequencer' '[  SKIPPED ] Midi.Bare' ;;
  xvfb) echo '[  SKIPPED ] Xvfb is not installed (scripts/deps installs it)' ;;
  code) echo 'no camera device'; exit 77 ;;
  fails) echo 'expected 1, got 2'; exit 1 ;;
  passes) echo '[       OK ] All.Good (0 ms)' ;;
esac
CASES
write_project() {
  cat >"$work/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.25)
project(stand_in NONE)
enable_testing()
foreach(kind gtest xvfb code passes $1)
  add_test(NAME \${kind} COMMAND sh "$work/cases.sh" \${kind})
endforeach()
set_tests_properties(xvfb PROPERTIES SKIP_REGULAR_EXPRESSION "^\\\\[  SKIPPED \\\\] Xvfb")
set_tests_properties(code PROPERTIES SKIP_RETURN_CODE 77)
CMAKE
}
export ORVELUNE_TEST_BUILD_DIR=$work/build ORVELUNE_JOBS=2

failures=0
fail() {
  echo "FAILED: $1" >&2
  printf '%s\n' "$2" | sed 's/^/    | /' >&2
  failures=$((failures + 1))
}

write_project ""
status=0
out=$("$work/scripts/test" 2>&1) || status=$?
[[ $status -eq 0 ]] || fail "a run whose tests pass or skip succeeds" "$out"
summary=$(printf '%s\n' "$out" | sed -n '/^orvelune: test: /,$p')
expected='orvelune: test: 4 skipped:
  gtest Midi.Sequencer: no ALSA sequencer here (/dev/snd/seq is missing)
  gtest Midi.Bare: (no reason given)
  xvfb: Xvfb is not installed (scripts/deps installs it)
  code: no camera device'
[[ "$summary" == "$expected" ]] || fail "each skip is listed once with its reason" "$out"

write_project fails
status=0
out=$("$work/scripts/test" 2>&1) || status=$?
[[ $status -ne 0 ]] || fail "a failing test fails the run" "$out"
[[ "$out" == *"expected 1, got 2"* ]] || fail "a failing test shows its output" "$out"
[[ "$out" == *"orvelune: test: 4 skipped:"* ]] || fail "the skips are listed after a failed run too" "$out"

cat >"$work/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.25)
project(stand_in NONE)
enable_testing()
add_test(NAME passes COMMAND sh "$work/cases.sh" passes)
CMAKE
out=$("$work/scripts/test" 2>&1) || fail "a run without skips succeeds" "$out"
[[ "$out" != *"skipped"* ]] || fail "a run without skips lists none" "$out"

# A sanitizer build keeps a folder of its own, and a plain run after it
# builds without the sanitizers.
sanitized() { sed -n 's/^ORVELUNE_SANITIZE:[A-Z]*=//p' "$work/build/$1/CMakeCache.txt" 2>/dev/null; }
out=$(ORVELUNE_SANITIZE=1 ORVELUNE_TEST_BUILD_DIR= "$work/scripts/test" 2>&1) || fail "a sanitizer run succeeds" "$out"
[[ "$(sanitized test-sanitize)" == ON ]] || fail "a sanitizer run builds in build/test-sanitize" "$out"
out=$(ORVELUNE_TEST_BUILD_DIR= "$work/scripts/test" 2>&1) || fail "a plain run succeeds" "$out"
[[ "$(sanitized test)" == OFF && "$(sanitized test-sanitize)" == ON ]] ||
  fail "a plain run after a sanitizer run builds without the sanitizers" "$out"

exit $((failures > 0))
