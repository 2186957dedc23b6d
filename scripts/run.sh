#!/usr/bin/env bash
# Installs what is missing, builds the release preset and starts the game. Extra arguments go
# to lanternfall (try --help).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release --target lanternfall lanternfall-floor
exec build/release/lanternfall "$@"
