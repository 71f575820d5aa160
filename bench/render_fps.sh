#!/usr/bin/env bash
# Frames per second of the desktop renderer at 1280x720 under Mesa's software
# renderer (SDL's offscreen driver): the main menu and the busiest hunting
# level (the last level of the second mission), on every core and pinned to two.
# A timed CLI run: each case renders 30 and then 630 frames after the same
# driver script; the difference over 600 frames is the cost of a frame.
# Usage: bench/render_fps.sh
set -euo pipefail
cd "$(dirname "$0")/.."
bin="$(./play --where)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy

cat > "$work/menu.drive" <<'DRIVE'
wait-for ConsentCanvas/ConsentPanel/AcceptButton
tap-action StarterScriptConsent.AcceptBtnClicked()
wait-for scene MainMenuUI
wait 1
DRIVE
cat > "$work/level.drive" <<'DRIVE'
wait-for scene MainMenuUI
wait 1
tap-action MainUIController.SelectAndLoadAdvancedMission()
wait 0.5
tap-action MainUIController.OpenMenu("StartGame")
wait-for scene GamePlay-Light
wait 3
DRIVE

run() {  # pin script frames -> seconds
  local pin="$1" script="$2" frames="$3" data="$work/data-$RANDOM"
  mkdir -p "$data"
  "$bin" --data-dir "$data" --screenshot "$work/warm.png" --frames 1 "$work/menu.drive" >/dev/null 2>&1
  "$bin" --data-dir "$data" prefs set "Predator Ridge" int 11 >/dev/null
  local t0 t1
  t0=$(date +%s.%N)
  $pin "$bin" --data-dir "$data" --screenshot "$work/shot.png" --frames "$frames" "$script" >/dev/null 2>&1
  t1=$(date +%s.%N)
  awk -v a="$t0" -v b="$t1" 'BEGIN { print b - a }' 
}

report() {  # label pin script
  local short long fps
  short=$(run "$2" "$3" 30)
  long=$(run "$2" "$3" 630)
  awk -v l="$1" -v s="$short" -v g="$long" \
    'BEGIN { f = 600 / (g - s); printf "%-48s %7.1f fps  (%.2f ms a frame)\n", l, f, 1000 / f }' 
}

cores=$(nproc)
report "main menu, $cores cores" "" "$work/menu.drive"
report "busiest level, $cores cores" "" "$work/level.drive"
report "main menu, pinned to 2 cores" "taskset -c 0,1" "$work/menu.drive"
report "busiest level, pinned to 2 cores (goal >= 60)" "taskset -c 0,1" "$work/level.drive"
