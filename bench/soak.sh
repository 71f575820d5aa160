#!/usr/bin/env bash
# Soak: hours of simulated autoplay through the automation driver, headless
# and as fast as the machine runs it, with the program's resident memory read
# after each simulated hour. Memory must stay flat: the last reading at most
# 10% (and 8 MB) above the first, taken once the first hour has warmed up.
# Usage: bench/soak.sh [HOURS]   (default 10; --smoke: two simulated minutes)
set -euo pipefail
cd "$(dirname "$0")/.."

hours="${1:-10}"
step=3600
if [ "$hours" = "--smoke" ]; then
  hours=2
  step=60
fi
bin="${SAVANNA_BIN:-$(./play --where)}"
work="$(mktemp -d)"
trap 'rm -rf "$work"; [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null || true' EXIT

rss() { awk '/^VmRSS:/ { print $2 }' "/proc/$1/status"; }  # kB

coproc GAME { XDG_CACHE_HOME="$work/cache" exec "$bin" drive --data-dir "$work/data" 2>/dev/null; }
pid=$GAME_PID
send() {  # command -> answer line
  echo "$1" >&"${GAME[1]}"
  local answer
  IFS= read -r answer <&"${GAME[0]}"
  case "$answer" in *'"ok":true'*) ;; *) echo "soak: \"$1\" failed: $answer" >&2; exit 1 ;; esac
  printf '%s' "$answer"
}

send "scene" >/dev/null
launch=$(rss "$pid")
send "autoplay on 1000000" >/dev/null
start_time=$(date +%s.%N)
first=0
last=0
printf '%-10s %10s %12s %s\n' simulated rss_kB coins scene
for ((h = 1; h <= hours; h++)); do
  send "wait $step" >/dev/null
  state=$(send "state")
  last=$(rss "$pid")
  [ "$h" -eq 1 ] && first=$last
  coins=$(printf '%s' "$state" | grep -o '"coins":-\?[0-9]*' | cut -d: -f2)
  scene=$(printf '%s' "$state" | grep -o '"scene":"[^"]*"' | cut -d'"' -f4)
  printf '%-10s %10s %12s %s\n' "$((h * step / 60)) min" "$last" "$coins" "$scene"
done
elapsed=$(awk -v a="$start_time" -v b="$(date +%s.%N)" 'BEGIN { printf "%.1f", b - a }')
limit=$(awk -v f="$first" 'BEGIN { a = f * 1.10; b = f + 8192; printf "%d", (a > b ? a : b) }')
verdict=met
[ "$last" -le "$limit" ] || verdict=MISSED
printf 'RSS at launch %d kB, after the first %d simulated minutes %d kB, at the end %d kB\n' \
  "$launch" "$((step / 60))" "$first" "$last"
printf 'soak, resident memory after %s simulated minutes (%s s): %d kB (start %d kB; goal: end <= %d kB) %s\n' \
  "$((hours * step / 60))" "$elapsed" "$last" "$first" "$limit" "$verdict"
exec {GAME[1]}>&-
wait "$pid" 2>/dev/null || true
pid=
