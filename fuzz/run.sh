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
  for src in fuzz/*/*_fuzz.cpp fuzz/*/*/*_fuzz.cpp; do
    [ -e "$src" ] || continue
    dir=$(dirname "${src#fuzz/}")
    targets+=("${dir//\//_}_$(basename "$src" .cpp)")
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
    *payload_archive*)
      local in="$build/zip-seed" out
      out="$(cd "$corpus" && pwd)"
      mkdir -p "$in/sub" && seq 1 3000 >"$in/sub/numbers" && printf 'tiny' >"$in/tiny"
      (cd "$in" && zip -q -r "$out/deflated.zip" sub tiny && zip -q -0 "$out/stored.zip" tiny)
      printf 'PK\005\006\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0' >"$corpus/empty.zip"
      ;;
    *payload_patch*)
      # base length 4, base "ABCD", then C=12 D=4 E=2 N=6, one triple (4, 2, 0), diff, extra
      printf '\0\004ABCD\0\0\0\014\0\0\0\004\0\0\0\002\0\0\0\006\0\0\0\004\0\0\0\002\0\0\0\0\001\001\001\001xy' \
        >"$corpus/one-triple"
      ;;
    *binary_stack*)
      # The target writes its own seeds: stacks saved at every version by the engine's writer.
      STACK_FUZZ_SEED_DIR="$corpus" "$build/fuzz/$(basename "$corpus")" -runs=0 "$corpus" >/dev/null 2>&1
      ;;
    *hypercard_importer*)
      # The target writes the generated stack in its three containers; the real stacks join them.
      HYPERCARD_FUZZ_SEED_DIR="$corpus" "$build/fuzz/$(basename "$corpus")" -runs=0 "$corpus" >/dev/null 2>&1
      cp tests/scripts/hypercard/fixtures/*.stack "$corpus/"
      ;;
    *image_loader*)
      # Likewise: a small picture exported by the engine's own PNG, GIF and JPEG writers.
      IMAGE_FUZZ_SEED_DIR="$corpus" "$build/fuzz/$(basename "$corpus")" -runs=0 "$corpus" >/dev/null 2>&1
      ;;
    *paragraph_record*)
      # Likewise: styled paragraphs with and without attributes, saved at every version.
      PARAGRAPH_FUZZ_SEED_DIR="$corpus" "$build/fuzz/$(basename "$corpus")" -runs=0 "$corpus" >/dev/null 2>&1
      ;;
    *script_parser*|*script_only_stack*)
      # Every script test, as a whole script (mode byte 0) and, for the stack reader, under a header.
      local src n=0
      for src in tests/scripts/*/*.sov; do
        n=$((n + 1))
        case "$corpus" in
          *script_parser*) { printf '\0'; cat "$src"; } >"$corpus/seed$n" ;;
          *) { printf 'script "seed%s"\n' "$n"; cat "$src"; } >"$corpus/seed$n" ;;
        esac
      done
      # And constructs nested 20,000 deep, for the mutations to start from: lead, opening, middle, closing.
      local kind lead open middle close prefix='\x00'
      case "$corpus" in *script_only_stack*) prefix='script "deep"\n' ;; esac
      for kind in 'get :abs(:-1:)' 'get :a[:1:]' 'get :(:1:)' 'get :char 1 of :"x":' 'get 1:+1::' \
                  ':if true then\n:get 1\n:end if\n' ':repeat 1\n:get 1\n:end repeat\n'; do
        IFS=: read -r lead open middle close <<<"$kind"
        n=$((n + 1))
        python3 -c 'import sys
p, l, o, m, c = (x.encode().decode("unicode_escape") for x in sys.argv[1:6])
sys.stdout.write(p + "on deep\n" + l + o * 20000 + m + c * 20000 + "\nend deep\n")' \
          "$prefix" "$lead" "$open" "$middle" "$close" >"$corpus/deep-$n"
      done
      ;;
    *module_reader*)
      # The compiled modules the script tests load.
      cp tests/scripts/modules/fixtures/*.qvm "$corpus/"
      ;;
    *array_decode*)
      # The target writes its own seeds: arrays encoded by the engine's writers.
      ARRAY_FUZZ_SEED_DIR="$corpus" "$build/fuzz/$(basename "$corpus")" -runs=0 "$corpus" >/dev/null 2>&1
      ;;
    *network_input*)
      # Mode byte, then: a socket name, cipher text, a PEM key, certificate names and a host.
      printf '\000127.0.0.1:8080|id' >"$corpus/host-port"
      printf '\000example.com:https' >"$corpus/service"
      printf '\001Salted__12345678abcdefghabcdefgh' >"$corpus/salted"
      printf '\001Salted__1234' >"$corpus/short-salt"
      printf '\002-----BEGIN PUBLIC KEY-----\nMFwwDQYJKoZIhvcNAQEBBQADSwAwSAJBAL\n-----END PUBLIC KEY-----\n' >"$corpus/pem"
      printf '\003*.example.com\nexample.com\nwww.example.com' >"$corpus/names"
      ;;
    *) printf 'x' >"$corpus/x" ;;
  esac
}

# The script targets mutate with the words of the token tables, and take inputs long enough to nest a
# construct 100,000 deep.
dictionary="$build/script.dict"
# (libFuzzer's dictionary escapes only \\, \" and \xNN: words with other escapes are left out.)
grep -o '^ *{"[^"]*"' engine/script/token_tables.cpp | sed 's/^ *{//' | grep -v '\\' | sort -u >"$dictionary"
printf '"("\n")"\n"["\n"]"\n"&"\n"+"\n"-"\n"\\x0A"\n"abs("\n"a["\n"if "\n" then\\x0A"\n"end if\\x0A"\n' >>"$dictionary"

for target in "${targets[@]}"; do
  corpus="$build/corpus/$target"
  seed "$corpus"
  options=()
  case "$target" in
    *script_parser*|*script_only_stack*) options=(-dict="$dictionary" -max_len=600000) ;;
    *array_decode*) options=(-max_len=600000) ;;
  esac
  echo "== $target for ${seconds}s"
  "$build/fuzz/$target" -max_total_time="$seconds" -print_final_stats=1 -rss_limit_mb=2048 "${options[@]}" "$corpus" \
    2>"$build/$target.log" || { tail -50 "$build/$target.log"; exit 1; }
  grep -E "stat::number_of_executed_units|Done [0-9]+ runs" "$build/$target.log" || true
done
