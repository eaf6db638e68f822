#!/usr/bin/env bash
# Installs everything the project needs to build, run and test on Debian 12.
# Safe to run again: it installs only what is missing.
set -euo pipefail

PACKAGES=(
  # toolchain and test frameworks
  g++ cmake ninja-build googletest libgtest-dev libgmock-dev libbenchmark-dev
  # fuzzing (libFuzzer comes with clang's runtime)
  clang libclang-rt-14-dev
  # the code's style (.clang-format; scripts/format.sh)
  clang-format-14
  # Qt 6 Widgets and printing; the offscreen platform plugin
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libqt6printsupport6 libgl-dev
  # PNG pictures are compressed by the program itself
  zlib1g-dev
  # fonts: "Arial" resolves to Liberation Sans; a monospace font for the consoles
  fonts-liberation fonts-dejavu-core fontconfig
  # the glyph table of headless texts is made and checked against the fonts fontconfig finds
  libfontconfig-dev
  # looking at the program as a user would, and reading printed PDFs in tests
  xvfb xauth xdotool poppler-utils imagemagick
  # a German locale (decimal comma): numbers must not follow the locale
  locales
  # the Debian package: dependencies read from the binary, and the checks of
  # its contents (scripts/package-test.sh)
  dpkg-dev lintian desktop-file-utils appstream man-db groff-base
  # window frames asked of the X window manager; the desktop suite's window
  # managers and X tools (scripts/desktop-test.sh)
  libxcb1-dev openbox fluxbox wmctrl x11-utils
  # what a screen reader finds, read through AT-SPI on a session bus of the
  # desktop suite's own (its screen_reader case)
  at-spi2-core python3-pyatspi dbus-x11
  # the window managers most desktops run (Xfce, GNOME's two, a tiling one),
  # for the desktop suite's core session; a session bus for those that want one
  xfwm4 metacity mutter i3-wm dbus
  # (KDE's kwin-x11 is left out: 134 packages. The suite plays the core
  # session under it on request: apt-get install kwin-x11, then
  # DESKTOP_TEST_MORE=core_session:kwin_x11 bash scripts/desktop-test.sh -w kwin_x11)
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The locale is made once; localedef needs no network.
if ! locale -a 2>/dev/null | grep -qix 'de_DE\.utf-\?8'; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi
