#!/usr/bin/env bash
# Fails when a C++ block of docs/INTEGRATING.md is not, line for line, part of the example
# game it quotes (apps/orbel-example/ExampleGame.cpp), so the guide shows code that builds.
set -euo pipefail
root=${1:?usage: integrating-example.sh SOURCE_DIR}
awk -v source="$root/apps/orbel-example/ExampleGame.cpp" '
  BEGIN { while ((getline line < source) > 0) code = code line "\n"; inside = 0; blocks = 0 }
  /^```cpp$/ { inside = 1; block = ""; next }
  /^```$/ && inside {
    inside = 0; ++blocks
    if (index(code, block) == 0) { print "docs/INTEGRATING.md: C++ block " blocks " is not in " source > "/dev/stderr"; bad = 1 }
    next
  }
  inside { block = block $0 "\n" }
  END {
    if (blocks == 0) { print "docs/INTEGRATING.md shows no C++ block: the pattern no longer matches" > "/dev/stderr"; exit 1 }
    if (bad) exit 1
    print "every C++ block of docs/INTEGRATING.md (" blocks ") is part of the example game"
  }' "$root/docs/INTEGRATING.md"
