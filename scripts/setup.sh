#!/usr/bin/env bash
# Installs the Debian packages Lanternfall builds on. Idempotent and quiet when all is there.
# With --web also the browser build's tools (emscripten, chromium, the source-package tools)
# and a deb-src entry for the archive the machine already uses.
set -euo pipefail

web=0
if [ "${1:-}" = "--web" ]; then web=1; fi

packages=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libsdl2-ttf-dev libsdl2-mixer-dev libsdl2-image-dev
  libfontconfig-dev fonts-wqy-microhei
  libbox2d-dev libglm-dev nlohmann-json3-dev libfmt-dev libcli11-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  zlib1g-dev libvorbis-dev
)
web_sources=/etc/apt/sources.list.d/lanternfall-web-src.sources
if [ $web -eq 1 ]; then
  packages+=(emscripten chromium dpkg-dev python3 fonttools)
  # A node that came with its own npm keeps it; Debian's npm would ask for Debian's node.
  command -v npm >/dev/null || packages+=(nodejs npm)
fi

sudo=()
if [ "$(id -u)" -ne 0 ]; then sudo=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
updated=0

# The web build compiles SDL2 and the rest from Debian's source packages: the same archive and
# suites as the binary entries, in a sources file of our own.
if [ $web -eq 1 ] && [ ! -f "$web_sources" ]; then
  entries=$(awk '
    /^[[:space:]]*$/ { if (uris != "") print uris "|" suites "|" comps "|" key; uris = ""; next }
    /^Types:/ { deb = ($0 ~ /(^|[[:space:]])deb([[:space:]]|$)/) }
    /^URIs:/ && deb { sub(/^URIs:[[:space:]]*/, ""); uris = $0 }
    /^Suites:/ && deb { sub(/^Suites:[[:space:]]*/, ""); suites = $0 }
    /^Components:/ && deb { sub(/^Components:[[:space:]]*/, ""); comps = $0 }
    /^Signed-By:/ && deb { sub(/^Signed-By:[[:space:]]*/, ""); key = $0 }
    END { if (uris != "") print uris "|" suites "|" comps "|" key }
  ' /etc/apt/sources.list.d/*.sources 2>/dev/null || true)
  if [ -z "$entries" ]; then
    echo "setup.sh: no deb822 entries under /etc/apt/sources.list.d to mirror as deb-src" >&2
    exit 1
  fi
  {
    echo "# The source packages the web build compiles (scripts/web.sh)."
    while IFS='|' read -r uris suites comps key; do
      echo "Types: deb-src"
      echo "URIs: $uris"
      echo "Suites: $suites"
      echo "Components: $comps"
      [ -n "$key" ] && echo "Signed-By: $key"
      echo
    done <<<"$entries"
  } | "${sudo[@]}" tee "$web_sources" >/dev/null
  "${sudo[@]}" apt-get update -q
  updated=1
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
[ $updated -eq 1 ] || "${sudo[@]}" apt-get update -q
"${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
