#!/usr/bin/env bash
# Renders each manual page as man does, in a plain and a UTF-8 locale, and fails
# on any warning or a missing section.
set -u
docs=$1
status=0
for page in norvane.1 kesti.1 PKZIP.1; do
  for locale in C C.UTF-8; do
    warnings=$(LC_ALL=$locale MANWIDTH=80 man --warnings=all -l "$docs/$page" 2>&1 >/dev/null)
    if [ -n "$warnings" ]; then
      echo "$page ($locale): $warnings"
      status=1
    fi
  done
  text=$(LC_ALL=C MANWIDTH=80 man -l "$docs/$page" 2>/dev/null)
  sections=(NAME SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS" ENVIRONMENT DIAGNOSTICS EXAMPLES "SEE ALSO")
  [ "$page" = norvane.1 ] && sections+=("CONFIGURATION FILE" "DOOR LIST" "STATUS SCREEN" "OUTPUT FILES" DOORS.ERR)
  [ "$page" = kesti.1 ] && sections+=(TRIM "PUTTING THE NEW LOG IN PLACE" SCREEN)
  for section in "${sections[@]}"; do
    if ! grep -qx "$section" <<<"$text"; then
      echo "$page: no section $section"
      status=1
    fi
  done
done
exit $status
