# Sourced by the scripts (bash) that run something inside a fresh minimal
# Debian root of a given release (bookworm: Debian 12, trixie: Debian 13): the
# package test and the suite's run on the other release. debootstrap runs once
# per release; its root is kept as a tarball in the machine's cache and every
# run unpacks a fresh copy. Root.
source "$(dirname "${BASH_SOURCE[0]}")/machine-cache.sh"
source "$(dirname "${BASH_SOURCE[0]}")/waits.sh"
debian_mirror=http://deb.debian.org/debian

debian_root_tarball() { echo "$machine_cache/debootstrap/$1-minbase.tar"; }

# make_root_tarball RELEASE WORK-DIR: debootstrap once; a run unpacks the tarball.
make_root_tarball() {
  local release=$1 work=$2 tarball started fresh
  tarball=$(debian_root_tarball "$release")
  [ -f "$tarball" ] && return 0
  started=$(date +%s)
  fresh="$work/debootstrap-$release"
  mkdir -p "$work"
  rm -rf --one-file-system "$fresh"
  run_with_limit 900 "debootstrap $release" debootstrap --variant=minbase "$release" "$fresh" "$debian_mirror" \
    >"$work/debootstrap-$release.log" 2>&1 || { tail -n 20 "$work/debootstrap-$release.log" >&2; return 1; }
  mkdir -p "$(dirname "$tarball")"
  tar -C "$fresh" -cf "$tarball.part.$$" . && mv "$tarball.part.$$" "$tarball"
  rm -rf --one-file-system "$fresh"
  note_time "minimal $release root made with debootstrap" "$started"
}

# fresh_root RELEASE ROOT-DIR WORK-DIR [deb-src]: ROOT-DIR emptied and filled
# from the release's tarball, with the loopback names, this machine's name
# server and the release's package sources (with deb-src, its source packages
# too).
fresh_root() {
  local release=$1 root=$2 kind
  make_root_tarball "$release" "$3"
  rm -rf --one-file-system "$root"
  mkdir -p "$root"
  tar -C "$root" -xf "$(debian_root_tarball "$release")"
  printf '127.0.0.1 localhost\n::1 localhost ip6-localhost ip6-loopback\n' >"$root/etc/hosts"
  cp /etc/resolv.conf "$root/etc/resolv.conf"
  for kind in deb ${4:-}; do
    echo "$kind $debian_mirror $release main"
    echo "$kind $debian_mirror $release-updates main"
    echo "$kind http://deb.debian.org/debian-security $release-security main"
  done >"$root/etc/apt/sources.list"
}

# Mounts made into a root, undone by unmount_all (newest first).
root_mounts=()
mount_into() {
  mkdir -p "${@: -1}"
  mount "$@"
  root_mounts+=("${@: -1}")
}
unmount_all() {
  local i
  for (( i=${#root_mounts[@]}-1; i>=0; i-- )); do
    umount "${root_mounts[i]}" 2>/dev/null || umount -l "${root_mounts[i]}" || true
  done
  root_mounts=()
}

# in_root ROOT COMMAND...: COMMAND inside the root with a clean environment;
# `chroot ROOT "${root_env[@]}" COMMAND...` is the same for run_with_limit,
# which takes no shell functions.
root_env=(/usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root DEBIAN_FRONTEND=noninteractive)
in_root() {
  local root=$1
  shift
  chroot "$root" "${root_env[@]}" "$@"
}
