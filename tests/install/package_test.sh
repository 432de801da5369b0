#!/usr/bin/env bash
# Checks the two Debian packages that scripts/package.sh builds (a release build of its
# own, which is too slow to make here): what each holds and depends on, lintian, that
# zaltro-cli runs with no Qt at all, and the hardening of both programs.
#   package_test.sh PACKAGE_DIR DEB_VERSION
# Exits 77 (skipped) when the packages of this version have not been built.
set -euo pipefail
dir=$1
version=$2
fail() { echo "FAIL: $*" >&2; exit 1; }
arch=$(dpkg --print-architecture)
cli_deb=$dir/zaltro-cli_${version}_$arch.deb
editor_deb=$dir/zaltro_${version}_$arch.deb
if [ ! -f "$cli_deb" ] || [ ! -f "$editor_deb" ]; then
  echo "skipped: no zaltro-cli_${version} and zaltro_${version} packages in $dir (bash scripts/package.sh builds them)"
  exit 77
fi
ls -l "$cli_deb" "$editor_deb"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# ---- contents ----------------------------------------------------------------------------
field() { dpkg-deb --field "$1" "$2"; }
[ "$(field "$cli_deb" Section)" = utils ] || fail "zaltro-cli is not in section utils"
[ "$(field "$editor_deb" Section)" = editors ] || fail "zaltro is not in section editors"
cli_depends=$(field "$cli_deb" Depends)
editor_depends=$(field "$editor_deb" Depends)
case $cli_depends in *qt* | *Qt*) fail "zaltro-cli depends on Qt: $cli_depends" ;; esac
case $cli_depends in *libc6*) ;; *) fail "zaltro-cli lacks the dependencies dpkg-shlibdeps finds: $cli_depends" ;; esac
for want in "zaltro-cli (= $version)" qt6-qpa-plugins libqt6widgets6; do
  case $editor_depends in *"$want"*) ;; *) fail "zaltro does not depend on $want: $editor_depends" ;; esac
done
for deb in "$cli_deb" "$editor_deb"; do
  maintainer=$(field "$deb" Maintainer)
  [[ $maintainer =~ ^[^@\<\>]+\ \<[^@\<\>\ ]+@[^@\<\>\ ]+\.[^@\<\>\ ]+\>$ ]] ||
    fail "$(basename "$deb"): Maintainer '$maintainer' is no name and address"
  [[ $maintainer != *localhost* ]] || fail "$(basename "$deb"): Maintainer '$maintainer'"
  [ -z "$(dpkg-deb --ctrl-tarfile "$deb" | tar -t | grep -E 'postinst|postrm')" ] ||
    fail "$(basename "$deb") has maintainer scripts (the triggers of the system do their work)"
done

list() { dpkg-deb --contents "$1" | awk '{print $6}' | sed 's|^\./|/|' | grep -v '/$' | sort; }
list "$cli_deb" >"$tmp/cli.list"
list "$editor_deb" >"$tmp/editor.list"
cat >"$tmp/cli.want" <<'EOF'
/usr/bin/zaltro-cli
/usr/lib/zaltro/libzaltro.so
/usr/share/bash-completion/completions/zaltro-cli
/usr/share/doc/zaltro-cli/changelog.Debian.gz
/usr/share/doc/zaltro-cli/copyright
/usr/share/fish/vendor_completions.d/zaltro-cli.fish
/usr/share/lintian/overrides/zaltro-cli
/usr/share/man/man1/zaltro-cli.1.gz
/usr/share/zsh/vendor-completions/_zaltro-cli
EOF
cat >"$tmp/editor.want" <<'EOF'
/usr/bin/zaltro
/usr/share/applications/zaltro.desktop
/usr/share/doc/zaltro/changelog.Debian.gz
/usr/share/doc/zaltro/copyright
/usr/share/icons/hicolor/256x256/apps/zaltro.png
/usr/share/icons/hicolor/48x48/apps/zaltro.png
/usr/share/icons/hicolor/scalable/apps/zaltro.svg
/usr/share/lintian/overrides/zaltro
/usr/share/man/man1/zaltro.1.gz
/usr/share/metainfo/org.zaltro.zaltro.metainfo.xml
/usr/share/mime/packages/zaltro-hog.xml
EOF
diff -u "$tmp/cli.want" "$tmp/cli.list" || fail "zaltro-cli holds other files"
diff -u "$tmp/editor.want" "$tmp/editor.list" || fail "zaltro holds other files"

root=$tmp/root
dpkg-deb -x "$cli_deb" "$root"
dpkg-deb -x "$editor_deb" "$root"
grep -qx 'Exec=/usr/bin/zaltro %f' "$root/usr/share/applications/zaltro.desktop" ||
  fail "the packaged desktop file does not start /usr/bin/zaltro"
grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
  "$root/usr/share/doc/zaltro/copyright" || fail "the copyright file is not machine-readable"
[[ $(zcat "$root/usr/share/doc/zaltro/changelog.Debian.gz") == "zaltro ($version) "* ]] ||
  fail "the changelog's entry is not for $version"
# gzip -9n: the header's flags (byte 3) name no file, its time (bytes 4-7) is 0, and the
# extra flags (byte 8) say "maximum compression".
for gz in "$root"/usr/share/man/man1/*.gz "$root"/usr/share/doc/*/changelog.Debian.gz; do
  [ "$(od -An -tx1 -j3 -N6 "$gz" | tr -d ' \n')" = "000000000002" ] ||
    fail "${gz#"$root"} is not compressed with gzip -9n"
done

# ---- reproducible -----------------------------------------------------------------------
# A second packing of the same build, every built and generated file given a new time as a
# clean build gives it, is byte for byte the first (SOURCE_DATE_EPOCH dates every file).
# The compilation itself takes no time or path into its output (dpkg-buildflags maps the
# source folder away; the editor's resources take SOURCE_DATE_EPOCH too), so the build tree
# is reused instead of a second release build of several minutes.
epoch_file=$dir/source-date-epoch
[ -f "$epoch_file" ] || fail "scripts/package.sh recorded no SOURCE_DATE_EPOCH in $epoch_file"
epoch=$(cat "$epoch_file")
for deb in "$cli_deb" "$editor_deb"; do
  times=$(dpkg-deb --fsys-tarfile "$deb" | tar -tv --numeric-owner --full-time | awk '{print $4 " " $5}' | sort -u)
  [ "$times" = "$(date -u -d "@$epoch" '+%Y-%m-%d %H:%M:%S')" ] ||
    fail "$(basename "$deb"): files are not all dated SOURCE_DATE_EPOCH ($epoch): $times"
done
find "$dir/bin" "$dir/share" -type f -exec touch {} +
(cd "$dir" && SOURCE_DATE_EPOCH=$epoch cpack -G DEB -B "$tmp/again" >"$tmp/cpack.log" 2>&1) ||
  fail "cpack: $(cat "$tmp/cpack.log")"
for deb in "$cli_deb" "$editor_deb"; do
  cmp "$deb" "$tmp/again/$(basename "$deb")" || fail "$(basename "$deb") differs when packed again"
done
echo "reproducible: packed twice, byte for byte the same"

# ---- desktop integration, as a machine without a desktop session finds it ----------------
appstreamcli validate-tree --no-net "$root" >"$tmp/appstream" 2>&1 ||
  fail "appstreamcli validate-tree: $(cat "$tmp/appstream")"
if out=$(desktop-file-validate "$root/usr/share/applications/zaltro.desktop") && [ -n "$out" ]; then
  fail "desktop-file-validate: $out"
fi
grep -qx 'Categories=Utility;Archiving;' "$root/usr/share/applications/zaltro.desktop" ||
  fail "the desktop file is not on the shelf of tools"
update-mime-database "$root/usr/share/mime" >/dev/null 2>&1 || fail "update-mime-database failed"
printf 'DHFLEVEL01.RDL\0\0\1\0\0\0x' >"$tmp/m.hog"
cp "$tmp/m.hog" "$tmp/no-extension"
printf 'DHF' >"$tmp/empty.hog"
nodesktop=(env -u XDG_CURRENT_DESKTOP -u DESKTOP_SESSION -u KDE_FULL_SESSION -u GNOME_DESKTOP_SESSION_ID
           -u DISPLAY -u WAYLAND_DISPLAY XDG_DATA_DIRS="$root/usr/share" XDG_DATA_HOME="$tmp/nohome")
if command -v xdg-mime >/dev/null && command -v mimetype >/dev/null; then
  for f in m.hog no-extension; do
    type=$("${nodesktop[@]}" xdg-mime query filetype "$tmp/$f")
    [ "$type" = application/x-descent-hog ] || fail "xdg-mime query filetype $f: $type"
  done
  echo "xdg-mime: a HOG is known by its name and by its content"
else
  echo "skipped: xdg-mime (xdg-utils) or mimetype (libfile-mimeinfo-perl) is not installed (scripts/install-deps.sh installs them)"
fi

# ---- lintian -----------------------------------------------------------------------------
if command -v lintian >/dev/null; then
  status=0
  out=$(lintian --fail-on error,warning "$cli_deb" "$editor_deb" 2>&1) || status=$?
  grep -v 'running with root privileges' <<<"$out" || true
  [ $status -eq 0 ] || fail "lintian found errors or warnings"
  echo "lintian: no errors, no warnings"
else
  echo "skipped: lintian is not installed (scripts/install-deps.sh installs it)"
fi

# ---- zaltro-cli without Qt ---------------------------------------------------------------
cli=$root/usr/bin/zaltro-cli
env LD_LIBRARY_PATH= ldd "$cli" >"$tmp/ldd"
cat "$tmp/ldd"
! grep -qi 'qt' "$tmp/ldd" || fail "zaltro-cli loads Qt"
! grep -q 'not found' "$tmp/ldd" || fail "zaltro-cli lacks a library"
[ "$(env LD_LIBRARY_PATH= "$cli" --version)" = "zaltro-cli ${version%-*}" ] || fail "zaltro-cli --version"
printf 'Hello' >"$tmp/hello.txt"
env LD_LIBRARY_PATH= "$cli" txt2txb "$tmp/hello.txt" "$tmp/hello.txb"  # through the packaged library
[ "$(od -An -tx1 "$tmp/hello.txb" | tr -d ' \n')" = "fbb0f2f2320a" ] || fail "txt2txb wrote the wrong bytes"
[ "$(env -u DISPLAY -u WAYLAND_DISPLAY "$root/usr/bin/zaltro" --version)" = "zaltro ${version%-*}" ] ||
  fail "zaltro --version"

# ---- hardening ---------------------------------------------------------------------------
# Debian 12's C library has no CET mark on its start-up files (Scrt1.o, crti.o), and the
# linker marks a program only when every object is marked; so no program of this system
# can pass that line, /usr/bin/ls neither. It is accepted only when the system's own
# Scrt1.o lacks the mark and the code was compiled for it (endbr64 instructions).
if command -v hardening-check >/dev/null; then
  scrt=$(gcc -print-file-name=Scrt1.o)
  for program in "$root/usr/bin/zaltro" "$cli" "$root/usr/lib/zaltro/libzaltro.so"; do
    if hardening-check "$program"; then continue; fi
    hardening-check --nocfprotection "$program" >/dev/null ||
      fail "hardening-check: ${program#"$root"}"
    if readelf -n "$scrt" | grep -q 'x86 feature: IBT'; then
      fail "${program#"$root"} has no CET mark although $scrt has one"
    fi
    [ "$(objdump -d "$program" | grep -c endbr64)" -gt 0 ] || fail "${program#"$root"} was not compiled with -fcf-protection"
    echo "  (control flow integrity: the code has endbr64, the mark is missing as $scrt has none)"
  done
else
  echo "skipped: hardening-check is not installed (devscripts; scripts/install-deps.sh installs it)"
fi
echo "packages: ok"
