#!/usr/bin/env bash
# Builds everything and runs the whole test suite: a normal build, then the same tests
# under AddressSanitizer + UndefinedBehaviorSanitizer, then the extra steps in
# scripts/test.d/ (short fuzzing runs and the like). Installs missing packages first.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc 2>/dev/null || echo 2)

echo "== dependencies"
scripts/deps.sh --tests

run_suite() {  # run_suite BUILD_DIR [cmake args...]
  local dir=$1; shift
  echo "== configure $dir"
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  echo "== build $dir"
  cmake --build "$dir" -j "$jobs"
  echo "== test $dir"
  (cd "$dir" && ctest --output-on-failure --no-tests=error -j "$jobs" --timeout 900)
}

# The optimised suite is built without debug information (a third of its compile time);
# the sanitizer suite below keeps it for its stack traces.
run_suite build -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -DNDEBUG" \
  -DSKX_TESTS=ON -DSKX_BENCH=ON
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  run_suite build-asan -DCMAKE_BUILD_TYPE=Debug -DSKX_SANITIZE=ON -DSKX_TESTS=ON -DSKX_BENCH=OFF

for step in scripts/test.d/*.sh; do
  [ -e "$step" ] || continue
  echo "== $step"
  bash "$step"
done
echo "== all tests passed"
