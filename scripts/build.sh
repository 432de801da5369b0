#!/usr/bin/env bash
# Installs what is missing and builds the programs (no sanitizers) into build/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZALTRO_TESTS=OFF >/dev/null
cmake --build build -j"$(nproc)"
