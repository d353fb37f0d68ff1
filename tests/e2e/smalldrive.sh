#!/usr/bin/env bash
# smalldrive.sh PRESET PROGRAM [ARGS...]: runs a Windows test program with a small drive of its
# own: a tmpfs of 32 MB mounted for the run and given to the preset's Wine prefix as a drive
# letter, named to the program in OMBIX_SMALLDRIVE ("Q:"). Both go again at the end. Where
# mounting is not allowed (no root, a container without the capability) the test is skipped.
set -u
preset=$1; shift
top=$(cd "$(dirname "$0")/../.." && pwd)
prefix=${OMBIX_WINEPREFIX:-$top/build/$preset/wineprefix}

# The first run makes the prefix, so that its drive list exists.
"$top/tools/wine-run" "$preset" "$1" --gtest_list_tests >/dev/null 2>&1
status=$?
[ $status -eq 77 ] && exit 77

mnt=$(mktemp -d /tmp/ombix-smalldrive.XXXXXX)
if ! mount -t tmpfs -o size=32m,mode=0777 ombix-smalldrive "$mnt" 2>/dev/null; then
  rmdir "$mnt"
  echo "smalldrive: mounting a tmpfs is not allowed here; the small-drive tests are skipped"
  exit 77
fi
link=
for letter in q r s t u v w x y; do
  if [ ! -e "$prefix/dosdevices/$letter:" ] && [ ! -L "$prefix/dosdevices/$letter:" ]; then
    link="$prefix/dosdevices/$letter:"
    break
  fi
done
cleanup() {
  [ -n "$link" ] && rm -f "$link"
  umount "$mnt" && rmdir "$mnt"
}
trap cleanup EXIT
if [ -z "$link" ]; then
  echo "smalldrive: no free drive letter in $prefix" >&2
  exit 1
fi
ln -s "$mnt" "$link"
drive=$(basename "$link" | tr a-z A-Z)
OMBIX_SMALLDRIVE=$drive "$top/tools/wine-run" "$preset" "$@"
