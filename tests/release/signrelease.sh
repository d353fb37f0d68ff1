#!/usr/bin/env bash
# The release build signed as a maker signs it on Linux CI: a code-signing certificate made here
# (openssl), tools/sign over a copy of the sample distribution, osslsigncode verify on each signed
# file, and the signed setup.exe installing the sample unattended and removing it again.
# usage: signrelease.sh PRESET DISTDIR
# Exits 77 (skipped) without osslsigncode or openssl, or where the preset's Wine cannot run.
set -u
preset=$1 dist=$2
top=$(cd "$(dirname "$0")/../.." && pwd)
for tool in osslsigncode openssl; do
  command -v $tool >/dev/null || { echo "signrelease: no $tool (tools/bootstrap); skipped"; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "signrelease: $*" >&2; exit 1; }

openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Ombix Test Signing" \
  -addext "extendedKeyUsage=codeSigning" -addext "keyUsage=digitalSignature" \
  -keyout "$work/key.pem" -out "$work/cert.pem" 2>/dev/null || fail "no certificate"

folder=$work/dist
cp -r "$dist" "$folder" || fail "no copy of $dist"
"$top/tools/sign" "$work/cert.pem" "$work/key.pem" "$folder" "Notekeeper Setup" || fail "tools/sign"
for file in setup.exe setupenglish.dll setupgerman.dll; do
  osslsigncode verify -CAfile "$work/cert.pem" -in "$folder/$file" >"$work/verify.txt" 2>&1 ||
    { cat "$work/verify.txt"; fail "$file: the signature does not verify"; }
  grep -q "Signature verification: ok" "$work/verify.txt" || { cat "$work/verify.txt"; fail "$file: not ok"; }
done
# The unsigned file does not verify: the check above means something.
osslsigncode verify -CAfile "$work/cert.pem" -in "$dist/setup.exe" >/dev/null 2>&1 &&
  fail "the unsigned setup.exe verifies"

# Installed under names of this run's own, so that no other test meets it.
key="Notekeeper Signed $$"
install="Z:${work//\//\\}\\install"
{ printf 'IniKey=%s\nInstallPath=*%s\nStartmenuName=%s\n' "$key" "${install//\\/\\\\}" "$key"
  grep -v '^FileTypes=\|^AddToFirewall=' "$dist/setup.cfg"; } >"$folder/setup.cfg"
(cd "$folder" && "$top/tools/wine-run" "$preset" ./setup.exe /QUIET /GROUP:3 /DESKTOP:0)
rc=$?
[ $rc -eq 77 ] && exit 77
[ $rc -eq 0 ] || fail "the signed setup.exe installed with exit code $rc"
[ -f "$work/install/notekeeper.exe" ] || fail "notekeeper.exe is not installed"
[ -f "$work/install/setup.exe" ] || fail "setup.exe is not in the installation folder"
osslsigncode verify -CAfile "$work/cert.pem" -in "$work/install/setup.exe" >/dev/null 2>&1 ||
  fail "the installed setup.exe lost its signature"
(cd "$work/install" && "$top/tools/wine-run" "$preset" ./setup.exe -remove "$key" /QUIET /PURGE)
rc=$?
[ $rc -eq 0 ] || fail "the removal ended with exit code $rc"
[ ! -e "$work/install/notekeeper.exe" ] || fail "the removal left notekeeper.exe"
echo "signrelease: signed, verified, installed and removed"
