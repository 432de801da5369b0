#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks the installed programs, the
# companion library found from the installed layout, and the desktop integration files.
#   install_test.sh BUILD_DIR
set -euo pipefail
build=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
prefix=$tmp/prefix
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null

for f in bin/zaltro bin/zaltro-cli lib/zaltro/libzaltro.so \
         share/applications/zaltro.desktop share/mime/packages/zaltro-hog.xml \
         share/icons/hicolor/48x48/apps/zaltro.png share/icons/hicolor/256x256/apps/zaltro.png \
         share/icons/hicolor/scalable/apps/zaltro.svg share/metainfo/zaltro.metainfo.xml \
         share/man/man1/zaltro.1 share/man/man1/zaltro-cli.1; do
  [ -f "$prefix/$f" ] || fail "$f was not installed"
done

# The installed programs find the installed library, with no environment to help them.
version=$(env -u LD_LIBRARY_PATH "$prefix/bin/zaltro-cli" --version)
[ "$version" = "zaltro-cli 1.3" ] || fail "--version printed '$version'"
printf 'Hello' > "$tmp/hello.txt"
env -u LD_LIBRARY_PATH "$prefix/bin/zaltro-cli" txt2txb "$tmp/hello.txt" "$tmp/hello.txb"
[ "$(od -An -tx1 "$tmp/hello.txb" | tr -d ' \n')" = "fbb0f2f2320a" ] || fail "txt2txb wrote the wrong bytes"
env -u LD_LIBRARY_PATH "$prefix/bin/zaltro-cli" txb2txt "$tmp/hello.txb" "$tmp/back.txt"
[ "$(od -An -tx1 "$tmp/back.txt" | tr -d ' \n')" = "48656c6c6f0d0a" ] || fail "txb2txt wrote the wrong bytes"

# The desktop file starts the installed editor and is the one a user's first start writes.
grep -qx "Exec=$prefix/bin/zaltro %f" "$prefix/share/applications/zaltro.desktop" ||
  fail "the desktop file does not start $prefix/bin/zaltro"
desktop-file-validate "$prefix/share/applications/zaltro.desktop" | grep -v 'hint:' | grep . &&
  fail "desktop-file-validate complained"
appstreamcli validate --no-net "$prefix/share/metainfo/zaltro.metainfo.xml" >/dev/null ||
  fail "appstreamcli validate failed"

# The MIME database built from the installed package knows .hog files and the DHF magic.
mime=$tmp/mime
mkdir -p "$mime/packages"
cp "$prefix/share/mime/packages/zaltro-hog.xml" "$mime/packages/"
update-mime-database "$mime" >/dev/null 2>&1 || fail "update-mime-database failed"
grep -q 'application/x-descent-hog:\*\.hog' "$mime/globs2" || fail "no *.hog glob"  # globs match without regard to case
grep -aq 'application/x-descent-hog' "$mime/magic" || fail "no magic for the type"
grep -aq 'DHF' "$mime/magic" || fail "the magic does not look for DHF"
grep -q 'Descent HOG file' "$mime/application/x-descent-hog.xml" || fail "no comment for the type"
echo "install layout: ok"
