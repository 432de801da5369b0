#!/usr/bin/env bash
# Builds a release and packs it, in one CPack run, as two Debian packages in build-package/:
#   zaltro-cli_<version>_<arch>.deb   zaltro-cli and its TXB library (no Qt)
#   zaltro_<version>_<arch>.deb       the editor, its desktop file, MIME type and icons
# ZALTRO_PACKAGE_BUILD names another build folder; -DZALTRO_MAINTAINER=... after the
# command goes to CMake.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
build=${ZALTRO_PACKAGE_BUILD:-build-package}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DZALTRO_TESTS=OFF "$@" >/dev/null
cmake --build "$build" -j"$(nproc)"
rm -f "$build"/*.deb
(cd "$build" && cpack -G DEB >/dev/null)
ls "$build"/*.deb
