#!/usr/bin/env bash
# Long randomised fuzzing of every target under fuzz/ (or of those named), FUZZ_SECONDS each
# (default 600). The corpus grows in build-fuzz/corpus/NAME across runs; a failing input is
# saved under build-fuzz/artifacts/long/NAME/. The test command runs the short, fixed form.
exec bash "$(dirname "$0")/test.d/fuzz.sh" --long "$@"
