#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (in build/fuzz) and runs each for a
# share of the time, first replaying every input a run has crashed on before.
# Usage: fuzz/run-all.sh [SECONDS_PER_TARGET] [TARGET ...]
#   SECONDS_PER_TARGET  default 45 (four targets: about three minutes in all)
#   TARGET              fuzz_content, fuzz_driver, fuzz_store, fuzz_navcache (default all)
# Crashes are written to build/fuzz/crashes/; the corpus grows in
# build/fuzz/corpus/ from one run to the next. Exit status 1 when a target
# crashed or a regression input fails again.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-45}"
[ $# -gt 0 ] && shift
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(fuzz_content fuzz_driver fuzz_store fuzz_navcache)
jobs="${FUZZ_BUILD_JOBS:-6}"

scripts/deps.sh clang libclang-rt-dev libclang-rt-14-dev
build=build/fuzz
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DSAVANNA_FUZZ=ON -DSAVANNA_BENCH=OFF "${launcher[@]}" >/dev/null
cmake --build "$build" -j "$jobs" --target "${targets[@]}"

# Seeds: each content file behind the byte that picks it, the checked-in
# driver scripts, store rows and baked meshes, and any mesh this machine baked.
seeds="$build/seeds"
rm -rf "$seeds"
mkdir -p "$seeds/fuzz_content"
i=0
for f in links creatures characters missions levels dailyRewards banners driving; do
  { printf "\\x$(printf %02x $i)"; cat "content/$f.json"; } >"$seeds/fuzz_content/$f"
  i=$((i + 1))
done
cp -r fuzz/seeds/driver "$seeds/fuzz_driver"
cp -r fuzz/seeds/store "$seeds/fuzz_store"
cp -r fuzz/seeds/navcache "$seeds/fuzz_navcache"
cache="${XDG_CACHE_HOME:-$HOME/.cache}/savanna-hunt/navmesh"
if [ -d "$cache" ]; then
  find "$cache" -maxdepth 1 -name '*.bin' -size -2M -exec cp {} "$seeds/fuzz_navcache/" \; || true
fi

status=0
mkdir -p "$build/crashes"
printf '%-14s %10s %8s %s\n' target executions crashes note
for t in "${targets[@]}"; do
  bin="$build/fuzz/$t"
  regressions="fuzz/regressions/$t"
  if [ -d "$regressions" ] && [ -n "$(ls -A "$regressions")" ]; then
    if ! "$bin" -runs=0 "$regressions"/* >"$build/$t.regressions.log" 2>&1; then
      echo "$t: an input in $regressions crashes again (see $build/$t.regressions.log)" >&2
      status=1
    fi
  fi
  before=$(ls "$build/crashes" | grep -c "^$t-" || true)
  corpus="$build/corpus/$t"
  mkdir -p "$corpus"
  log="$build/$t.log"
  set +e
  "$bin" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 -max_len=200000 \
    -print_final_stats=1 -artifact_prefix="$build/crashes/$t-" "$corpus" "$seeds/$t" \
    >"$log" 2>&1
  rc=$?
  set -e
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo "?")
  crashes=$(($(ls "$build/crashes" | grep -c "^$t-" || true) - before))
  note=""
  if [ $rc -ne 0 ]; then
    status=1
    note="FAILED (exit $rc; $log)"
  fi
  printf '%-14s %10s %8s %s\n' "$t" "$runs" "$crashes" "$note"
done
exit $status
