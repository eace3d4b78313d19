#!/usr/bin/env bash
# libansilove is norvane's only for --png: the program links no image
# library (libzip, for the history, is the one library beside the run time), a run with --png draws the pictures, and where the library cannot
# be loaded --png is a usage error that names the package, before any file is
# read or written.
set -u
norvane=$1
examples=$2
check_name=picture_library
source "$(dirname "$0")/../support/checks.sh"

# Only the C and C++ run time (and the sanitizers' libraries in their build),
# and libzip, which reads kesti's archives for the history, with what it
# links itself.
libraries=$(ldd "$norvane" | awk '{ print $1 }')
libzip_path=$(ldd "$norvane" | awk '$1 ~ /^libzip\.so/ { print $3 }')
libzip_needs=""
[ -n "$libzip_path" ] && libzip_needs=" $(ldd "$libzip_path" | awk '{ print $1 }' | tr '\n' ' ')"
for library in $libraries; do
  case $library in
    linux-vdso.so.* | /lib*/ld-linux*.so.* | libc.so.* | libm.so.* | libstdc++.so.* | \
      libgcc_s.so.* | libasan.so.* | libubsan.so.* | libzip.so.*) ;;
    *) [[ $libzip_needs == *" $library "* ]] || fail "norvane links $library" ;;
  esac
done

scratch_folder board
cp "$examples/CALLER1" "$examples/CALLER2" "$examples/CALLER3" "$examples/DOORS.LST" "$board/"
cp "$examples/norvane.cfg" "$board/NORVANE.CFG"
listing() { (cd "$board" && find . -printf '%p %s %T@\n' | sort); }

# A file of the library's name that is no library stands first on the
# loader's path.
scratch_folder broken
echo "not a library" >"$broken/libansilove.so.1"
before=$(listing)
err=$(cd "$board" && LD_LIBRARY_PATH=$broken "$norvane" --png pictures NORVANE.CFG 2>&1 >/dev/null)
rc=$?
[ $rc -eq 2 ] || fail "--png without the library: exit status $rc, not 2"
[[ $err == *"--png"*"libansilove1"* ]] || fail "--png without the library: no package named: $err"
[[ $err == *"Usage: norvane"* ]] || fail "--png without the library: no usage line: $err"
[ "$(listing)" = "$before" ] || fail "--png without the library wrote files: $(listing)"

# The library found, the run draws a picture of each ANSI bulletin.
err=$(cd "$board" && "$norvane" --png pictures NORVANE.CFG 2>&1 >/dev/null)
rc=$?
[ $rc -eq 0 ] || fail "--png: exit status $rc: $err"
pictures=$(cd "$board" && ls pictures 2>&1)
for ansi in $(sed -n '8~2p' "$board/NORVANE.CFG" | tr -d '\r'); do
  [[ $'\n'$pictures$'\n' == *$'\n'"$ansi.png"$'\n'* ]] || fail "no picture $ansi.png: $pictures"
done
exit $status
