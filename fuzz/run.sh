#!/usr/bin/env bash
# Builds the fuzz targets with clang++ in a build of their own and runs each for the given number of
# seconds (default 60), one after another. A target that finds a crash stops the script with its status.
#   fuzz/run.sh [seconds] [target ...]     targets default to every one built (foundation_gzip_fuzz, ...)
# BUILD_DIR chooses the build folder (default build/fuzz); corpora are kept in $BUILD_DIR/corpus/<target>.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
shift || true
build="${BUILD_DIR:-build/fuzz}"

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_COMPILER=clang -DQV_FUZZ=ON >/dev/null
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for src in fuzz/*/*_fuzz.cpp; do
    dir=$(basename "$(dirname "$src")")
    targets+=("${dir}_$(basename "$src" .cpp)")
  done
fi
cmake --build "$build" -j "${FUZZ_JOBS:-4}" --target "${targets[@]}"

# Seeds: a few gzip members and base64 texts, made here so that nothing binary lives in the tree.
seed() {
  local corpus="$1"
  mkdir -p "$corpus"
  [ -n "$(ls -A "$corpus")" ] && return 0
  case "$corpus" in
    *gzip*)
      printf '' | gzip -c >"$corpus/empty"
      printf 'on mouseUp\n  put 42 into field 1\nend mouseUp\n' | gzip -9 -c >"$corpus/script"
      seq 1 2000 | gzip -c >"$corpus/numbers"
      printf 'named' >"$build/named.txt" && gzip -c -N "$build/named.txt" >"$corpus/named"
      cat "$corpus/script" "$corpus/numbers" >"$corpus/two-members"
      ;;
    *base64*)
      printf 'TWFu' >"$corpus/man"
      seq 1 100 | base64 >"$corpus/lines"
      printf 'TQ==junk' >"$corpus/padded"
      ;;
    *) printf 'x' >"$corpus/x" ;;
  esac
}

for target in "${targets[@]}"; do
  corpus="$build/corpus/$target"
  seed "$corpus"
  echo "== $target for ${seconds}s"
  "$build/fuzz/$target" -max_total_time="$seconds" -print_final_stats=1 -rss_limit_mb=2048 "$corpus" \
    2>"$build/$target.log" || { tail -50 "$build/$target.log"; exit 1; }
  grep -E "stat::number_of_executed_units|Done [0-9]+ runs" "$build/$target.log" || true
done
