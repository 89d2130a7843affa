#!/usr/bin/env bash
# Fuzz targets, found by convention: every folder fuzz/NAME builds the libFuzzer target
# NAME_fuzz, and tests/fixtures/fuzz/NAME holds its seeds and every input that ever found a
# fault (a file ending in .hex is hex text, '#' lines being comments; any other file is taken
# as it is; an executable file named "generate" is run with the folder to write large inputs
# into, instead of being copied). Uses the build named by FUZZ_BUILD (the test command's
# sanitizer build, configured for fuzzing), or else makes its own clang build (build-fuzz).
#
#   scripts/test.d/fuzz.sh           the test command's step: replays every committed input,
#                                    then a fixed number of runs from a fixed seed, so the
#                                    same tree gives the same verdict on any machine
#   scripts/test.d/fuzz.sh --long    randomised fuzzing for FUZZ_SECONDS per target (default
#                                    600), keeping the grown corpus in build-fuzz/corpus/NAME
#                                    and failing inputs in build-fuzz/artifacts/long/NAME
#                                    (scripts/fuzz-long.sh runs this)
#
# Arguments after the mode name targets to run (default: all). FUZZ_RUNS and FUZZ_SEED change
# the fixed run (defaults below; a target whose every run is slow names its own count in
# fuzz/NAME/fixed-runs); FUZZ_JOBS the build's parallelism.
set -euo pipefail
cd "$(dirname "$0")/../.."

mode=short
if [ "${1:-}" = "--long" ]; then
  mode=long
  shift
fi

build=${FUZZ_BUILD:-build-fuzz}
runs=${FUZZ_RUNS:-60000}
seed=${FUZZ_SEED:-20261224}
seconds=${FUZZ_SECONDS:-600}
jobs=${FUZZ_JOBS:-2}

names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  for dir in fuzz/*/; do
    [ -e "$dir/CMakeLists.txt" ] && names+=("$(basename "$dir")")
  done
fi
if [ ${#names[@]} -eq 0 ]; then
  echo "fuzz: no targets under fuzz/"
  exit 0
fi

# Its own build: line tables are all the debug information the sanitizers' reports need (-g
# costs a seventh more compile time), and -O1 compiles a fifth faster than -O2 with the
# sanitizers' code in. No precompiled headers here: this build checks that the libraries it
# compiles include what they use.
if [ -z "${FUZZ_BUILD:-}" ]; then
  launcher=()
  command -v ccache >/dev/null && launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja "${launcher[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -gline-tables-only -DNDEBUG" -DSKX_SANITIZE=ON -DSKX_FUZZ=ON \
    -DSKX_TESTS=OFF -DSKX_BENCH=OFF >/dev/null
fi
targets=()
for name in "${names[@]}"; do targets+=("${name}_fuzz"); done
cmake --build "$build" -j "$jobs" --target "${targets[@]}"

# copy_inputs FROM TO: the committed inputs of one target as the bytes the target is given.
copy_inputs() {
  local from=$1 to=$2 file
  mkdir -p "$to"
  [ -d "$from" ] || return 0
  for file in "$from"/*; do
    [ -f "$file" ] || continue
    case "$file" in
      */generate) "$file" "$to" ;;
      *.hex) perl -ne 'next if /^#/; s/\s+//g; print pack("H*", $_)' "$file" > "$to/$(basename "$file" .hex)" ;;
      *) cp "$file" "$to/$(basename "$file")" ;;
    esac
  done
}

# Limits for every run: -malloc_limit_mb fails any single allocation above 64 MiB, -rss_limit_mb
# the whole process (sanitizers' memory included); -max_len is fixed so that it does not follow
# the corpus. The per-input timeout only catches hangs: it is far above any real input's time.
limits=(-reload=0 -malloc_limit_mb=64 -rss_limit_mb="${FUZZ_RSS_MB:-2048}" -max_len=65536 -timeout=60)

# libFuzzer keys some of what it learns from comparisons by code address; with address-space
# randomisation two runs from one seed would then mutate differently. The fixed run turns it
# off for the fuzz process when the system lets it.
fixed=(setarch "$(uname -m)" -R)
"${fixed[@]}" true 2>/dev/null || fixed=()

failed=0
for name in "${names[@]}"; do
  binary="$build/fuzz/$name/${name}_fuzz"
  committed="tests/fixtures/fuzz/$name"
  # Failing inputs: the fixed run starts afresh each time; long runs keep what earlier ones found.
  artifacts="$build/artifacts/$mode/$name"
  [ "$mode" = short ] && rm -rf "$artifacts"
  mkdir -p "$artifacts"
  log="$build/$name-$mode.log"

  if [ "$mode" = short ]; then
    # A fresh copy each time: libFuzzer adds what it finds to its first corpus folder, and the
    # fixed run must start from the committed inputs only.
    corpus="$build/replay/$name"
    rm -rf "$corpus"
    copy_inputs "$committed" "$corpus"
    inputs=()
    for file in "$corpus"/*; do [ -f "$file" ] && inputs+=("$file"); done
    echo "== fuzz $name: ${#inputs[@]} committed inputs, then a fixed run from seed $seed"
    if [ ${#inputs[@]} -gt 0 ] && ! "$binary" "${limits[@]}" -artifact_prefix="$artifacts/" "${inputs[@]}" \
        > "$log" 2>&1; then
      tail -n 60 "$log"
      echo "fuzz $name: a committed input fails; see $log"
      failed=1
      continue
    fi
    target_runs=$runs
    [ -f "fuzz/$name/fixed-runs" ] && target_runs=$(cat "fuzz/$name/fixed-runs")
    if ! "${fixed[@]}" "$binary" "$corpus" "${limits[@]}" -runs="$target_runs" -seed="$seed" -print_final_stats=1 \
        -artifact_prefix="$artifacts/" > "$log" 2>&1; then
      tail -n 60 "$log"
      echo "fuzz $name: the target failed; the input is saved under $artifacts/"
      failed=1
      continue
    fi
  else
    corpus="$build/corpus/$name"
    copy_inputs "$committed" "$corpus"
    echo "== fuzz $name: $seconds s, corpus $corpus"
    if ! "$binary" "$corpus" "${limits[@]}" -max_total_time="$seconds" -print_final_stats=1 \
        -artifact_prefix="$artifacts/" > "$log" 2>&1; then
      tail -n 60 "$log"
      echo "fuzz $name: the target failed; the input is saved under $artifacts/."
      echo "Once the fault is mended, commit that input to $committed/ so every test run replays it."
      failed=1
      continue
    fi
  fi
  grep -E '(DONE|^Done|^stat::number_of_executed_units)' "$log" || true
done
exit $failed
