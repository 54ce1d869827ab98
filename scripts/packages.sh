# Sourced by the scripts (bash): the Debian packages each script needs, in one
# place, and the one way they are installed.

# The build, the launcher and the test suite (scripts/setup).
build_packages=(
  build-essential cmake pkg-config dpkg-dev patch ca-certificates
  libglfw3-dev libgl-dev libfreetype-dev libcurl4-openssl-dev libssl-dev
  nlohmann-json3-dev zlib1g-dev libsecret-1-dev
  fonts-dejavu-core fonts-symbola
  libgtest-dev googletest libcpp-httplib-dev
  xvfb xauth xdotool x11-utils imagemagick libgl1-mesa-dri
  openjdk-17-jdk-headless gnome-keyring dbus dbus-x11 libsecret-tools
  libx11-dev xdg-utils librsvg2-bin icoutils ccache
)
# What only the test command needs beyond the others below: Chromium, nginx for
# the HTTPS and HTTP/2 install test and the benchmark, xclip to read the
# clipboard back in a journey, clang 19 with its runtimes for the sanitizer
# builds and the fuzz targets (clang 14 to 16 cannot compile libstdc++ 12's
# <expected>), libproxy with its GNOME module, GNOME's proxy schemas and dconf
# for the test that follows GNOME's proxy setting.
test_packages=(chromium nginx clang-19 libclang-rt-19-dev xclip
               libproxy1v5 libproxy1-plugin-gsettings gsettings-desktop-schemas dconf-gsettings-backend)
# The MinGW-w64 toolchain (scripts/windows-libraries).
mingw_packages=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-x86-64-dev libz-mingw-w64-dev)
# Wine, for the Windows tests and the installer tests (scripts/windows, scripts/package).
wine_packages=(wine64)
# The installer, signing and the Debian package's checks (scripts/package).
packaging_packages=(nsis osslsigncode lintian desktop-file-utils appstream)
# The fresh Debian root of the package test (scripts/package --test).
package_test_packages=(debootstrap)

apt_lock=(-o DPkg::Lock::Timeout=600)
export DEBIAN_FRONTEND=noninteractive

# install_packages WHO PACKAGE...: installs those of the packages that are not
# installed yet, in one apt transaction after updating the package lists
# (unless apt_lists_updated=1 says this run already did). Says what it installs
# as WHO on standard error, and leaves the names in newly_installed. Needs root.
newly_installed=()
install_packages() {
  local who=$1 package
  shift
  newly_installed=()
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || newly_installed+=("$package")
  done
  [ ${#newly_installed[@]} -gt 0 ] || return 0
  echo "$who: installing ${newly_installed[*]}" >&2
  [ "${apt_lists_updated:-0}" = 1 ] || apt-get "${apt_lock[@]}" update -qq >&2
  apt_lists_updated=1
  apt-get "${apt_lock[@]}" install -y -qq --no-install-recommends "${newly_installed[@]}" >/dev/null
}
