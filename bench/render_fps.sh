#!/usr/bin/env bash
# The desktop renderer in its real window loop (presenting, vsync off) under
# Mesa's software renderer in a virtual X display at 1280x720: the main menu,
# the start of the busiest hunting level (the last level of the second
# mission; its longest frame), and that level at each quality preset, pinned
# to two cores and on every core. Each case runs the
# driver script, then times FRAMES frames of the window loop and prints the
# median frame time, the longest frame, the CPU time per frame summed over all
# threads (the process's own counters), memory, and triangles and draw calls
# per frame by pass.
# Usage: bench/render_fps.sh [FRAMES] [CASE-FILTER]   (needs xvfb-run)
# SAVANNA_PASS_TIMES=1 adds each part of the frame's time and the pixels it
# put on screen (the queue is finished after each part, so frames run slower);
# SAVANNA_SKIP_PASSES=shadow,terrain,... leaves parts out (names as printed,
# and ui).
set -euo pipefail
cd "$(dirname "$0")/.."
frames="${1:-600}"
filter="${2:-}"
command -v xvfb-run >/dev/null || scripts/deps.sh xvfb xauth >&2
bin="$(./play --where)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export SDL_AUDIODRIVER=dummy LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=llvmpipe

cat > "$work/menu.drive" <<'DRIVE'
wait-for ConsentCanvas/ConsentPanel/AcceptButton
tap-action StarterScriptConsent.AcceptBtnClicked()
wait-for scene MainMenuUI
wait 1
DRIVE
# From the menu through the loading bar into the level's first seconds: its
# longest frame is the hitch a player would see when a level starts.
cat > "$work/start.drive" <<'DRIVE'
wait-for scene MainMenuUI
wait 1
tap-action MainUIController.SelectAndLoadAdvancedMission()
wait 0.5
tap-action MainUIController.OpenMenu("StartGame")
DRIVE
# The level itself, three seconds after it has started.
{ cat "$work/start.drive"; printf 'wait-for scene GamePlay-Light\nwait 3\n'; } >"$work/level.drive"

run() {  # label pin script quality
  [[ -n "$filter" && "$1" != *"$filter"* ]] && return 0
  local data="$work/data-$RANDOM"
  mkdir -p -m 700 "$data"
  # Past the consent screen once, and the busiest level unlocked.
  "$bin" --data-dir "$data" --headless --frames 1 >/dev/null 2>&1 || true
  SDL_VIDEODRIVER=offscreen "$bin" --data-dir "$data" --screenshot "$work/warm.png" --frames 1 \
    "$work/menu.drive" >/dev/null 2>&1
  "$bin" --data-dir "$data" prefs set "Predator Ridge" int 11 >/dev/null
  echo "== $1"
  XDG_CONFIG_HOME="$work/config" $2 xvfb-run -a -s "-screen 0 1280x720x24" \
    "$bin" --data-dir "$data" --size 1280x720 --mute --quality "$4" --bench-frames "$frames" "$3" \
    2>/dev/null
}

for pin in "taskset -c 0,1" ""; do
  where=$([[ -n "$pin" ]] && echo "2 cores" || echo "$(nproc) cores")
  run "main menu, $where" "$pin" "$work/menu.drive" high
  run "level start high, $where" "$pin" "$work/start.drive" high
  for q in high medium low; do
    run "busiest level $q, $where" "$pin" "$work/level.drive" "$q"
  done
done
