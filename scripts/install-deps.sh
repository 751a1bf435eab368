#!/usr/bin/env bash
# Installs the Debian packages the build needs; does nothing when all are present.
set -euo pipefail
packages=(
  make cmake ninja-build g++ pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libicu-dev libffi-dev zlib1g-dev libpcre2-dev libssl-dev
  libgif-dev libpng-dev libjpeg62-turbo-dev
  libcairo2-dev libpixman-1-dev libfreetype-dev libharfbuzz-dev libfontconfig-dev fonts-dejavu-core
  fonts-droid-fallback
  # The faces that stand for the classic font names (Helvetica, Times, Courier, ...): the tests' own font
  # configuration (tests/fonts) holds exactly these packages' fonts.
  fonts-urw-base35
  openssl duktape-dev
  binutils unzip zip python3
  libgtk-3-dev
  # Colour profiles of decoded images are applied by Little CMS, opened at run time (its header builds graphics/).
  liblcms2-dev
  # The system printer is CUPS, opened at run time (its headers give the calls' types); the printing tests
  # run a private scheduler with a queue of their own and read the PDF pages they print with poppler.
  libcups2-dev
  cups
  cups-client
  poppler-utils
  # The embedded browser's web engine (opened at run time; its headers build browser/).
  libwebkit2gtk-4.1-dev
  xvfb openbox xdotool x11-utils x11-apps
  # A Wayland compositor with a headless back end, for the tests of stack windows under Wayland.
  weston
  # A second X client for the clipboard tests.
  xclip
  # The status icon tests' own notification area is a small Xlib program.
  libx11-dev
  # Sound and movies (media_host/), opened on first use: the headers, the elements the players, clips and
  # camera use (playbin, app source and sink, WAV, Ogg, Theora, Vorbis, JPEG, AVI, the test sources), and
  # gst-launch-1.0, with which the tests make their media and the benchmark plays its peer.
  libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev gstreamer1.0-plugins-base gstreamer1.0-plugins-good
  gstreamer1.0-tools
)
# The benchmarks compare against other interpreters and tools of the machine.
[ "${1:-}" = bench ] && packages+=(tcl8.6 lua5.4 hyperfine imagemagick)
# The libFuzzer targets (fuzz/run.sh) build with clang, whose package brings libFuzzer.
[ "${1:-}" = fuzz ] && packages+=(clang)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "installing: ${missing[*]}"
sudo_cmd=""
[ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
$sudo_cmd apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq "${missing[@]}"
