#!/usr/bin/env bash
# Installs what is missing, builds the Debian packages (scripts/package.sh, a release build
# in build-package/, which the package test checks), builds with sanitizers and runs every
# test. ZALTRO_TEST_PACKAGES=0 leaves the packages out; their test is then skipped.
# ZALTRO_JOBS: how many jobs build and test at once (default: one per processor).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
if [ "${ZALTRO_TEST_PACKAGES:-1}" != 0 ]; then
  bash scripts/package.sh >/dev/null
fi
build=${ZALTRO_TEST_BUILD:-build-test}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug -DZALTRO_SANITIZE=ON >/dev/null
cmake --build "$build" -j"${ZALTRO_JOBS:-$(nproc)}"
cd "$build"
ctest --output-on-failure -j"${ZALTRO_JOBS:-$(nproc)}" "$@"
