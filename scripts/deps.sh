#!/bin/sh
# Installs the Debian packages that a build or test needs, when missing.
# usage: scripts/deps.sh GROUP...
# Installs only as root or through sudo; otherwise names what is missing and
# fails.
set -eu

packages_for() {
  case "$1" in
    build) echo "cmake make g++ nlohmann-json3-dev help2man" ;;
    test) echo "libgtest-dev libgmock-dev assimp-utils unzip man-db ninja-build" ;;
    package) echo "dpkg-dev file devscripts" ;;
    msi) echo "wixl msitools" ;;
    lint) echo "lintian" ;;
    dll) echo "g++-mingw-w64-i686 binutils-mingw-w64-i686" ;;
    wine) echo "wine wine32:i386 xvfb xdotool" ;;
    win64) echo "g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 libz-mingw-w64-dev libutfcpp-dev libstb-dev nlohmann-json3-dev dpkg-dev pkg-config patch cmake make zip" ;;
    wine64) echo "wine wine64 assimp-testmodels" ;;
    import) echo "libassimp-dev zlib1g-dev" ;;
    collision) echo "libqhull-dev" ;;
    simplify) echo "libmeshoptimizer-dev" ;;
    fuzz) echo "clang libclang-rt-dev" ;;
    format) echo "clang-format" ;;
    preview) echo "libcairo2-dev" ;;
    *) echo "deps.sh: unknown group $1" >&2; exit 2 ;;
  esac
}

wanted=""
for group in "$@"; do wanted="$wanted $(packages_for "$group")"; done

missing=""
for p in $wanted; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    case " $missing " in *" $p "*) ;; *) missing="$missing $p" ;; esac
  fi
done
[ -z "$missing" ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  sudo=""
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
  sudo="sudo"
else
  echo "Missing Debian packages:$missing" >&2
  echo "Install them (as root: apt-get install$missing) and run make again." >&2
  exit 1
fi

case "$missing" in
  *:i386*)
    dpkg --print-foreign-architectures | grep -qx i386 || $sudo dpkg --add-architecture i386 ;;
esac
echo "Installing:$missing"
$sudo apt-get -o DPkg::Lock::Timeout=600 update -q
DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=600 install -y -q --no-install-recommends $missing
