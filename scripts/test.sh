#!/usr/bin/env bash
# Builds everything and runs the whole test suite: a normal build, then the same tests
# under AddressSanitizer + UndefinedBehaviorSanitizer, then the extra steps in
# scripts/test.d/ (short fuzzing runs and the like). Installs missing packages first.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc 2>/dev/null || echo 2)

echo "== dependencies"
scripts/deps.sh --tests

run_suite() {  # run_suite BUILD_DIR TARGET [cmake args...]
  local dir=$1 target=$2; shift 2
  echo "== configure $dir"
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  echo "== build $dir"
  cmake --build "$dir" -j "$jobs" --target "$target"
  echo "== test $dir"
  (cd "$dir" && ctest --output-on-failure --no-tests=error -j "$jobs" --timeout 900)
}

# Both builds precompile the standard, JSON and GoogleTest headers, and link with gold (part
# of binutils) where it is installed: the default linker is several times slower.
common=(-DSKX_PCH=ON)
command -v ld.gold >/dev/null && common+=(-DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=gold)
# ccache, where it is installed, keeps every compile between runs (its folder is kept across
# runs on developers' and CI machines). It caches compiles that use a precompiled header only
# when told that __DATE__/__TIME__ and the header's own macros do not matter; the include_file
# entries let it cache files of a fresh checkout, whose times are all "just now". The base
# folder and the unhashed working folder let a clone at another path reuse the same entries
# (the debug line tables then name the first clone's folder, which no test reads).
if command -v ccache >/dev/null; then
  common+=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
  export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=1
fi

# The optimised suite builds everything (apps and benchmarks included, so that they keep
# compiling), at -O1 and without debug information: -O2 costs a fifth more compile time and
# does not make the suite faster.
run_suite build all "${common[@]}" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -DNDEBUG" \
  -DSKX_TESTS=ON -DSKX_BENCH=ON
# The sanitizer suite builds only what the tests run, with line tables only (-g1): enough for
# the sanitizers' stack traces, and a tenth less compile time than full debug information.
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  run_suite build-asan skx_test_programs "${common[@]}" \
  -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DSKX_SANITIZE=ON -DSKX_TESTS=ON -DSKX_BENCH=OFF

for step in scripts/test.d/*.sh; do
  [ -e "$step" ] || continue
  echo "== $step"
  bash "$step"
done
echo "== all tests passed"
