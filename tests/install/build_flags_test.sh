#!/usr/bin/env bash
# The hardening flags of an optimised build give way to the packager's: a flag of the same
# kind in CXXFLAGS (as dpkg-buildflags sets them) or LDFLAGS wins, and the project adds
# its own only where none was given. Configures two small builds (no editor, no tests) and
# reads the compile and link lines CMake made.
#   build_flags_test.sh SOURCE_DIR
set -euo pipefail
src=$1
fail() { echo "FAIL: $*" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# The compile line of zaltro-cli's main.cpp, and zaltro-cli's link line, in a build
# configured in $1 with the environment that follows.
lines() {
  local build=$1
  shift
  env -u CFLAGS -u CXXFLAGS -u LDFLAGS -u CPPFLAGS "$@" \
    cmake -S "$src" -B "$build" -DCMAKE_BUILD_TYPE=Release -DZALTRO_GUI=OFF -DZALTRO_TESTS=OFF >/dev/null
  grep -o '"command": "[^"]*cli/main.cpp[^"]*"' "$build/compile_commands.json"
  cat "$build/src/cli/CMakeFiles/zaltro-cli.dir/link.txt"
}

ours=$(lines "$tmp/ours")
for want in -D_FORTIFY_SOURCE=2 -fstack-protector-strong -Wl,-z,relro -Wl,-z,now; do
  grep -q -- "$want" <<<"$ours" || fail "without a packager's flags, $want is missing: $ours"
done

given=$(lines "$tmp/given" CXXFLAGS="-O2 -D_FORTIFY_SOURCE=1 -fno-stack-protector" LDFLAGS="-Wl,-z,norelro")
for want in -D_FORTIFY_SOURCE=1 -fno-stack-protector -Wl,-z,norelro -Wl,-z,now; do
  grep -q -- "$want" <<<"$given" || fail "the packager's $want is missing: $given"
done
for unwanted in -D_FORTIFY_SOURCE=2 -U_FORTIFY_SOURCE -fstack-protector-strong -Wl,-z,relro; do
  ! grep -q -- "$unwanted" <<<"$given" || fail "$unwanted overrides the packager's flags: $given"
done
echo "build flags: ok"
