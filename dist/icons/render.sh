#!/usr/bin/env bash
# Renders the icon's PNG sizes from predprey.svg. The PNGs are committed, so
# a build needs no SVG renderer; run this after changing the SVG.
set -euo pipefail
cd "$(dirname "$0")"
for size in 16 24 32 48 64 128 256; do
  rsvg-convert -w "$size" -h "$size" predprey.svg -o "predprey-$size.png"
done
