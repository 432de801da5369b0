#!/usr/bin/env bash
# Builds a release and packs it, in one CPack run, as two Debian packages in build-package/:
#   zaltro-cli_<version>_<arch>.deb   zaltro-cli and its TXB library (no Qt)
#   zaltro_<version>_<arch>.deb       the editor, its desktop file, MIME type and icons
# The version, the Maintainer field and the changelog come from data/debian/changelog.
# Reproducible: SOURCE_DATE_EPOCH (the time of the last commit unless it is set) dates every
# file in the packages and the editor's built-in resources, so two builds of one commit are
# byte for byte the same. The compiler flags are Debian's (dpkg-buildflags, hardening=+all)
# unless CFLAGS, CXXFLAGS or LDFLAGS are given.
# ZALTRO_PACKAGE_BUILD names another build folder, ZALTRO_JOBS how many jobs build at once
# (default: one per processor); arguments after the command go to CMake.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
build=${ZALTRO_PACKAGE_BUILD:-build-package}
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null || echo 0)
fi
export SOURCE_DATE_EPOCH
if [ -z "${CFLAGS:-}${CXXFLAGS:-}${LDFLAGS:-}" ]; then
  export DEB_BUILD_MAINT_OPTIONS=hardening=+all
  CFLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CFLAGS)"
  CXXFLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
  LDFLAGS=$(dpkg-buildflags --get LDFLAGS)
  export CFLAGS CXXFLAGS LDFLAGS
fi
# CPack packs what the build made and builds nothing itself (the install step does not
# depend on "all"), so that packing the same build again gives the same packages.
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DZALTRO_TESTS=OFF -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON "$@" >/dev/null
# The editor's compiled-in resources carry SOURCE_DATE_EPOCH as their time, but nothing
# tells the build that it changed: they are made again each time (a few milliseconds).
find "$build" -path '*_autogen/*' -name 'qrc_*.cpp' -delete 2>/dev/null || true
cmake --build "$build" -j"${ZALTRO_JOBS:-$(nproc)}"
rm -f "$build"/*.deb
(cd "$build" && cpack -G DEB >/dev/null)
echo "$SOURCE_DATE_EPOCH" >"$build/source-date-epoch"  # for the package test's second packing
ls "$build"/*.deb
