# cpack's .deb: its contents in Debian's layout for games, lintian's verdict,
# its dependencies against this machine, the debug symbols beside it, and an
# install into and removal from an empty dpkg root. The machine's own
# package database and file tree are never changed: the package has no
# maintainer scripts, and dpkg works on a root of the test's own.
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
ddeb=$(ls "$scratch"/out/dworpatron-dbgsym_*.ddeb)
dpkg-deb -c "$deb" | awk '{print $6}' >"$scratch/contents"
for path in ./usr/games/dworpatron ./usr/games/dworpsetup ./usr/lib/games/dworpatron/libfsound.so \
  ./usr/share/games/dworpatron/hiscore.dat ./usr/share/games/dworpatron/textures/title.jpg \
  ./usr/share/applications/org.dworpatron.Dworpatron.desktop \
  ./usr/share/applications/org.dworpatron.DworpSetup.desktop \
  ./usr/share/metainfo/org.dworpatron.Dworpatron.metainfo.xml \
  ./usr/share/icons/hicolor/48x48/apps/org.dworpatron.Dworpatron.png \
  ./usr/share/man/man6/dworpatron.6.gz ./usr/share/man/man6/dworpsetup.6.gz \
  ./usr/share/doc/dworpatron/copyright ./usr/share/doc/dworpatron/changelog.gz; do
  check "package holds $path" grep -qx -- "$path" "$scratch/contents"
done
check "nothing in /usr/bin" bash -c "! grep -q '^\./usr/bin/' '$scratch/contents'"
check "no recording of the build's games" bash -c "! grep -q '/replays/' '$scratch/contents'"
check "package depends on SDL2_mixer" bash -c "dpkg-deb -f '$deb' Depends | grep -q libsdl2-mixer"
check "section games" test "$(dpkg-deb -f "$deb" Section)" = games
mkdir "$scratch/control"
dpkg-deb -e "$deb" "$scratch/control"
check "no maintainer scripts (no ldconfig for a private library)" \
  test -z "$(find "$scratch/control" -name 'pre*' -o -name 'post*')"
# Every dependency is one this machine has: what the build ran on can run the package.
check "dependencies met here" dpkg --dry-run -i "$deb"

# lintian: not one error or warning (information and pedantic notes are
# shown, not counted). It unpacks only our own package, so root may run it.
lint() {
  local as_root=()
  [ "$(id -u)" = 0 ] && as_root=(--allow-root)
  lintian "${as_root[@]}" --display-info --pedantic --fail-on error,warning "$@"
}
lint_rc=0
lint "$deb" >"$scratch/lintian" 2>&1 || lint_rc=$?
cat "$scratch/lintian"
check "lintian: no error and no warning (exit code $lint_rc)" \
  bash -c "[ $lint_rc = 0 ] && ! grep -Eq '^[EW]: ' '$scratch/lintian'"

# The programs go in stripped; their symbols sit in the debug package under
# the build ids the programs name.
dpkg-deb -x "$deb" "$scratch/files"
dpkg-deb -x "$ddeb" "$scratch/debug"
for binary in usr/games/dworpatron usr/games/dworpsetup usr/lib/games/dworpatron/libfsound.so; do
  check "$binary stripped" bash -c "file -b '$scratch/files/$binary' | grep -q ', stripped'"
  id=$(readelf -n "$scratch/files/$binary" | awk '/Build ID:/ {print $3}')
  check "$binary: symbols in the debug package" \
    bash -c "nm '$scratch/debug/usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug' | grep -q ' [Tt] '"
done
check "debug package belongs to this version" \
  test "$(dpkg-deb -f "$ddeb" Depends)" = "dworpatron (= $(dpkg-deb -f "$deb" Version))"
check "debug package's md5sums name its files" \
  bash -c "cd '$scratch/debug' && dpkg-deb -I '$ddeb' md5sums | md5sum --check --quiet"

root="$scratch/root"
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
touch "$root/var/lib/dpkg/status" "$root/var/lib/dpkg/available"
in_root() { dpkg --root="$root" --force-script-chrootless --force-depends "$@"; }
check "installs" in_root -i "$deb"
check "installed files in place" test -x "$root/usr/games/dworpatron"
check "listed as installed" bash -c "dpkg --root='$root' -s dworpatron | grep -q 'Status: install ok installed'"
check "installed files match their sums" bash -c "dpkg --root='$root' --verify dworpatron"
for program in dworpatron dworpsetup; do
  check "stripped $program runs" bash -c "'$root/usr/games/$program' --version | grep -q '1\.'"
done
check "debug package installs beside it" in_root -i "$ddeb"
check "debug package's files match their sums" bash -c "dpkg --root='$root' --verify dworpatron-dbgsym"
check "removes" in_root --purge dworpatron-dbgsym dworpatron
check "nothing left behind" test -z "$(find "$root" -mindepth 1 -not -path "$root/var*" -print -quit)"
check "not listed any more" bash -c "! dpkg --root='$root' -s dworpatron 2>/dev/null | grep -q 'ok installed'"

if [ "$failures" -gt 0 ]; then echo "$failures check(s) failed"; exit 1; fi
echo "all checks passed"
