#!/usr/bin/env bash
# Installs the Debian packages the project needs (only those missing).
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev qt6-translations-l10n
  libpq-dev postgresql-15
  libxlsxwriter-dev libminizip-dev libfreexl-dev libjpeg-dev zlib1g-dev libcurl4-openssl-dev
  libssh-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-dejavu-core openssl
  libzint-dev libpoppler-cpp-dev libzbar-dev
  default-jre-headless libsaxonhe-java
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# Another package installation (apt, dpkg, unattended upgrades) holds the
# package lock: wait for it, at most QIR_APT_LOCK_WAIT seconds (default 600).
package_lock_holder() { # prints "pid name" of a running package tool, if any
  local n p
  for n in apt apt-get aptitude dpkg unattended-upgr packagekitd; do
    p=$(pgrep -x -l "$n" 2>/dev/null | head -1)
    if [ -n "$p" ]; then echo "$p"; return 0; fi
  done
  return 1
}
wait_for_package_lock() {
  local limit=${QIR_APT_LOCK_WAIT:-600} waited=0 holder
  while holder=$(package_lock_holder); do
    if [ "$waited" -ge "$limit" ]; then
      echo "Another package installation is still running after ${limit} s ($holder); try again when it has finished." >&2
      return 1
    fi
    [ "$waited" = 0 ] && echo "Another package installation is running ($holder); waiting for it (at most ${limit} s) ..."
    sleep 2
    waited=$((waited + 2))
  done
}
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; else SUDO=; fi
  export DEBIAN_FRONTEND=noninteractive
  wait_for_package_lock
  # apt itself also waits for the lock, for the same time, should one start meanwhile
  lockwait=(-o "DPkg::Lock::Timeout=${QIR_APT_LOCK_WAIT:-600}")
  $SUDO apt-get "${lockwait[@]}" update -qq
  $SUDO apt-get "${lockwait[@]}" install -y -qq "${missing[@]}"
fi
