#!/usr/bin/env bash
# Builds the Debian package (the `release` preset, then cpack), checks what it
# holds and what Debian's tools say of it, installs it, runs the installed
# program headless, on the offscreen platform and on an X server, and removes
# it again unless it was installed before. Needs root or sudo for the install.
# Env: DISPLAY_NUMBER (default 40), the Xvfb display of the X run.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"

fail() { echo "package-test: $*" >&2; exit 1; }

cmake --preset release > /dev/null
cmake --build --preset release
version=$(sed -n 's/^project(predprey VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
rm -f build-release/predprey_*.deb
(cd build-release && cpack -G DEB > /dev/null)
debs=(build-release/predprey_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no single package: ${debs[*]}"
deb=${debs[0]}
[ "$(basename "$deb")" = "predprey_${version}-1_amd64.deb" ] || fail "unexpected file name $deb"
echo "== $deb"

# The control fields, and dependencies read from the binary.
info=$(dpkg-deb -I "$deb")
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = predprey ] || fail "Package: $(field Package)"
[ "$(field Version)" = "${version}-1" ] || fail "Version: $(field Version)"
[ "$(field Section)" = science ] || fail "Section: $(field Section)"
depends=$(field Depends | tr ',' '\n' | sed 's/^ *//; s/ .*//')
for dep in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6printsupport6 fonts-liberation; do
  grep -qxF "$dep" <<< "$depends" || fail "Depends lacks $dep: $(field Depends)"
done
echo "$info" | grep -q '^ Description: ' || fail "no description"

# Every installed file, and nothing outside /usr.
contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
expected=(
  ./usr/bin/predprey
  "./usr/lib/$(gcc -print-multiarch)/predprey/predprey-desktop.so"
  ./usr/share/applications/predprey.desktop
  ./usr/share/metainfo/org.predprey.predprey.metainfo.xml
  ./usr/share/icons/hicolor/scalable/apps/predprey.svg
  ./usr/share/man/man1/predprey.1.gz
  ./usr/share/doc/predprey/README.md
  ./usr/share/doc/predprey/LICENSE
  ./usr/share/doc/predprey/copyright
  ./usr/share/doc/predprey/changelog.Debian.gz
  ./usr/share/doc/predprey/docs/scripted-user.md
  ./usr/share/doc/predprey/docs/user-guide.md
  ./usr/share/doc/predprey/docs/guide-main-menu.png
)
for size in 16 24 32 48 64 128 256; do
  expected+=("./usr/share/icons/hicolor/${size}x${size}/apps/predprey.png")
done
for f in "${expected[@]}"; do
  grep -qxF "$f" <<< "$contents" || fail "the package lacks $f"
done
if grep -v '^\./usr/' <<< "$contents" | grep -qv '^\./$'; then
  fail "files outside /usr: $(grep -v '^\./usr/' <<< "$contents")"
fi
if grep -q '^\./usr/local' <<< "$contents"; then fail "files under /usr/local"; fi
dpkg-deb -c "$deb" | awk '$1 !~ /^[d-]r[w-]xr-xr-x$|^-rw-r--r--$/ {print; bad=1} END {exit bad}' ||
  fail "files with unexpected permissions"

# What Debian's tools say. The package is built outside the archive, so its
# first changelog entry closes no bug report.
lintian --fail-on error,warning --suppress-tags initial-upload-closes-no-bugs "$deb" ||
  fail "lintian found errors or warnings"

tmp=$(mktemp -d)
installed_before=0
dpkg-query -W -f='${Status}' predprey 2>/dev/null | grep -q "install ok installed" && installed_before=1
xvfb_pid=""
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  if [ "$installed_before" = 0 ] && dpkg-query -W predprey > /dev/null 2>&1; then
    $SUDO apt-get remove -y -qq predprey > /dev/null || true
  fi
  rm -rf "$tmp"
}
trap cleanup EXIT

dpkg-deb -x "$deb" "$tmp/root"
desktop-file-validate "$tmp/root/usr/share/applications/predprey.desktop"
# One main category, so that menus show the entry once.
grep -qx 'Categories=Education;Biology;' "$tmp/root/usr/share/applications/predprey.desktop" ||
  fail "the desktop entry's categories are not Education (main) and Biology"
grep -qx 'Exec=predprey --new-folder' "$tmp/root/usr/share/applications/predprey.desktop" ||
  fail "the desktop entry does not start the program in a folder of its own"
grep -q '<screenshot type="default">' "$tmp/root/usr/share/metainfo/org.predprey.predprey.metainfo.xml" ||
  fail "the metainfo has no screenshots"
[ ! -e "$tmp/root/usr/share/doc/predprey/docs/architecture.md" ] ||
  fail "the developers' architecture.md is installed among the user documents"
appstreamcli validate --no-net "$tmp/root/usr/share/metainfo/org.predprey.predprey.metainfo.xml"
appstreamcli validate-tree --no-net "$tmp/root"
grep -q "<release version=\"$version\"" "$tmp/root/usr/share/metainfo/org.predprey.predprey.metainfo.xml" ||
  fail "the metainfo has no release entry for $version"
for size in 16 24 32 48 64 128 256; do
  png="$tmp/root/usr/share/icons/hicolor/${size}x${size}/apps/predprey.png"
  read -r w h < <(identify -format '%w %h\n' "$png")
  [ "$w" = "$size" ] && [ "$h" = "$size" ] || fail "$png is ${w}x${h}"
done
man_page="$tmp/root/usr/share/man/man1/predprey.1.gz"
warnings=$(zcat "$man_page" | groff -wall -mandoc -Tutf8 -z 2>&1)
[ -z "$warnings" ] || fail "groff: $warnings"
warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$man_page" 2>&1 > /dev/null)
[ -z "$warnings" ] || fail "man: $warnings"
grep -q 'predprey - ' <<< "$(lexgrog "$man_page")" || fail "lexgrog finds no NAME section"
grep -q '/usr/share/doc/predprey/docs/scripted-user.md' <<< "$(LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$man_page")" ||
  fail "the manual page does not name the installed documents"

# Installed, the program runs from the PATH.
$SUDO apt-get install -y -qq --reinstall "./$deb" > /dev/null
[ "$(command -v predprey)" = /usr/bin/predprey ] || fail "predprey is not /usr/bin/predprey"
[ "$(predprey --version | head -1)" = "predprey $version" ] || fail "--version says $(predprey --version)"
predprey --version | grep -q '^Copyright' && predprey --version | grep -q '^License: MIT' ||
  fail "--version gives no copyright and licence lines"
grep -q 'man predprey' <<< "$(predprey --help)" || fail "--help does not point to the manual page"

cd "$tmp"
predprey --batch pictures
for f in pictures/graph-{1,2}.{png,bmp,svg}; do
  [ -s "$f" ] || fail "the batch run did not write $f"
done
cat > run.txt <<'END'
continue auto
menu 1
ok
ok
ok
menu 1
menu 2
menu 6
END
QT_QPA_PLATFORM=offscreen predprey --script run.txt --transcript offscreen.log ||
  fail "the scripted run on the offscreen platform ended with status $?"
grep -q 'main menu.*menu 6' offscreen.log || fail "the offscreen run did not reach Quit"

if command -v Xvfb > /dev/null; then
  display=":${DISPLAY_NUMBER:-40}"
  [ -e "/tmp/.X11-unix/X${DISPLAY_NUMBER:-40}" ] && fail "display $display is taken; set DISPLAY_NUMBER"
  Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp > /dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${DISPLAY_NUMBER:-40}" ] && break; sleep 0.1; done
  env -u QT_QPA_PLATFORM DISPLAY="$display" predprey --script run.txt --transcript x11.log ||
    fail "the scripted run on X ended with status $?"
  grep -q 'main menu.*menu 6' x11.log || fail "the run on X did not reach Quit"
fi
echo "package-test: $deb passed"
