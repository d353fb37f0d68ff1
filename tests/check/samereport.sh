#!/usr/bin/env bash
# The same report, to the byte, from the native setupcheck and from setup.exe /CHECK under Wine,
# for the sample distributions and the faulty folder; the report file and the standard output
# alike, with the same exit code. setup.exe checks the folder it lies in: the faulty folder gets
# the build's setup.exe and language modules.
# usage: samereport.sh PRESET HOSTBIN SETUP_EXE DISTDIR
# Exits 77 (skipped) while the host build has no setupcheck.
set -u
preset=$1 hostbin=$2 setup=$3 dist=$4
top=$(cd "$(dirname "$0")/../.." && pwd)
if [ ! -x "$hostbin/setupcheck" ] || [ ! -x "$hostbin/makefaultyfolder" ]; then
  echo "samereport: no setupcheck in $hostbin (build the host preset first); skipped"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/faulty"
"$hostbin/makefaultyfolder" "$work/faulty" || exit 1
bin=$(dirname "$setup")
cp "$setup" "$bin/setupenglish.dll" "$bin/setupgerman.dll" "$work/faulty/" || exit 1

failures=0
compare() {
  local name=$1 folder=$2 before=$failures
  (cd "$folder" && "$hostbin/setupcheck" >"$work/$name-linux.txt")
  local native=$?
  (cd "$folder" && "$top/tools/wine-run" "$preset" ./setup.exe "/CHECK:Z:$work/$name-wine.txt")
  local wine=$?
  [ $wine -eq 77 ] && exit 77
  (cd "$folder" && "$top/tools/wine-run" "$preset" ./setup.exe /CHECK >"$work/$name-stdout.txt")
  local stdout=$?
  if [ $native -ne $wine ] || [ $native -ne $stdout ]; then
    echo "FAIL $name: exit codes $native (setupcheck), $wine (/CHECK:FILE), $stdout (/CHECK)"
    failures=$((failures + 1))
  fi
  for copy in wine stdout; do
    if ! cmp -s "$work/$name-linux.txt" "$work/$name-$copy.txt"; then
      echo "FAIL $name: setupcheck and setup.exe ($copy) differ:"
      diff "$work/$name-linux.txt" "$work/$name-$copy.txt" | head -20
      failures=$((failures + 1))
    fi
  done
  [ $failures -eq "$before" ] && echo "ok   $name: exit $native, $(tail -1 "$work/$name-linux.txt")"
}

compare sample "$dist/sample"
compare terminal "$dist/terminal"
compare faulty "$work/faulty"
[ $failures -eq 0 ] || exit 1
echo "samereport: all reports the same"
