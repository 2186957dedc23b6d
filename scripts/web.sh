#!/usr/bin/env bash
# Builds the browser version into build/web/ (lanternfall.html, .js, .wasm, .data) with
# Debian's emscripten, and SDL2, SDL2_ttf, SDL2_image, SDL2_mixer, freetype and Box2D compiled
# from Debian's source packages (cached in build/web-deps/, keyed by their versions).
#   scripts/web.sh           build
#   scripts/web.sh --test    build, then load the page in headless Chromium and play a little
#   scripts/web.sh --serve   build if needed, then serve build/web/ on 127.0.0.1
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
mode=build
case "${1:-}" in
  "") ;;
  --test) mode=test ;;
  --serve) mode=serve ;;
  -h | --help)
    sed -n '2,7p' "$0" | sed 's/^# \{0,1\}//'
    exit 0
    ;;
  *)
    echo "web.sh: unknown option $1 (try --help)" >&2
    exit 2
    ;;
esac
port=${LANTERNFALL_WEB_PORT:-8765}
jobs=${LANTERNFALL_JOBS:-6}
out=$root/build/web
deps=$root/build/web-deps

for tool in emcc emcmake apt-get dpkg-source; do
  if ! command -v "$tool" >/dev/null; then
    echo "web.sh: $tool is missing; run scripts/setup.sh --web first" >&2
    exit 1
  fi
done

# The compiler's JavaScript parts find Debian's node modules only here.
export NODE_PATH=/usr/share/nodejs
# Debian's prebuilt system libraries, frozen: a port that wants to build into it fails.
export EM_CACHE=/usr/share/emscripten/cache EM_FROZEN_CACHE=1

# The source packages, in the order they build (freetype before SDL2_ttf).
sources=(libsdl2 freetype libsdl2-ttf libsdl2-image libsdl2-mixer box2d)

source_version() {
  apt-cache showsrc "$1" 2>/dev/null | awk '/^Version:/ { print $2; exit }'
}

# Fetches and unpacks one source package into $deps/src (once); its folder in srcdir[name].
declare -A srcdir
unpack() {
  local name=$1 version=${versions[$1]} dir
  mkdir -p "$deps/src"
  dir=$(find "$deps/src" -maxdepth 1 -type d -name "${name}-${version%%-*}" | head -n1)
  if [ -z "$dir" ]; then
    (cd "$deps/src" && apt-get source -q --download-only "$name=$version" >/dev/null &&
      dpkg-source --no-check -x "${name}_${version#*:}.dsc" >/dev/null) ||
      { echo "web.sh: cannot fetch the source package $name $version" >&2; exit 1; }
    dir=$(find "$deps/src" -maxdepth 1 -type d -name "${name}-${version%%-*}" | head -n1)
  fi
  [ -n "$dir" ] || { echo "web.sh: cannot unpack the source of $name $version" >&2; exit 1; }
  srcdir[$name]=$dir
}

# Configures, builds and installs one CMake project into the prefix.
cmake_dep() {
  local src=$1 build=$2
  shift 2
  emcmake cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
    -DBUILD_SHARED_LIBS=OFF -DCMAKE_C_FLAGS="-O2" -DCMAKE_CXX_FLAGS="-O2 -fwasm-exceptions" "$@" >"$build.log" 2>&1 ||
    { tail -n 30 "$build.log"; echo "web.sh: configuring $src failed (log: $build.log)" >&2; exit 1; }
  cmake --build "$build" -j "$jobs" >>"$build.log" 2>&1 && cmake --install "$build" >>"$build.log" 2>&1 ||
    { tail -n 30 "$build.log"; echo "web.sh: building $src failed (log: $build.log)" >&2; exit 1; }
}

build_deps() {
  local work=$prefix.work name
  rm -rf "$work" "$prefix"
  mkdir -p "$work" "$prefix"
  for name in "${sources[@]}"; do unpack "$name"; done
  # From here on nothing may be downloaded: an emscripten port fetch meets a closed port.
  local http_proxy=http://127.0.0.1:9 https_proxy=http://127.0.0.1:9
  export http_proxy https_proxy
  cmake_dep "${srcdir[libsdl2]}" "$work/sdl2" \
    -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_PTHREADS=OFF -DSDL_THREADS=OFF
  cmake_dep "${srcdir[freetype]}" "$work/freetype" \
    -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON \
    -DFT_DISABLE_BROTLI=ON
  cmake_dep "${srcdir[libsdl2-ttf]}" "$work/ttf" \
    -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF
  # PNG through the bundled stb_image and miniz; no other format is shipped.
  cmake_dep "${srcdir[libsdl2-image]}" "$work/image" \
    -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_BACKEND_STB=ON \
    -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_BMP=OFF -DSDL2IMAGE_GIF=OFF \
    -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_PCX=OFF -DSDL2IMAGE_PNM=OFF -DSDL2IMAGE_QOI=OFF \
    -DSDL2IMAGE_SVG=OFF -DSDL2IMAGE_TGA=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_XCF=OFF \
    -DSDL2IMAGE_XPM=OFF -DSDL2IMAGE_XV=OFF
  # OGG Vorbis through the bundled stb_vorbis: every shipped sound is OGG.
  cmake_dep "${srcdir[libsdl2-mixer]}" "$work/mixer" \
    -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_CMD=OFF \
    -DSDL2MIXER_VORBIS=STB -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF \
    -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_WAVE=ON
  cmake_dep "${srcdir[box2d]}" "$work/box2d" \
    -DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_TESTBED=OFF -DBOX2D_BUILD_DOCS=OFF
  rm -rf "$work"
}

# The key of a dependency build: the source versions, the compiler and the recipe above.
declare -A versions
key_text=$(emcc --version | head -n1)
for name in "${sources[@]}"; do
  versions[$name]=$(source_version "$name")
  if [ -z "${versions[$name]}" ]; then
    echo "web.sh: no source package $name; run scripts/setup.sh --web (it adds the deb-src entry)" >&2
    exit 1
  fi
  key_text+=" $name=${versions[$name]}"
done
key_text+=" $(declare -f build_deps cmake_dep | sha1sum | cut -c1-12)"
key=$(echo "$key_text" | sha1sum | cut -c1-16)
prefix=$deps/$key

if [ "$mode" != serve ] || [ ! -f "$out/lanternfall.html" ]; then
  if [ ! -f "$prefix/.done" ]; then
    echo "web.sh: building the dependencies ($key_text) into $prefix"
    start=$(date +%s)
    build_deps
    echo "$key_text" >"$prefix/.done"
    echo "web.sh: dependencies built in $(($(date +%s) - start)) s"
  fi
fi

# Debian's header-only libraries, copied (once per package version) so that no other host
# header is in reach.
header_key=$(dpkg-query -W -f='${Package}=${Version} ' libfmt-dev nlohmann-json3-dev libglm-dev libcli11-dev |
  sha1sum | cut -c1-12)
headers=$deps/headers-$header_key
if [ ! -d "$headers" ]; then
  mkdir -p "$headers.tmp"
  for dir in /usr/include/fmt /usr/include/nlohmann /usr/include/glm /usr/include/CLI; do
    [ -d "$dir" ] || { echo "web.sh: $dir is missing; run scripts/setup.sh" >&2; exit 1; }
    cp -r "$dir" "$headers.tmp/"
  done
  mv "$headers.tmp" "$headers"
fi

# The UI font: Debian's WenQuanYi Micro Hei cut down to the characters the game can show (its
# texts, the sources' literals and printable ASCII); the whole font when fonttools is missing.
font_source=/usr/share/fonts/truetype/wqy/wqy-microhei.ttc
[ -f "$font_source" ] || { echo "web.sh: $font_source is missing; run scripts/setup.sh" >&2; exit 1; }
chars=$deps/font-chars.txt
{
  printf '%s' ' !"#$%&'"'"'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\]^_`abcdefghijklmnopqrstuvwxyz{|}~'
  printf '%s' '…·—–“”‘’、，。：；！？（）《》【】％＋－×÷←↑→↓★☆●○■□▲△▼▽♥'
  find assets -type f \( -name '*.json' -o -name '*.csv' -o -name '*.txt' \) -print0 | xargs -0 cat
  find app config core map characters skills ai progression ui screens engine -type f \( -name '*.cpp' -o -name '*.h' \) -print0 | xargs -0 cat
} | python3 -c 'import sys; t = sys.stdin.buffer.read().decode("utf-8", "replace"); print("".join(sorted(set(c for c in t if c >= " " and c != "\ufffd"))))' >"$chars.new"
font_key=$( (sha1sum <"$chars.new"; sha1sum <"$font_source"; dpkg-query -W -f='${Version}' fonttools 2>/dev/null || true) | sha1sum | cut -c1-12)
font=$deps/ui-$font_key.ttf
mv "$chars.new" "$chars"
if [ ! -f "$font" ]; then
  if command -v pyftsubset >/dev/null; then
    pyftsubset "$font_source" --font-number=0 --text-file="$chars" --output-file="$font.tmp" \
      --layout-features='*' --no-hinting --desubroutinize
    mv "$font.tmp" "$font"
  else
    echo "web.sh: pyftsubset (Debian's fonttools) is missing: packing the whole font" >&2
    cp "$font_source" "$font"
  fi
fi

if [ "$mode" != serve ] || [ ! -f "$out/lanternfall.html" ]; then
  mkdir -p "$root/build"
  game=$root/build/web-game
  start=$(date +%s)
  emcmake cmake -S "$root" -B "$game" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLF_WERROR=OFF \
    -DLF_WEB_DEPS="$prefix" -DLF_WEB_HEADERS="$headers" -DLF_WEB_FONT="$font" \
    -DCMAKE_RUNTIME_OUTPUT_DIRECTORY="$out" >"$game.log" 2>&1 ||
    { tail -n 40 "$game.log"; echo "web.sh: configuring the game failed (log: $game.log)" >&2; exit 1; }
  # No download can happen here either: a port fetch meets a closed port.
  http_proxy=http://127.0.0.1:9 https_proxy=http://127.0.0.1:9 \
    cmake --build "$game" -j "$jobs" --target lanternfall >>"$game.log" 2>&1 ||
    { grep -E 'error|Error' "$game.log" | head -n 40; echo "web.sh: building the game failed (log: $game.log)" >&2; exit 1; }
  if grep -qiE 'retrieving port|fetching|downloading' "$game.log"; then
    echo "web.sh: the build tried to download an emscripten port (see $game.log)" >&2
    exit 1
  fi
  echo "web.sh: game built in $(($(date +%s) - start)) s"
  for f in lanternfall.html lanternfall.js lanternfall.wasm lanternfall.data; do
    [ -f "$out/$f" ] || { echo "web.sh: $out/$f was not made" >&2; exit 1; }
    printf 'web.sh: %-18s %9d bytes, %9d gzipped\n' "$f" "$(stat -c %s "$out/$f")" "$(gzip -9c "$out/$f" | wc -c)"
  done
fi

serve() {
  local bind=${LANTERNFALL_WEB_BIND:-127.0.0.1}
  echo "web.sh: serving $out at http://$bind:$port/lanternfall.html (Ctrl+C stops)"
  if [ "$bind" = 127.0.0.1 ]; then
    echo "  A phone cannot reach 127.0.0.1 of this machine. Either forward the port over USB"
    echo "  (Chrome on the desktop: chrome://inspect, Port forwarding $port -> 127.0.0.1:$port; then"
    echo "  open http://127.0.0.1:$port/lanternfall.html on the phone), or serve on your own network"
    echo "  with LANTERNFALL_WEB_BIND=0.0.0.0 scripts/web.sh --serve and open"
    echo "  http://<this machine's address>:$port/lanternfall.html on a phone on that network."
  fi
  exec python3 -m http.server "$port" --bind "$bind" --directory "$out"
}

case "$mode" in
  serve) serve ;;
  test)
    [ -d tests/web/node_modules/playwright-core ] ||
      (cd tests/web && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
    node tests/web/browser-test.mjs "$out"
    ;;
esac
