#!/usr/bin/env bash
# Builds a release and packs it as a Debian package in build-package/.
#   scripts/package.sh        -> build-package/zaltro_1.3_<arch>.deb
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build-package -DCMAKE_BUILD_TYPE=Release -DZALTRO_TESTS=OFF >/dev/null
cmake --build build-package -j"$(nproc)"
(cd build-package && cpack -G DEB >/dev/null)
ls build-package/zaltro_*.deb
