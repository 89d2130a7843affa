#!/usr/bin/env bash
# Builds everything and runs the whole test suite: the product built as a plain build does
# (checking every file's includes) with its own checks, then the suite under AddressSanitizer
# + UndefinedBehaviorSanitizer in a clang build that also makes the fuzz targets, then the
# extra steps in scripts/test.d/ (short fuzzing runs and the like). Installs missing packages
# first. Each step says how many seconds the command has run.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc 2>/dev/null || echo 2)

step() { echo "== $* (at ${SECONDS} s)"; }

make_build() {  # make_build BUILD_DIR "TARGET..." [cmake args...]
  local dir=$1 targets
  read -ra targets <<< "$2"
  shift 2
  step "configure $dir"
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  step "build $dir"
  cmake --build "$dir" -j "$jobs" --target "${targets[@]}"
}

run_tests() {  # run_tests BUILD_DIR [ctest args...]
  local dir=$1
  shift
  step "test $dir"
  (cd "$dir" && ctest --output-on-failure --no-tests=error -j "$jobs" --timeout 900 "$@")
}

step dependencies
scripts/deps.sh --tests

# Both builds link with gold (part of binutils) where it is installed: the default linker is
# several times slower.
common=()
command -v ld.gold >/dev/null && common+=(-DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=gold)
# ccache, where it is installed, keeps every compile between runs (its folder is kept across
# runs on developers' and CI machines). It caches compiles that use a precompiled header only
# when told that __DATE__/__TIME__ and the header's own macros do not matter; the include_file
# entries let it cache files of a fresh checkout, whose times are all "just now". The base
# folder and the unhashed working folder let a clone at another path reuse the same entries
# (the debug line tables then name the first clone's folder, which no test reads); the unity
# build's generated files name the sources by their full path, so its compiles are reused
# from the same checkout path only.
if command -v ccache >/dev/null; then
  common+=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
  export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=1
fi

# The product (libraries, apps and benchmarks; not the test programs), at -O1 and without
# debug information, each file compiled on its own without precompiled headers as a plain
# build does: this is the build that checks every file includes what it uses. The test
# programs are built once, in the sanitizer build below; here run the product's own checks: the
# balance tool's short sweep (ctest label "product") and a whole scripted game played twice by
# the game as built, whose dumps must match.
make_build build skx_product_programs "${common[@]}" -DSKX_PCH=OFF -DCMAKE_UNITY_BUILD=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -DNDEBUG" \
  -DSKX_TESTS=ON -DSKX_BENCH=ON
run_tests build -L product
step "determinism of the game as built"
scripts/check-determinism.sh
# The suite and the fuzz targets share one clang build: every file carries AddressSanitizer,
# UndefinedBehaviorSanitizer and the fuzzer's coverage, so the libraries compile once for
# both, and at -O1 the suite runs in under half the time it takes unoptimised. It builds only
# what the tests run and the fuzz targets, with line tables only (all the sanitizers' reports
# need), precompiled standard, JSON and GoogleTest headers, and each target's files compiled a
# few at a time as one (a unity build: a quarter less compile time); the fuzz step
# (scripts/test.d/fuzz.sh) then uses this build.
CC=clang CXX=clang++ make_build build-sanitize "skx_test_programs skx_fuzz_targets" "${common[@]}" \
  -DSKX_PCH=ON -DCMAKE_UNITY_BUILD=ON \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -gline-tables-only -DNDEBUG" \
  -DSKX_SANITIZE=ON -DSKX_FUZZ=ON -DSKX_TESTS=ON -DSKX_BENCH=OFF
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  run_tests build-sanitize
export FUZZ_BUILD=build-sanitize

for extra in scripts/test.d/*.sh; do
  [ -e "$extra" ] || continue
  step "$extra"
  bash "$extra"
done
step "all tests passed"
