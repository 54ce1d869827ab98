#!/bin/sh
# tls_server.sh start|stop FOLDER: an OpenSSL TLS server on 127.0.0.1 with a
# fresh self-signed certificate for localhost, for the TLS test of the Windows
# build (Wine cannot run OpenSSL). start writes the chosen port to FOLDER/port.
set -eu
folder=$2
case $1 in
start)
  rm -rf "$folder"
  mkdir -p "$folder"
  openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=localhost -addext subjectAltName=DNS:localhost \
    -keyout "$folder/key.pem" -out "$folder/cert.pem" >/dev/null 2>&1
  : >"$folder/server.log"
  openssl s_server -accept 127.0.0.1:0 -cert "$folder/cert.pem" -key "$folder/key.pem" -www \
    >"$folder/server.log" 2>&1 </dev/null &
  echo $! >"$folder/pid"
  # The server names its port once it listens: "ACCEPT 127.0.0.1:PORT".
  for _ in $(seq 100); do
    port=$(sed -n 's/^ACCEPT 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$folder/server.log")
    if [ -n "$port" ]; then
      echo "$port" >"$folder/port"
      exit 0
    fi
    sleep 0.1
  done
  echo "the TLS server did not start: $(cat "$folder/server.log")" >&2
  exit 1
  ;;
stop)
  [ -f "$folder/pid" ] && kill "$(cat "$folder/pid")" 2>/dev/null || true
  ;;
esac
