# Sourced by the scripts (bash): the Debian packages each script needs, in one
# place, and the one way they are installed.

# The names that differ between the releases the suite runs on (Debian 12 and
# 13): the JDK of the tests' JVM, older than the Java the game needs (a test
# refuses the real runtime as too old; a wrapper passes it off as that one),
# and GNOME's module of libproxy, which libproxy 0.5 (Debian 13) has built in.
release=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
case $release in
  bookworm) java_packages=(openjdk-17-jdk-headless); libproxy_gnome_packages=(libproxy1-plugin-gsettings) ;;
  trixie) java_packages=(openjdk-21-jdk-headless); libproxy_gnome_packages=() ;;
  *) echo "packages.sh: Debian ${release:-release unknown} is not one the scripts know (bookworm, trixie)" >&2; exit 1 ;;
esac

# The build, the launcher and the test suite (scripts/setup).
build_packages=(
  build-essential cmake pkg-config dpkg-dev patch ca-certificates
  libglfw3-dev libgl-dev libfreetype-dev libcurl4-openssl-dev libssl-dev
  nlohmann-json3-dev zlib1g-dev libsecret-1-dev
  fonts-dejavu-core fonts-symbola
  libgtest-dev googletest libcpp-httplib-dev
  xvfb xauth xdotool x11-utils imagemagick libgl1-mesa-dri
  "${java_packages[@]}" gnome-keyring dbus dbus-x11 libsecret-tools
  libx11-dev xdg-utils librsvg2-bin icoutils ccache
)
# What only the Linux suite needs beyond the build's: Chromium, nginx for the
# HTTPS and HTTP/2 install test and the benchmark, xclip to read the clipboard
# back in a journey, libproxy with its GNOME module, GNOME's proxy schemas and
# dconf for the test that follows GNOME's proxy setting.
suite_packages=(chromium nginx xclip
                libproxy1v5 "${libproxy_gnome_packages[@]}" gsettings-desktop-schemas dconf-gsettings-backend)
# The web servers that only the install benchmark serves its files from
# (bench/bench_https), beside the suite's nginx: Apache with and without
# mod_http2, h2o and Caddy; nghttp, strace and perf to see their frames, TLS
# records and the client's polls (docs/PERFORMANCE.md) (scripts/setup --bench).
bench_packages=(apache2 h2o caddy nghttp2-client strace linux-perf)
# clang 19 with its runtimes for the sanitizer builds and the fuzz targets
# (clang 14 to 16 cannot compile libstdc++ 12's <expected>).
sanitizer_packages=(clang-19 libclang-rt-19-dev)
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
