#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks the installed programs, the
# companion library found from the installed layout, the desktop integration files, and
# how the installed editor starts: --version and --help without a display, its window
# icon, and the per-user registration that it leaves out when the installation has
# registered it already.
#   install_test.sh BUILD_DIR
set -euo pipefail
build=$1
tmp=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$tmp"
}
trap cleanup EXIT
prefix=$tmp/prefix
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null

for f in bin/zaltro bin/zaltro-cli lib/zaltro/libzaltro.so \
         share/applications/zaltro.desktop share/mime/packages/zaltro-hog.xml \
         share/icons/hicolor/48x48/apps/zaltro.png share/icons/hicolor/256x256/apps/zaltro.png \
         share/icons/hicolor/scalable/apps/zaltro.svg share/metainfo/org.zaltro.zaltro.metainfo.xml \
         share/man/man1/zaltro.1.gz share/man/man1/zaltro-cli.1.gz \
         share/doc/zaltro/copyright share/doc/zaltro-cli/copyright \
         share/bash-completion/completions/zaltro-cli share/zsh/vendor-completions/_zaltro-cli \
         share/fish/vendor_completions.d/zaltro-cli.fish; do
  [ -f "$prefix/$f" ] || fail "$f was not installed"
done
# Every installed file is in the manifest, the two written from the program's own code too.
manifest=$build/install_manifest.txt
for f in share/applications/zaltro.desktop share/mime/packages/zaltro-hog.xml bin/zaltro \
         share/man/man1/zaltro.1.gz; do
  grep -qx "$prefix/$f" "$manifest" || fail "$f is not in install_manifest.txt"
done
[ "$(find "$prefix" -type f | sort)" = "$(sort "$manifest")" ] ||
  fail "install_manifest.txt does not list exactly the installed files"
grep -q 'The Zaltro developers' "$prefix/share/doc/zaltro/copyright" ||
  fail "the copyright file does not name the copyright holder"

# The installed programs find the installed library, with no environment to help them.
version=$(env -u LD_LIBRARY_PATH "$prefix/bin/zaltro-cli" --version)
[ "$version" = "zaltro-cli 1.3" ] || fail "--version printed '$version'"
printf 'Hello' > "$tmp/hello.txt"
env -u LD_LIBRARY_PATH "$prefix/bin/zaltro-cli" txt2txb "$tmp/hello.txt" "$tmp/hello.txb"
[ "$(od -An -tx1 "$tmp/hello.txb" | tr -d ' \n')" = "fbb0f2f2320a" ] || fail "txt2txb wrote the wrong bytes"
env -u LD_LIBRARY_PATH "$prefix/bin/zaltro-cli" txb2txt "$tmp/hello.txb" "$tmp/back.txt"
[ "$(od -An -tx1 "$tmp/back.txt" | tr -d ' \n')" = "48656c6c6f0d0a" ] || fail "txb2txt wrote the wrong bytes"

# The editor answers --version and --help on standard output, with no display to open.
nodisplay=(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM)
version=$("${nodisplay[@]}" "$prefix/bin/zaltro" --version 2>"$tmp/err") || fail "zaltro --version failed: $(cat "$tmp/err")"
[ "$version" = "zaltro 1.3" ] || fail "zaltro --version printed '$version'"
[ ! -s "$tmp/err" ] || fail "zaltro --version wrote to standard error: $(cat "$tmp/err")"
"${nodisplay[@]}" "$prefix/bin/zaltro" --help >"$tmp/help" 2>"$tmp/err" || fail "zaltro --help failed: $(cat "$tmp/err")"
grep -q '^Usage: zaltro \[ARCHIVE.HOG\]' "$tmp/help" || fail "zaltro --help printed: $(cat "$tmp/help")"

# The desktop file starts the installed editor and is the one a user's first start writes.
grep -qx "Exec=$prefix/bin/zaltro %f" "$prefix/share/applications/zaltro.desktop" ||
  fail "the desktop file does not start $prefix/bin/zaltro"
if out=$(desktop-file-validate "$prefix/share/applications/zaltro.desktop") && [ -n "$out" ]; then
  fail "desktop-file-validate: $out"  # hints too: one main category only
fi
appstreamcli validate --no-net "$prefix/share/metainfo/org.zaltro.zaltro.metainfo.xml" >/dev/null ||
  fail "appstreamcli validate failed"
grep -q '<project_license>MIT</project_license>' "$prefix/share/metainfo/org.zaltro.zaltro.metainfo.xml" ||
  fail "the metadata does not name the MIT licence"

# The MIME database built from the installed package knows .hog files and the DHF magic.
mime=$tmp/mime
mkdir -p "$mime/packages"
cp "$prefix/share/mime/packages/zaltro-hog.xml" "$mime/packages/"
update-mime-database "$mime" >/dev/null 2>&1 || fail "update-mime-database failed"
grep -q 'application/x-descent-hog:\*\.hog' "$mime/globs2" || fail "no *.hog glob"  # globs match without regard to case
grep -aq 'application/x-descent-hog' "$mime/magic" || fail "no magic for the type"
grep -aq 'DHF' "$mime/magic" || fail "the magic does not look for DHF"
grep -q 'Descent HOG file' "$mime/application/x-descent-hog.xml" || fail "no comment for the type"

# Starts the installed editor offscreen for a user whose folders are below $1, with
# XDG_DATA_DIRS=$2, until it has loaded its companion library: the association step comes
# before that one in the start-up. Then ends it.
run_editor_start() {
  local user=$1 dirs=$2 pid i
  mkdir -p "$user/config" "$user/data" "$user/run"
  chmod 700 "$user/run"
  env HOME="$user" XDG_CONFIG_HOME="$user/config" XDG_DATA_HOME="$user/data" \
      XDG_RUNTIME_DIR="$user/run" XDG_DATA_DIRS="$dirs" QT_QPA_PLATFORM=offscreen \
      "$prefix/bin/zaltro" >"$user/out" 2>&1 &
  pid=$!
  pids+=("$pid")
  for ((i = 0; i < 600; ++i)); do
    grep -q "$prefix/lib/zaltro/libzaltro.so" "/proc/$pid/maps" 2>/dev/null && break
    kill -0 "$pid" 2>/dev/null || fail "the editor ended at start: $(cat "$user/out")"
    sleep 0.1
  done
  grep -q "$prefix/lib/zaltro/libzaltro.so" "/proc/$pid/maps" 2>/dev/null ||
    fail "the editor did not get past its start-up"
  kill "$pid"
  wait "$pid" 2>/dev/null || true
}
# An installation registered in a system data folder: the user's folders stay empty.
run_editor_start "$tmp/user1" "$prefix/share"
[ -z "$(find "$tmp/user1/data" "$tmp/user1/config" -name '*.desktop' -o -name '*.xml' -o -name mimeapps.list)" ] ||
  fail "the editor registered itself per user although $prefix/share has its desktop file"
# Not registered there: it registers itself for the user, with the same desktop file.
mkdir -p "$tmp/empty-system"
run_editor_start "$tmp/user2" "$tmp/empty-system"
cmp -s "$tmp/user2/data/applications/zaltro.desktop" "$prefix/share/applications/zaltro.desktop" ||
  fail "the per-user desktop file differs from the installed one"
cmp -s "$tmp/user2/data/mime/packages/zaltro-hog.xml" "$prefix/share/mime/packages/zaltro-hog.xml" ||
  fail "the per-user MIME package differs from the installed one"
grep -qx 'application/x-descent-hog=zaltro.desktop' "$tmp/user2/config/mimeapps.list" ||
  fail "the editor did not become the default for HOG files"

# The window carries its icon for the window manager (_NET_WM_ICON), on a real X server.
if command -v xvfb-run >/dev/null && command -v xprop >/dev/null && command -v xwininfo >/dev/null; then
  user=$tmp/user3
  mkdir -p "$user/config" "$user/data" "$user/run"
  chmod 700 "$user/run"
  cat >"$tmp/icon.sh" <<'EOF'
"$1" & pid=$!
for i in $(seq 1 300); do
  id=$(xwininfo -root -tree 2>/dev/null | awk '/"Zaltro/ {print $1; exit}')
  [ -n "$id" ] && xprop -id "$id" _NET_WM_ICON | grep -q '_NET_WM_ICON(CARDINAL) = ' && break
  id=""
  sleep 0.1
done
kill $pid
[ -n "$id" ]
EOF
  env HOME="$user" XDG_CONFIG_HOME="$user/config" XDG_DATA_HOME="$user/data" \
      XDG_RUNTIME_DIR="$user/run" XDG_DATA_DIRS="$prefix/share" QT_QPA_PLATFORM=xcb \
      xvfb-run -a -s "-screen 0 1024x768x24" bash "$tmp/icon.sh" "$prefix/bin/zaltro" ||
    fail "no window of the editor has _NET_WM_ICON"
else
  echo "skipped: the window icon (xvfb-run, xprop or xwininfo missing)"
fi
echo "install layout: ok"
