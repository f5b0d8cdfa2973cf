#!/usr/bin/env bash
# The full soak: N whole matches (200 by default) with random input on the
# AddressSanitizer + UBSan + LeakSanitizer build, each printing its seed.
#
#   scripts/soak.sh [N] [first-seed]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh asan > /dev/null
cd build/asan/game
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy SOAK_MATCHES="${1:-200}" SOAK_SEED="${2:-1}" \
    ../tests/brevalis_tests --gtest_filter='Soak.*'
