#!/usr/bin/env bash
# The difficulty curve, measured: the autoplay bot plays every level of the
# main missions over several seeds with each character, from a save that has
# just that level unlocked and that character bought and equipped, and a table
# of win rate and mean time per level is printed (one column per character).
# Usage: scripts/curve.sh [--seeds N] [--levels "1 2 3"] [--missions "0 1"]
#                         [--characters "Lion Tiger ..."] [--bin PATH] [--jobs N]
# CI runs a smoke pass: one seed, two levels, the starting animal. Every played
# level must end (won, or lost by death or the clock): a run that ends neither
# way fails the script.
set -euo pipefail
cd "$(dirname "$0")/.."

seeds=5
levels="1 2 3 4 5 6 7 8 9 10 11 12"
missions="0 1"
characters="Lion Tiger White_Tiger Gorilla Rhinoceros Bear"
bin=""
jobs=1
while [ $# -gt 0 ]; do
  case "$1" in
    --seeds) seeds="$2"; shift 2 ;;
    --levels) levels="$2"; shift 2 ;;
    --missions) missions="$2"; shift 2 ;;
    --characters) characters="$2"; shift 2 ;;
    --bin) bin="$2"; shift 2 ;;
    --jobs) jobs="$2"; shift 2 ;;
    *) echo "curve.sh: unknown option $1" >&2; exit 2 ;;
  esac
done
[ -n "$bin" ] || bin="$(./play --where)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mission_names=("Savanna Trail" "Predator Ridge")
count_levels() {  # levels in a mission, from the shipped content
  python3 -c 'import json,sys; m=json.load(open("content/missions.json"));
ms=m["missions"] if isinstance(m,dict) else m
print(len([x for x in ms if x["name"]==sys.argv[1]][0]["levels"]))' "$1"
}
clock() {  # "[m:ss] ..." -> seconds
  sed -E 's/^\[([0-9]+):([0-9]+)\].*/\1 \2/' | { read -r m s; echo $((10#$m * 60 + 10#$s)); }
}

# One level, one character, one seed: writes "win SECONDS", "loss" or "none".
play_one() {
  local m="$1" l="$2" c="$3" s="$4"
  local name="${mission_names[$m]}" character="${c//_/ }"
  local d="$work/$m-$l-$c-$s"
  mkdir -p -m 700 "$d"
  # A first launch through the menus sets up a fresh save; then the level
  # and the character are put in place as a player who got there would have them.
  "$bin" --headless --autoplay --levels 0 --seconds 3 --data-dir "$d" --seed "$s" >/dev/null 2>&1 || true
  "$bin" prefs set "$name" int "$((l - 1))" --data-dir "$d" >/dev/null
  "$bin" prefs set "$character" string Purchase --data-dir "$d" >/dev/null
  "$bin" prefs set _Equiped string "$character" --data-dir "$d" >/dev/null
  local out
  out="$("$bin" --headless --autoplay --mission "$m" --levels 1 --seconds 900 \
           --data-dir "$d" --seed "$s" 2>/dev/null || true)"
  printf '%s\n' "$out" >"$d/log"
  if grep -q 'level complete' <<<"$out"; then
    local t start
    t="$(grep 'level complete' <<<"$out" | head -1 | clock)"
    start="$(grep 'objective:' <<<"$out" | head -1 | clock)"
    echo "win $((t - start))" >"$work/result-$m-$l-$c-$s"
  elif grep -q 'level failed' <<<"$out"; then
    echo "loss" >"$work/result-$m-$l-$c-$s"
  else
    echo "none" >"$work/result-$m-$l-$c-$s"
  fi
}

cells=()
for m in $missions; do
  total="$(count_levels "${mission_names[$m]}")"
  for l in $levels; do
    [ "$l" -le "$total" ] || continue
    cells+=("$m $l")
  done
done

running=0
for cell in "${cells[@]}"; do
  read -r m l <<<"$cell"
  for c in $characters; do
    for s in $(seq 1 "$seeds"); do
      play_one "$m" "$l" "$c" "$s" &
      running=$((running + 1))
      if [ "$running" -ge "$jobs" ]; then
        wait -n || true
        running=$((running - 1))
      fi
    done
  done
done
wait || true

status=0
printf '%-16s %5s' "mission" "level"
for c in $characters; do printf ' %18s' "${c//_/ }"; done
printf '\n'
for cell in "${cells[@]}"; do
  read -r m l <<<"$cell"
  printf '%-16s %5s' "${mission_names[$m]}" "$l"
  for c in $characters; do
    wins=0; time_sum=0; played=0
    for s in $(seq 1 "$seeds"); do
      read -r outcome secs <"$work/result-$m-$l-$c-$s" || outcome=none
      played=$((played + 1))
      case "$outcome" in
        win) wins=$((wins + 1)); time_sum=$((time_sum + secs)) ;;
        loss) ;;
        *) status=1
           echo "curve.sh: ${mission_names[$m]} level $l, $c, seed $s ended neither way:" >&2
           tail -5 "$work/$m-$l-$c-$s/log" >&2 ;;
      esac
    done
    if [ "$wins" -gt 0 ]; then
      printf ' %8s %7ss' "$((100 * wins / played))%" "$((time_sum / wins))"
    else
      printf ' %8s %8s' "0%" "-"
    fi
  done
  printf '\n'
done
exit "$status"
