#!/usr/bin/env bash
# Builds the Debian package from a release build with `cpack -G DEB`, unpacks
# it with dpkg -x into a temporary root and checks what an operator gets: the
# three programs run (--version, and kesti cuts a log through the unpacked
# PKZIP), the gzipped manual pages render with man -l, the documents and the
# example board are in /usr/share/doc/norvane, the dependencies come from
# dpkg-shlibdeps, and lintian reports no error.
#
#   tests/docs/deb_package.sh [BUILD]     (BUILD: default build/release)
set -u
root_dir=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root_dir/build/release}
check_name=deb_package
source "$(dirname "$0")/../support/checks.sh"

if [ ! -f "$build/CPackConfig.cmake" ]; then
  (cd "$root_dir" && cmake --preset release >/dev/null) || { echo "deb_package: no release build"; exit 1; }
fi
cmake --build "$build" >/dev/null || { echo "deb_package: the build failed"; exit 1; }

scratch_folder T
(cd "$build" && cpack -G DEB -B "$T/out") >"$T/cpack.log" 2>&1 ||
  { echo "deb_package: cpack failed: $(tail -20 "$T/cpack.log")"; exit 1; }

version=$(sed -n 's/^project(norvane VERSION \([0-9.]*\) .*/\1/p' "$root_dir/CMakeLists.txt")
deb="$T/out/norvane_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || { echo "deb_package: no $deb among: $(ls "$T/out")"; exit 1; }

# The control fields.
[ "$(dpkg-deb -f "$deb" Package)" = norvane ] || fail "Package is not norvane"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "Version is not $version"
depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libstdc++6 libzip; do
  [[ $depends == *"$library"* ]] || fail "Depends lacks $library: $depends"
done
# The pictures' library is loaded for --png only: recommended, not required.
recommends=$(dpkg-deb -f "$deb" Recommends)
[[ $recommends == *libansilove1* ]] || fail "Recommends lacks libansilove1: $recommends"
[[ $depends != *libansilove* ]] || fail "Depends names libansilove: $depends"

# Unpacked, the programs run and name the versions their manual pages carry.
pkg="$T/root"
dpkg -x "$deb" "$pkg" || { echo "deb_package: dpkg -x failed"; exit 1; }
page_version() { sed -n 's/^\.TH [^ ]* 1 "[^"]*" "\([^"]*\)".*/\1/p' "$root_dir/docs/$1.1"; }
for p in norvane kesti PKZIP; do
  [ -x "$pkg/usr/bin/$p" ] || fail "no /usr/bin/$p"
  out=$(env -i "$pkg/usr/bin/$p" --version 2>&1)
  rc=$?
  [ $rc -eq 0 ] || fail "$p --version: exit status $rc: $out"
  [ -n "$(page_version "$p")" ] && [ "${out#"$(page_version "$p")"}" != "$out" ] ||
    fail "$p --version: \"$out\" is not the manual's \"$(page_version "$p")\""
  page="$pkg/usr/share/man/man1/$p.1.gz"
  cmp -s <(zcat "$page" 2>/dev/null) "$root_dir/docs/$p.1" || fail "$page is not docs/$p.1 gzipped"
  warnings=$(LC_ALL=C MANWIDTH=80 man --warnings=all -l "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "man -l $page: $warnings"
  text=$(LC_ALL=C MANWIDTH=80 man -l "$page" 2>/dev/null)
  grep -qx "EXIT STATUS" <<<"$text" || fail "man -l $page shows no EXIT STATUS"
done

# The documents and the example board.
doc="$pkg/usr/share/doc/norvane"
cmp -s "$doc/README.md" "$root_dir/README.md" || fail "no README.md in $doc"
# Every relative link of the installed README leads to the file it names,
# installed beside it as it is in the source tree.
readme_links=$(grep -o '](\([^)]*\))' "$doc/README.md")
relative_links=0
while IFS= read -r link; do
  target=${link#\](}
  target=${target%)}
  target=${target%%#*}
  case $target in '' | *://* | mailto:*) continue ;; esac
  relative_links=$((relative_links + 1))
  cmp -s "$doc/$target" "$root_dir/$target" ||
    fail "the installed README links $target, not installed as in the source tree in $doc"
done <<<"$readme_links"
[ "$relative_links" -gt 0 ] || fail "no relative link found in the installed README"
[ -s "$doc/copyright" ] || fail "no copyright file in $doc"
changelog=$(zcat "$doc/changelog.gz" 2>/dev/null | head -n 1)
[[ $changelog == "norvane ($version) "* ]] || fail "changelog.gz does not begin with version $version: $changelog"
for f in CALLER1 CALLER2 CALLER3 DOORS.LST norvane.cfg nightly systemd/bbs-nightly.service \
  systemd/bbs-nightly.timer; do
  cmp -s "$doc/examples/$f" "$root_dir/examples/$f" || fail "examples/$f not in $doc"
done
[ -x "$doc/examples/nightly" ] || fail "examples/nightly is not executable"

# The unpacked kesti starts the unpacked PKZIP: a log of a call a day for 60
# days is cut at its line of 31 days back.
work="$T/work"
mkdir "$work"
for back in $(seq 60 -1 0); do
  printf '%s (10:00) (1) JOHN DOE (2400) (G) TOWN\r\n' "$(date -d "-$back days" +%m-%d-%y)"
done >"$work/CALLER1"
(cd "$work" && env -i PATH="$pkg/usr/bin:/usr/bin:/bin" kesti CALLER1 >screen 2>&1)
rc=$?
[ $rc -eq 0 ] || fail "unpacked kesti: exit status $rc: $(cat "$work/screen")"
unzip -tq "$work/CALLER1.ZIP" >/dev/null 2>&1 || fail "unpacked kesti: no sound CALLER1.ZIP"
[ -f "$work/CALLER1.NEW" ] || fail "unpacked kesti: no new log"

# lintian: no error (warnings and notes are listed, not failed).
if command -v lintian >/dev/null; then
  lintian "$deb" >"$T/lintian" 2>&1
  errors=$(grep '^E:' "$T/lintian")
  [ -z "$errors" ] || fail "lintian: $errors"
  grep '^W:' "$T/lintian" || true
else
  fail "lintian is not installed (tools/install-deps installs it)"
fi
exit $status
