# Shared by scripts/test and scripts/run: the Debian packages the build needs,
# installed when missing, and the configure-and-build step.
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# What the programs are built with (scripts/package needs these alone)...
BUILD_PACKAGES=(
  cmake ninja-build g++ libcli11-dev
  qt6-base-dev qt6-base-dev-tools qt6-charts-dev libgl-dev
  qt6-svg-dev
  libxlsxwriter-dev
)
# ...and what the tests, the benchmarks and the fuzzers need besides.
PACKAGES=(
  "${BUILD_PACKAGES[@]}"
  clang libclang-rt-14-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  unzip poppler-utils
  xvfb xauth locales-all fonts-dejavu-core
  time
)
# Installed without their recommendations; a script adds what it needs.
PACKAGES_ALONE=()
# The programs the tests open the outputs with, as their users do (scripts/test
# installs them without their recommendations: pandas would bring much of SciPy).
CLIENT_PACKAGES=(libreoffice-calc-nogui python3-openpyxl python3-pandas r-base-core)

# missing_packages NAME...: those of the named packages not installed.
missing_packages() {
  for p in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
      echo "$p"
    fi
  done
}

# Installs PACKAGES, and PACKAGES_ALONE without recommendations, where missing.
ensure_packages() {
  local missing alone
  mapfile -t missing < <(missing_packages "${PACKAGES[@]}")
  mapfile -t alone < <(missing_packages "${PACKAGES_ALONE[@]}")
  [ ${#missing[@]} -eq 0 ] && [ ${#alone[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing Debian packages. Install them with:" >&2
    [ ${#missing[@]} -eq 0 ] || echo "  sudo apt-get install -y ${missing[*]}" >&2
    [ ${#alone[@]} -eq 0 ] || echo "  sudo apt-get install -y --no-install-recommends ${alone[*]}" >&2
    exit 1
  fi
  echo "Installing: ${missing[*]} ${alone[*]}"
  apt-get update -qq
  if [ ${#missing[@]} -gt 0 ]; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
  fi
  if [ ${#alone[@]} -gt 0 ]; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${alone[@]}" >/dev/null
  fi
}

# build DIR [cmake options...]
build() {
  local dir=$1
  shift
  cmake -S "$ROOT" -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "$(nproc)"
}
