#!/usr/bin/env bash
# Drives every help and version form of norvane, kesti and PKZIP: each prints
# its text, exits 0 and touches no file; anything else is the program's own
# argument.
set -u
docs=$1
declare -A program=([norvane]=$2 [kesti]=$3 [PKZIP]=$4)
source "$(dirname "$0")/../support/checks.sh"

scratch_folder work
cd "$work"

# Runs a program with the given arguments; sets out, err and rc.
run() {
  local p=$1
  shift
  out=$("${program[$p]}" "$@" 2>"$work/.err" </dev/null)
  rc=$?
  err=$(cat "$work/.err")
  rm -f "$work/.err"
}

# The version the manual page carries in its title line, e.g. "kesti 1.02".
page_version() { sed -n 's/^\.TH [^ ]* 1 "[^"]*" "\([^"]*\)".*/\1/p' "$docs/$1.1"; }

for p in norvane kesti PKZIP; do
  # What each help text must tell a newcomer, beyond its usage line.
  case $p in
    norvane) musts=("DOORS.ERR" "DOSDRIVE_C" "NONE" "Exit status:" "man norvane") ;;
    kesti) musts=("PKZIP" "PATH" "DOSDRIVE_C" ".new" ".ZIP" "Exit status:" "man kesti") ;;
    PKZIP) musts=("-m" "DOSDRIVE_X" "Exit status:") ;;
  esac
  for form in --help -h '/?'; do
    run "$p" "$form"
    [ $rc -eq 0 ] || fail "$p $form: exit status $rc"
    [ -z "$err" ] || fail "$p $form: wrote to standard error: $err"
    first=$(head -n1 <<<"$out")
    [[ $first == "Usage: $p "* ]] || fail "$p $form: first line is not its usage: $first"
    for must in "${musts[@]}"; do
      grep -qF -- "$must" <<<"$out" || fail "$p $form: help does not mention $must"
    done
    long=$(awk 'length > 80' <<<"$out")
    [ -z "$long" ] || fail "$p $form: lines wider than 80 columns: $long"
    [ "$(wc -l <<<"$out")" -le 24 ] || fail "$p $form: help longer than one screen"
  done
  run "$p" --version
  [ $rc -eq 0 ] || fail "$p --version: exit status $rc"
  [ "$(wc -l <<<"$out")" -eq 1 ] || fail "$p --version: not one line: $out"
  version=$(page_version "$p")
  [ -n "$version" ] && [ "${out#"$version"}" != "$out" ] ||
    fail "$p --version: \"$out\" does not begin with the manual's \"$version\""
done

[ -z "$(ls -A "$work")" ] || fail "help and version forms left files: $(ls -A "$work")"

# Anything else is the program's own argument: the file name, or an unknown
# option, which norvane and PKZIP refuse before touching a file. Expected
# endings come from each program's definition.
run norvane helpx
[ $rc -eq 2 ] && grep -q "File not found" <<<"$out" || fail "norvane helpx: rc $rc, $out"
run norvane --helpx
[ $rc -eq 2 ] && [ -z "$out" ] && grep -qx "norvane: unknown option --helpx" <<<"$err" ||
  fail "norvane --helpx: rc $rc, $out, $err"
run norvane --help more
[ $rc -eq 2 ] && [ -z "$out" ] && grep -qx "norvane: --help must be the only argument" <<<"$err" ||
  fail "norvane --help more: rc $rc, $out, $err"
run kesti -x
[ $rc -eq 1 ] && grep -q "^Error:  53" <<<"$out" || fail "kesti -x: rc $rc, $out"
run PKZIP -x A.ZIP B
[ $rc -eq 2 ] && grep -q "unknown option" <<<"$err" || fail "PKZIP -x: rc $rc, $err"
run norvane
[ $rc -eq 0 ] && [ "$out" = $'Syntax: NORVANEx CONFIGFILE\nSee docs.' ] || fail "norvane alone: rc $rc, $out"
run kesti
[ $rc -eq 0 ] && grep -qx "KESTI <path+filename>" <<<"$out" || fail "kesti alone: rc $rc, $out"

exit $status
