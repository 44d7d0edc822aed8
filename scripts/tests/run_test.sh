#!/usr/bin/env bash
# scripts/run on a small stand-in project: Ninja's status line on a terminal,
# nothing when the build is up to date or the caller is not a terminal, and
# the compiler's message when a quiet build fails.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
scratch=${ORVELUNE_TEST_TMP:-${TMPDIR:-/tmp}}
mkdir -p "$scratch"
work=$(mktemp -d "$scratch/run-test.XXXXXX")
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/scripts"
cp "$here/../run" "$work/scripts/run"
printf '#!/bin/sh\nexit 0\n' >"$work/scripts/deps"
chmod +x "$work/scripts/run" "$work/scripts/deps"
cat >"$work/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(stand_in C)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
add_executable(orvelune main.c)
add_executable(orvelune_test_card card.c)
CMAKE
printf '#include <stdio.h>\nint main(int c, char** v) { printf("ran with %%s\\n", c > 1 ? v[1] : "-"); return 0; }\n' \
  >"$work/main.c"
printf 'int main(void) { return 0; }\n' >"$work/card.c"
export ORVELUNE_RUN_BUILD_DIR=$work/build TERM=xterm

failures=0
fail() {
  echo "FAILED: $1" >&2
  printf '%s\n' "$2" | sed 's/^/    | /' >&2
  failures=$((failures + 1))
}
on_terminal() { script -qec "$work/scripts/run $1" /dev/null | tr -d '\r'; }

said=$(on_terminal --first)
[[ "$said" =~ \[[0-9]+/[0-9]+\] ]] || fail "a build on a terminal shows Ninja's status" "$said"
[[ "$said" == *"ran with --first" ]] || fail "the program runs after the build" "$said"

said=$(on_terminal --again)
[[ "$said" == "ran with --again" ]] || fail "an up-to-date build on a terminal says nothing" "$said"

touch "$work/main.c"
out=$("$work/scripts/run" --piped 2>"$work/err")
[[ "$out" == "ran with --piped" && ! -s "$work/err" ]] ||
  fail "a build not on a terminal says nothing" "$out$(cat "$work/err")"

echo 'this is not C' >>"$work/main.c"
if "$work/scripts/run" --broken >"$work/out" 2>"$work/err"; then
  fail "a failed quiet build fails the run" "$(cat "$work/out")"
fi
grep -q "main.c" "$work/err" && grep -q "orvelune: run: the build failed" "$work/err" ||
  fail "a failed quiet build shows the compiler's message" "$(cat "$work/err")"

exit $((failures > 0))
