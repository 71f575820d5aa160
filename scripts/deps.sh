#!/usr/bin/env bash
# Installs the Debian packages the build needs, when any is missing.
# Usage: scripts/deps.sh [extra package ...]
set -euo pipefail

packages=(cmake ninja-build g++ pkg-config libgtest-dev libgmock-dev libbenchmark-dev
  libsqlite3-dev libbullet-dev librecast-dev nlohmann-json3-dev libcli11-dev
  libsdl2-dev libepoxy-dev libimgui-dev zlib1g-dev fonts-dejavu-core
  libgl1-mesa-dri libegl-mesa0 "$@")

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing missing packages: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  sudo_cmd=()
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
  sudo_cmd=(sudo)
elif command -v sudo >/dev/null 2>&1; then
  sudo_cmd=(sudo)
else
  echo "error: these packages are missing and neither root nor sudo is available:" >&2
  echo "  ${missing[*]}" >&2
  echo "Install them (apt-get install ${missing[*]}) and run again." >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
if ! "${sudo_cmd[@]}" apt-get install -y -q "${missing[@]}" >/tmp/savanna-apt.log 2>&1; then
  "${sudo_cmd[@]}" apt-get update -q >>/tmp/savanna-apt.log 2>&1 || true
  if ! "${sudo_cmd[@]}" apt-get install -y -q "${missing[@]}" >>/tmp/savanna-apt.log 2>&1; then
    echo "error: apt-get could not install: ${missing[*]} (log: /tmp/savanna-apt.log)" >&2
    tail -n 20 /tmp/savanna-apt.log >&2
    exit 1
  fi
fi
