#!/usr/bin/env bash
# A short fuzzing run of the cache-file decoder, seeded from tests/fixtures/nrbf. Builds its
# own clang build (build-nrbf-fuzz). FUZZ_SECONDS sets the length (default 60).
set -euo pipefail
cd "$(dirname "$0")/../.."

build=build-nrbf-fuzz
seconds=${FUZZ_SECONDS:-60}
jobs=${FUZZ_JOBS:-2}

CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DSKX_FUZZ=ON -DSKX_TESTS=OFF -DSKX_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined" >/dev/null
cmake --build "$build" -j "$jobs" --target nrbf_decoder_fuzz

# Seeds: the hex fixtures as bytes, and any binary fixtures as they are.
corpus="$build/nrbf-corpus"
mkdir -p "$corpus"
for hex in tests/fixtures/nrbf/*.hex; do
  perl -ne 'next if /^#/; s/\s+//g; print pack("H*", $_)' "$hex" > "$corpus/$(basename "$hex" .hex)"
done
for bin in tests/fixtures/nrbf/*.dat; do
  if [ -e "$bin" ]; then cp "$bin" "$corpus/"; fi
done

# -malloc_limit_mb fails any single allocation above 64 MiB; -rss_limit_mb the whole process.
# The budget covers the sanitizers' own memory as well as the decoder's.
log="$build/nrbf-fuzz.log"
if ! "$build/fuzz/nrbf/nrbf_decoder_fuzz" "$corpus" -max_total_time="$seconds" -malloc_limit_mb=64 \
    -rss_limit_mb="${FUZZ_RSS_MB:-2048}" -max_len=65536 -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$build/" > "$log" 2>&1; then
  tail -n 200 "$log"
  echo "fuzz-nrbf: the decoder failed; the input is saved under $build/"
  exit 1
fi
grep -E '^(Done|stat::)' "$log"
