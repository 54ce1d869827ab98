#!/bin/sh
# site_certificate.sh FOLDER [current|expired|not-yet-valid]
# Makes a test CA (FOLDER/ca.pem) and a server certificate it signs
# (FOLDER/cert.pem, its key FOLDER/key.pem) for localhost and 127.0.0.1,
# valid from now for a day, or for a day long past or far ahead (as a
# computer whose clock is wrong sees a real one). Used by the tests' nginx
# site (https_site.sh) and by the benchmark's web servers.
set -eu
folder=$1
dates=${2:-current}

# Signs the server's request: valid from now for a day, or
# through openssl's minimal CA, which alone takes dates of its own.
sign() {
  case $dates in
  current)
    openssl x509 -req -in server.csr -CA ca.pem -CAkey ca-key.pem -CAcreateserial -days 1 -extfile san.ext \
      -out cert.pem
    return ;;
  expired) window="-startdate 20200101000000Z -enddate 20200102000000Z" ;;
  not-yet-valid) window="-startdate 20991231000000Z -enddate 21000101000000Z" ;;
  *) echo "site_certificate.sh: unknown dates $dates" >&2; return 2 ;;
  esac
  printf '[ca]\ndefault_ca=site\n[site]\ndatabase=index.txt\nnew_certs_dir=.\nserial=serial\ndefault_md=sha256\npolicy=any\nunique_subject=no\n[any]\ncommonName=supplied\n' >ca.cnf
  : >index.txt
  echo 01 >serial
  # shellcheck disable=SC2086
  openssl ca -batch -config ca.cnf -cert ca.pem -keyfile ca-key.pem -in server.csr -notext -extfile san.ext \
    -out cert.pem $window
}

if ! (
  cd "$folder"
  printf 'subjectAltName=DNS:localhost,IP:127.0.0.1\n' >san.ext
  openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=Korvane-Test-CA -keyout ca-key.pem -out ca.pem
  openssl req -newkey rsa:2048 -nodes -subj /CN=localhost -keyout key.pem -out server.csr
  sign
) >"$folder/openssl.log" 2>&1; then
  echo "openssl: $(cat "$folder/openssl.log")" >&2
  exit 1
fi
