#!/usr/bin/env bash
# Installs the build into a temporary prefix: the three programs land in bin/,
# the manual pages in share/man/man1/; the installed programs run, and the
# installed kesti finds the installed PKZIP on PATH and trims a log with it.
set -u
build=$1
docs=$2
source "$(dirname "$0")/../support/checks.sh"

scratch_folder prefix
cmake --install "$build" --prefix "$prefix" >/dev/null || { echo "cmake --install failed"; exit 1; }

page_version() { sed -n 's/^\.TH [^ ]* 1 "[^"]*" "\([^"]*\)".*/\1/p' "$docs/$1.1"; }
for p in norvane kesti PKZIP; do
  [ -x "$prefix/bin/$p" ] || fail "bin/$p not installed"
  cmp -s "$docs/$p.1" "$prefix/share/man/man1/$p.1" || fail "share/man/man1/$p.1 not installed"
  found=$(MANPATH="$prefix/share/man" man -w "$p" 2>/dev/null)
  [ "$found" = "$prefix/share/man/man1/$p.1" ] || fail "man -w $p finds '$found'"
  version=$(env -i "$prefix/bin/$p" --version)
  rc=$?
  [ $rc -eq 0 ] || fail "installed $p --version: exit status $rc"
  [ "${version#"$(page_version "$p")"}" != "$version" ] || fail "installed $p --version: $version"
done

# A log of one call a day for the last 60 days: some line is exactly 31 days
# back, far below line 20, so kesti cuts there and starts PKZIP from PATH.
work="$prefix/work"
mkdir "$work"
for back in $(seq 60 -1 0); do
  printf '%s (10:00) (1) JOHN DOE (2400) (G) TOWN\r\n      Minutes Used: 5\r\n' \
    "$(date -d "-$back days" +%m-%d-%y)"
done >"$work/CALLER1"
cp "$work/CALLER1" "$work/before"
(cd "$work" && env -i PATH="$prefix/bin:/usr/bin:/bin" kesti CALLER1 >screen)
rc=$?
[ $rc -eq 0 ] || fail "installed kesti: exit status $rc: $(cat "$work/screen")"
cmp -s "$work/CALLER1" "$work/before" || fail "installed kesti changed the log"
[ -f "$work/CALLER1.NEW" ] || fail "installed kesti wrote no new log"
unzip -tq "$work/CALLER1.ZIP" >/dev/null 2>&1 || fail "no valid CALLER1.ZIP from the installed PKZIP"
leftover=$(cd "$work" && ls [0-9][0-9][0-9][0-9]-[0-9][0-9].[0-9][0-9] 2>/dev/null)
[ -z "$leftover" ] || fail "archive-part file left after the trim: $leftover"
exit $status
