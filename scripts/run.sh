#!/usr/bin/env bash
# Installs what is missing, builds the release preset and starts the game. Extra arguments go
# to lanternfall (try --help).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release --target lanternfall lanternfall-floor lanternfall-check
# A sanitizer build started by hand finds the same third-party leak suppressions.
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
exec build/release/lanternfall "$@"
