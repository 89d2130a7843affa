#!/usr/bin/env bash
# Fails, naming them, when README.md shows pictures (docs/pictures/NAME.png) that
# scripts/make-pictures.sh does not make (its --list).
set -euo pipefail
root=${1:?usage: readme-pictures.sh SOURCE_DIR}
shown=$(grep -o 'docs/pictures/[A-Za-z0-9._-]*\.png' "$root/README.md" | sed 's|^docs/pictures/||' | sort -u)
made=$(bash "$root/scripts/make-pictures.sh" --list | sort -u)
if [ -z "$shown" ]; then
  echo "README.md shows no picture of docs/pictures/: the pattern no longer matches" >&2
  exit 1
fi
missing=$(comm -23 <(echo "$shown") <(echo "$made"))
if [ -n "$missing" ]; then
  echo "README.md shows pictures that scripts/make-pictures.sh does not make:" >&2
  echo "$missing" >&2
  exit 1
fi
echo "every picture README.md shows ($(echo "$shown" | wc -l)) is made by scripts/make-pictures.sh"
