#!/usr/bin/env bash
# Checks the nightly job's systemd units with systemd-analyze verify, which
# must pass without a word, and the settings the job depends on: a oneshot
# service as the board's account with the drive and PATH set in the unit,
# bounded in time, hardened to an exposure of 2.5 or less, writing only the
# folders its variables name, started daily by the timer and once after a
# night the machine was off.
set -u
source_dir=$1
source "$(dirname "$0")/../support/checks.sh"

units="$source_dir/examples/systemd"
service=$(cat "$units/bbs-nightly.service")
timer=$(cat "$units/bbs-nightly.timer")

# The units as installed: the job where ExecStart names it (relocated into a
# temporary folder), the manual pages that Documentation= names findable.
scratch_folder T
mkdir -p "$T/srv/bbs" "$T/man/man1"
cp "$source_dir/docs/kesti.1" "$source_dir/docs/norvane.1" "$T/man/man1/"
cp "$source_dir/examples/nightly" "$T/srv/bbs/nightly"
for unit in bbs-nightly.service bbs-nightly.timer; do
  sed "s|/srv/bbs|$T/srv/bbs|g" "$units/$unit" >"$T/$unit"
done
report=$(cd "$T" && MANPATH="$T/man" systemd-analyze verify bbs-nightly.service bbs-nightly.timer 2>&1)
rc=$?
[ $rc -eq 0 ] || fail "systemd-analyze verify: exit status $rc"
[ -z "$report" ] || fail "systemd-analyze verify: $report"

# setting TEXT KEY=VALUE: the unit text holds that line.
setting() { grep -qxF -- "$2" <<<"$1"; }
setting "$service" "Type=oneshot" || fail "the service is not Type=oneshot"
setting "$service" "ExecStart=/srv/bbs/nightly" || fail "the service does not start /srv/bbs/nightly"
grep -qE '^User=[a-z_][a-z0-9_-]*$' <<<"$service" || fail "the service names no User="
grep -qE '^Environment=DOSDRIVE_[A-Z]=/' <<<"$service" || fail "the service sets no DOSDRIVE_ folder"
grep -qE '^Environment=PATH=.*/usr/bin' <<<"$service" || fail "the service sets no PATH"
grep -qE '^OnCalendar=(daily|\*-\*-\* [0-9]{2}:[0-9]{2}(:[0-9]{2})?)$' <<<"$timer" ||
  fail "the timer does not run once a day"
setting "$timer" "Persistent=true" || fail "the timer is not Persistent=true"
setting "$timer" "WantedBy=timers.target" || fail "the timer cannot be enabled"

setting "$service" "UMask=0027" || fail "the service sets no UMask=0027"
grep -qE '^TimeoutStartSec=[1-9][0-9]*(s|min|h)?$' <<<"$service" || fail "the service sets no TimeoutStartSec="

# The folders the job writes, from the variables it is given: the drive, the
# work and web folders and the folder that holds the publish folder; each is
# one of ReadWritePaths= (a leading "-" lets a missing one pass).
declare -A listed=()
for path in $(sed -n 's/^ReadWritePaths=//p' <<<"$service"); do listed[${path#-}]=1; done
[ ${#listed[@]} -gt 0 ] || fail "the service sets no ReadWritePaths="
for variable in DOSDRIVE_C BBS_WORK BBS_WEB BBS_PUBLISH; do
  value=$(sed -n "s/^Environment=$variable=//p" <<<"$service")
  [ -n "$value" ] || { fail "the service sets no $variable"; continue; }
  [ $variable = BBS_PUBLISH ] && value=$(dirname "$value")
  [ -n "${listed[$value]:-}" ] || fail "ReadWritePaths= lacks $value, which the job writes ($variable)"
done

# The service's exposure as systemd rates it: 2.5 or less.
security=$(cd "$T" && systemd-analyze security --offline=true bbs-nightly.service 2>&1)
exposure=$(sed -n 's/^→ Overall exposure level for bbs-nightly.service: \([0-9.]*\) .*/\1/p' <<<"$security")
if [ -z "$exposure" ]; then
  fail "systemd-analyze security: $security"
elif ! awk -v e="$exposure" 'BEGIN { exit !(e <= 2.5) }'; then
  fail "the service's exposure is $exposure, over 2.5"
fi

# The timer's calendar fires once a day: its next two times lie a day apart.
calendar=$(sed -n 's/^OnCalendar=//p' "$units/bbs-nightly.timer")
next=$(TZ=UTC systemd-analyze calendar --iterations=2 "$calendar" 2>&1)
mapfile -t fires < <(sed -n 's/^ *\(Next elapse\|Iter\. #2\): *//p' <<<"$next")
if [ ${#fires[@]} -eq 2 ]; then
  gap=$(($(date -d "${fires[1]}" +%s) - $(date -d "${fires[0]}" +%s)))
  [ $gap -eq 86400 ] || fail "the timer fires every $gap seconds, not daily: $next"
else
  fail "systemd-analyze calendar $calendar: $next"
fi
exit $status
