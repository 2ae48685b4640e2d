#!/usr/bin/env bash
# Installs whatever of Vornika's build, run and test needs is missing on a Debian 12 or 13 machine.
# Safe to run again: packages already present are left alone, and npm only installs from the lock file.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)

# What differs between the releases: the default LLVM version.
. /etc/os-release
case "${VERSION_ID:-}" in
  12) llvm=14 ;;
  *) llvm=19 ;;  # Debian 13
esac

build_packages=(
  cmake ninja-build g++ pkg-config clang-format
  libwebkit2gtk-4.1-dev libgtk-3-dev
  libbrotli-dev nlohmann-json3-dev libpng-dev libnotify-dev libdbusmenu-glib-dev
  librsvg2-bin optipng
  dpkg-dev
  fonts-noto-color-emoji
)
test_packages=(
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth openbox trayer dunst dbus dbus-x11 xdotool wmctrl x11-utils imagemagick python3-gi
  sway waybar grim mako-notifier
  chromium
  desktop-file-utils appstream libnotify-bin
  debootstrap
  at-spi2-core python3-gi gir1.2-atspi-2.0
  # The fuzz targets' clang is the release's own ("clang"); its sanitizer and libFuzzer
  # libraries carry the version in their names.
  clang "libclang-rt-$llvm-dev" "libfuzzer-$llvm-dev"
  # The Windows cross build, its installer and its tests under Wine (the WebView2 SDK comes from
  # NuGet through the machine's dotnet; Brotli's upstream tarball from Debian's source archive,
  # fetched by the build; GoogleTest's from here).
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 mingw-w64-x86-64-dev googletest wixl
  wine wine64
)

wanted=("${build_packages[@]}")
if [ "${1:-}" = "--with-tests" ]; then wanted+=("${test_packages[@]}"); fi
command -v node >/dev/null 2>&1 || wanted+=(nodejs npm)

missing=()
for p in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""; [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "Installing: ${missing[*]}"
  $sudo apt-get -o Acquire::Retries=3 update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get -o Acquire::Retries=3 install -y -q --no-install-recommends "${missing[@]}"
fi

# The interface's build tools (Vite 7) need Node.js 20.19 or later; Debian 12's own nodejs is 18.
if ! node -e 'const [a, b] = process.versions.node.split(".").map(Number); process.exit(a > 20 || (a === 20 && b >= 19) ? 0 : 1)'; then
  echo "Node.js $(node --version) is too old: the interface build needs 20.19 or later." >&2
  exit 1
fi

# The interface's packages, exactly as locked.
if [ -f "$here/interface/package-lock.json" ]; then
  if [ ! -d "$here/interface/node_modules" ] || [ "$here/interface/package-lock.json" -nt "$here/interface/node_modules/.package-lock.json" ]; then
    # A registry connection reset now and then must not fail a fresh machine's set-up: try again.
    for attempt in 1 2 3; do
      (cd "$here/interface" && npm ci --no-audit --no-fund) && break
      [ "$attempt" -lt 3 ] || exit 1
      echo "npm ci failed; trying again in $((attempt * 10)) s" >&2
      sleep $((attempt * 10))
    done
  fi
fi
