#!/usr/bin/env bash
# Writes the seed corpus of one fuzz target, so that nothing binary lives in the tree: a few inputs made
# here by shell, or written by the target itself at start-up (its *_FUZZ_SEED_DIR), or copied from the
# tests' fixtures. Used by fuzz/run.sh for libFuzzer's corpora and by the test build, whose replay of every
# target's seeds is a test.
#   fuzz/seeds.sh TARGET BINARY CORPUS      TARGET as foundation_gzip_fuzz; BINARY the built target
set -euo pipefail
[ $# -eq 3 ] || { echo "usage: fuzz/seeds.sh TARGET BINARY CORPUS" >&2; exit 2; }
target="$1"
binary="$2"
mkdir -p "$3"
corpus="$(cd "$3" && pwd)"
cd "$(dirname "$0")/.."
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

# A target that writes its own seeds does so at start-up; "-runs=0" then stops it (libFuzzer's flag, which
# the replay program ignores, replaying the folder it just wrote instead).
self_seeded() {
  env "$1=$corpus" "$binary" -runs=0 "$corpus" >"$scratch/self-seed.log" 2>&1 ||
    { cat "$scratch/self-seed.log" >&2; exit 1; }
}

case "$target" in
  *gzip*)
    printf '' | gzip -c >"$corpus/empty"
    printf 'on mouseUp\n  put 42 into field 1\nend mouseUp\n' | gzip -9 -c >"$corpus/script"
    seq 1 2000 | gzip -c >"$corpus/numbers"
    printf 'named' >"$scratch/named.txt" && gzip -c -N "$scratch/named.txt" >"$corpus/named"
    cat "$corpus/script" "$corpus/numbers" >"$corpus/two-members"
    ;;
  *base64*)
    printf 'TWFu' >"$corpus/man"
    seq 1 100 | base64 >"$corpus/lines"
    printf 'TQ==junk' >"$corpus/padded"
    ;;
  *payload_archive*)
    mkdir -p "$scratch/zip/sub" && seq 1 3000 >"$scratch/zip/sub/numbers" && printf 'tiny' >"$scratch/zip/tiny"
    rm -f "$corpus/deflated.zip" "$corpus/stored.zip"
    (cd "$scratch/zip" && zip -q -X -r "$corpus/deflated.zip" sub tiny && zip -q -X -0 "$corpus/stored.zip" tiny)
    printf 'PK\005\006\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0' >"$corpus/empty.zip"
    # A ZIP64 end locator before the end record: refused as ZIP64.
    { printf 'PK\006\007'; head -c 16 /dev/zero; printf 'PK\005\006'; head -c 18 /dev/zero; } >"$corpus/zip64.zip"
    ;;
  *payload_patch*)
    # base length 4, base "ABCD", then C=12 D=4 E=2 N=6, one triple (4, 2, 0), diff, extra
    printf '\0\004ABCD\0\0\0\014\0\0\0\004\0\0\0\002\0\0\0\006\0\0\0\004\0\0\0\002\0\0\0\0\001\001\001\001xy' \
      >"$corpus/one-triple"
    ;;
  *capsule_reader*)
    # Mode byte, probe byte, then capsule bytes. An odd mode has the writer compress and chain them first:
    # sections (big-endian kind and length, padded to a word) of a prologue, a start-up script, a
    # script-only stack, one with an extension header, and the end. An even mode reads them stored.
    sections='\001\0\0\010ABCDEFGH\012\0\0\006put 1\0\0\0\004\0\0\013script "x"\n\0'
    sections="$sections"'\310\0\0\003\0\0\001\0abc\0\0\0\0\0'
    printf "\001\033$sections" >"$corpus/sections-streamed"
    printf "\003\344$sections" >"$corpus/sections-whole"
    printf '\000\033\0\0\0\0\0\0\0\0' >"$corpus/stored-zeros"
    ;;
  *html_reader*)
    # Mode byte (1: UTF-8), then htmlText.
    printf '\001<p>a <b>bold</b> &amp; <font color="#FF0000" size="4">red</font></p><p><i>two</i></p>' \
      >"$corpus/styled"
    printf '\000<p>caf\351 &lt;x&gt; <a href="u">link</a></p>' >"$corpus/native"
    ;;
  *rtf_reader*)
    printf '{\\rtf1\\ansi{\\fonttbl{\\f0 Helvetica;}}{\\colortbl;\\red255\\green0\\blue0;}' >"$corpus/styled"
    printf '\\f0\\fs24 plain {\\b bold} {\\cf1 red}\\par second \\u233?\\par}' >>"$corpus/styled"
    ;;
  *binary_stack*)
    # Stacks saved at every version by the engine's writer.
    self_seeded STACK_FUZZ_SEED_DIR
    ;;
  *hypercard_importer*)
    # The generated stack in its three containers; the real stacks join them.
    self_seeded HYPERCARD_FUZZ_SEED_DIR
    cp tests/scripts/hypercard/fixtures/*.stack "$corpus/"
    ;;
  *image_loader*)
    # A small picture exported by the engine's own PNG, GIF and JPEG writers.
    self_seeded IMAGE_FUZZ_SEED_DIR
    ;;
  *paragraph_record*)
    # Styled paragraphs with and without attributes, saved at every version.
    self_seeded PARAGRAPH_FUZZ_SEED_DIR
    ;;
  *array_decode*)
    # Arrays encoded by the engine's writers.
    self_seeded ARRAY_FUZZ_SEED_DIR
    ;;
  *script_parser*|*script_only_stack*)
    # Every script test, as a whole script (mode byte 0) and, for the stack reader, under a header.
    n=0
    for src in tests/scripts/*/*.sov; do
      n=$((n + 1))
      case "$target" in
        *script_parser*) { printf '\0'; cat "$src"; } >"$corpus/seed$n" ;;
        *) { printf 'script "seed%s"\n' "$n"; cat "$src"; } >"$corpus/seed$n" ;;
      esac
    done
    # And constructs nested 20,000 deep, for the mutations to start from: lead, opening, middle, closing.
    prefix='\x00'
    case "$target" in *script_only_stack*) prefix='script "deep"\n' ;; esac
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
