#!/usr/bin/env bash
# Builds the fuzz targets with clang++ in a build of their own and runs each for the given number of
# seconds (default 60), FUZZ_PARALLEL of them at once (default 1). Each target writes its own log,
# $BUILD_DIR/logs/<target>.log, and keeps what it finds (crash-, leak-, timeout-, oom- and slow-unit-
# files) in $BUILD_DIR/artifacts/<target>/. Every target runs to its end; the script then names those that
# found something, shows the end of their logs, and exits 1. Interrupted, it stops the targets it started.
#   fuzz/run.sh [seconds] [target ...]     targets default to every one built (foundation_gzip_fuzz, ...)
# BUILD_DIR chooses the build folder (default build/fuzz); corpora are kept in $BUILD_DIR/corpus/<target>.
# FUZZ_TIMEOUT is the seconds one input may take (default 25), FUZZ_MAX_LEN the largest input in bytes
# (default 1048576: a reader's faults with large counts and deep nesting need inputs far above libFuzzer's
# 4,096-byte default), FUZZ_JOBS the build's parallelism (default 4). Needs clang: scripts/install-deps.sh fuzz.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
shift || true
build="${BUILD_DIR:-build/fuzz}"
parallel="${FUZZ_PARALLEL:-1}"
timeout="${FUZZ_TIMEOUT:-25}"
max_len="${FUZZ_MAX_LEN:-1048576}"

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_COMPILER=clang -DQV_FUZZ=ON >/dev/null
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for src in fuzz/*/*_fuzz.cpp fuzz/*/*/*_fuzz.cpp; do
    [ -e "$src" ] || continue
    dir=$(dirname "${src#fuzz/}")
    targets+=("${dir//\//_}_$(basename "$src" .cpp)")
  done
fi
cmake --build "$build" -j "${FUZZ_JOBS:-4}" --target "${targets[@]}"

# The script targets mutate with the words of the token tables.
dictionary="$build/script.dict"
# (libFuzzer's dictionary escapes only \\, \" and \xNN: words with other escapes are left out.)
grep -o '^ *{"[^"]*"' engine/script/token_tables.cpp | sed 's/^ *{//' | grep -v '\\' | sort -u >"$dictionary"
printf '"("\n")"\n"["\n"]"\n"&"\n"+"\n"-"\n"\\x0A"\n"abs("\n"a["\n"if "\n" then\\x0A"\n"end if\\x0A"\n' >>"$dictionary"

mkdir -p "$build/logs"
# One target: seeds on the first run (the corpus then grows from run to run), then libFuzzer.
run_target() {
  local target="$1" corpus="$build/corpus/$1" artifacts="$build/artifacts/$1/" options=()
  if [ ! -d "$corpus" ] || [ -z "$(ls -A "$corpus")" ]; then
    bash fuzz/seeds.sh "$target" "$build/fuzz/$target" "$corpus"
  fi
  mkdir -p "$artifacts"
  case "$target" in
    *script_parser*|*script_only_stack*) options=(-dict="$dictionary") ;;
  esac
  exec "$build/fuzz/$target" -max_total_time="$seconds" -timeout="$timeout" -max_len="$max_len" \
    -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$artifacts" "${options[@]}" "$corpus"
}

declare -A running=() # pid -> target
failed=()
stop_all() {
  local pid
  for pid in "${!running[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait || true
  exit 130
}
trap stop_all INT TERM
# Waits for any one target to end and notes how it went.
reap_one() {
  local pid status=0
  wait -n -p pid "${!running[@]}" || status=$?
  local target="${running[$pid]}"
  unset "running[$pid]"
  if [ "$status" -eq 0 ]; then
    echo "== $target: $(grep -E 'stat::number_of_executed_units' "$build/logs/$target.log" || echo done)"
  else
    echo "== $target: FAILED ($status), $build/logs/$target.log"
    failed+=("$target")
  fi
}

for target in "${targets[@]}"; do
  while [ ${#running[@]} -ge "$parallel" ]; do reap_one; done
  echo "== $target for ${seconds}s"
  run_target "$target" >"$build/logs/$target.log" 2>&1 &
  running[$!]="$target"
done
while [ ${#running[@]} -gt 0 ]; do reap_one; done

if [ ${#failed[@]} -gt 0 ]; then
  for target in "${failed[@]}"; do
    echo "---- $target"
    tail -50 "$build/logs/$target.log"
  done
  echo "failed: ${failed[*]}"
  exit 1
fi
