#!/usr/bin/env bash
# Makes the README's screenshots with the game's screenshot mode, on a fresh
# data directory, without a display (SDL's offscreen driver, Mesa's renderer),
# at the high quality preset and offline (no daily-bonus calendar over the menu).
# Usage: scripts/screenshots.sh [OUTPUT_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:-docs/screenshots}"
mkdir -p "$out"
bin="$(./play --where)"
data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT

cat > "$data/menu.drive" <<'DRIVE'
wait-for ConsentCanvas/ConsentPanel/AcceptButton
tap-action StarterScriptConsent.AcceptBtnClicked()
wait-for scene MainMenuUI
wait 1
DRIVE
cat > "$data/level.drive" <<'DRIVE'
wait-for scene MainMenuUI
wait 1
tap-action MainUIController.SelectAndLoadBasicMission()
wait 0.5
tap-action MainUIController.OpenMenu("StartGame")
wait-for scene GamePlay-Light
autoplay on
wait 9
DRIVE

export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
"$bin" --data-dir "$data" --content content --quality high --offline --screenshot "$out/main-menu.png" --frames 5 "$data/menu.drive"
"$bin" --data-dir "$data" --content content --quality high --offline --screenshot "$out/hunt.png" --frames 5 "$data/level.drive"
echo "wrote $out/main-menu.png and $out/hunt.png"
