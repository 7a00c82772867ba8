# cpack's .deb: its contents, its dependencies against this machine, and an
# install into and removal from an empty dpkg root. The machine's own
# package database and file tree are never changed: the maintainer scripts
# run outside a chroot with ldconfig replaced by a stand-in that only counts.
# Argument: the build directory.
set -euo pipefail
build=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
check() { local what=$1; shift; if "$@"; then echo "ok: $what"; else fail "$what"; fi; }

(cd "$build" && cpack --config CPackConfig.cmake -B "$scratch/out") >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log"; echo "FAIL: cpack"; exit 1; }
deb=$(ls "$scratch"/out/dworpatron_*.deb)
dpkg-deb -c "$deb" | awk '{print $6}' >"$scratch/contents"
for path in ./usr/bin/dworpatron ./usr/bin/dworpsetup ./usr/lib/dworpatron/libfsound.so \
  ./usr/share/dworpatron/hiscore.dat ./usr/share/dworpatron/textures/title.jpg \
  ./usr/share/applications/org.dworpatron.Dworpatron.desktop \
  ./usr/share/applications/org.dworpatron.DworpSetup.desktop \
  ./usr/share/metainfo/org.dworpatron.Dworpatron.metainfo.xml \
  ./usr/share/icons/hicolor/48x48/apps/org.dworpatron.Dworpatron.png; do
  check "package holds $path" grep -qx -- "$path" "$scratch/contents"
done
check "package depends on SDL2_mixer" bash -c "dpkg-deb -f '$deb' Depends | grep -q libsdl2-mixer"
# Every dependency is one this machine has: what the build ran on can run the package.
check "dependencies met here" dpkg --dry-run -i "$deb"

root="$scratch/root"
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$scratch/stub"
touch "$root/var/lib/dpkg/status" "$root/var/lib/dpkg/available"
printf '#!/bin/sh\necho ldconfig >> "%s/ldconfig.calls"\n' "$scratch" >"$scratch/stub/ldconfig"
chmod +x "$scratch/stub/ldconfig"
in_root() { PATH="$scratch/stub:$PATH" dpkg --root="$root" --force-script-chrootless --force-depends "$@"; }
check "installs" in_root -i "$deb"
check "installed files in place" test -x "$root/usr/bin/dworpatron"
check "listed as installed" bash -c "dpkg --root='$root' -s dworpatron | grep -q 'Status: install ok installed'"
check "removes" in_root --purge dworpatron
check "nothing left behind" test -z "$(find "$root" -mindepth 1 -not -path "$root/var*" -print -quit)"
check "not listed any more" bash -c "! dpkg --root='$root' -s dworpatron 2>/dev/null | grep -q 'ok installed'"

if [ "$failures" -gt 0 ]; then echo "$failures check(s) failed"; exit 1; fi
echo "all checks passed"
