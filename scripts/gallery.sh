#!/usr/bin/env bash
# Renders every creature kind and player character, close up and walking,
# running, and as a small side silhouette, into one contact sheet for review.
#   scripts/gallery.sh [OUT.png [--only kind,kind] [--poses | --strides]]
#   (default: build/gallery.png)
# --poses shows each kind grazing, alert, attacking, flinching and fallen instead;
# --strides six moments of one walking and one running stride.
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:-build/gallery.png}"
shift || true
cmake --preset ci >/dev/null
cmake --build --preset ci -j "${JOBS:-6}" --target savanna_gallery >/dev/null
mkdir -p "$(dirname "$out")"
SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}" ./build/default/savanna-gallery --out "$out" "$@"
