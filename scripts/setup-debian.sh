#!/usr/bin/env bash
# Installs the Debian packages that building, testing and running Quillbox need.
# Only what is missing is installed; nothing is done when all are present.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config lld
  qt6-base-dev qt6-base-dev-tools libgl-dev libxkbcommon-dev libfontconfig-dev
  libsqlite3-dev libgtest-dev libbenchmark-dev
  libpq-dev postgresql openssl
  fonts-liberation poppler-utils qt6-translations-l10n
  libhunspell-dev hunspell-en-us hunspell-de-de
  xvfb dbus at-spi2-core python3-pyatspi xdotool
)
# Extra packages the caller asks for (e.g. xvfb for measuring start-up).
packages+=("$@")

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
