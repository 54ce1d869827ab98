#!/bin/sh
# tls_server.sh start|stop FOLDER: OpenSSL TLS servers on 127.0.0.1 for the
# TLS tests of the Windows build (Wine cannot run OpenSSL): one with a fresh
# self-signed certificate for localhost, one whose certificate for localhost
# expired long ago and is signed by a CA made here (FOLDER/ca.pem). start
# writes their ports to FOLDER/port and FOLDER/expired-port.
set -eu
folder=$2
case $1 in
start)
  rm -rf "$folder"
  mkdir -p "$folder"
  openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=localhost -addext subjectAltName=DNS:localhost \
    -keyout "$folder/key.pem" -out "$folder/cert.pem" >/dev/null 2>&1
  (
    cd "$folder"
    printf 'subjectAltName=DNS:localhost\n' >san.ext
    printf '[ca]\ndefault_ca=site\n[site]\ndatabase=index.txt\nnew_certs_dir=.\nserial=serial\ndefault_md=sha256\npolicy=any\nunique_subject=no\n[any]\ncommonName=supplied\n' >ca.cnf
    : >index.txt
    echo 01 >serial
    openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=Korvane-Test-CA -keyout ca-key.pem -out ca.pem
    openssl req -newkey rsa:2048 -nodes -subj /CN=localhost -keyout expired-key.pem -out expired.csr
    openssl ca -batch -config ca.cnf -cert ca.pem -keyfile ca-key.pem -in expired.csr -notext -extfile san.ext \
      -startdate 20200101000000Z -enddate 20200102000000Z -out expired.pem
  ) >"$folder/openssl.log" 2>&1
  # serve NAME CERT KEY: one server, its pid in FOLDER/NAME.pid, its port in FOLDER/NAME.
  serve() {
    : >"$folder/$1.log"
    openssl s_server -accept 127.0.0.1:0 -cert "$2" -key "$3" -www >"$folder/$1.log" 2>&1 </dev/null &
    echo $! >"$folder/$1.pid"
    # The server names its port once it listens: "ACCEPT 127.0.0.1:PORT".
    for _ in $(seq 100); do
      port=$(sed -n 's/^ACCEPT 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$folder/$1.log")
      if [ -n "$port" ]; then
        echo "$port" >"$folder/$1"
        return 0
      fi
      sleep 0.1
    done
    echo "the TLS server did not start: $(cat "$folder/$1.log")" >&2
    exit 1
  }
  serve port "$folder/cert.pem" "$folder/key.pem"
  serve expired-port "$folder/expired.pem" "$folder/expired-key.pem"
  ;;
stop)
  for pid in "$folder/port.pid" "$folder/expired-port.pid"; do
    [ -f "$pid" ] && kill "$(cat "$pid")" 2>/dev/null || true
  done
  ;;
esac
