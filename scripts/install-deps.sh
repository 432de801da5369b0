#!/usr/bin/env bash
# Installs the Debian packages that building, testing and running Zaltro need.
# Idempotent: when everything is there it prints nothing and touches nothing.
set -euo pipefail

packages=(
  g++ cmake make pkg-config
  libgtest-dev libgmock-dev googletest
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libminini-dev libcli11-dev
  fonts-dejavu-core xvfb xauth
  desktop-file-utils shared-mime-info appstream x11-utils
  dpkg-dev file lintian devscripts
  libphysfs-dev
  libsdl2-image-dev
  nlohmann-json3-dev
  bash-completion zsh fish xdg-utils libfile-mimeinfo-perl
  clang libclang-rt-14-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
