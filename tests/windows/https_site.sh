#!/bin/sh
# https_site.sh start|stop FOLDER: nginx on 127.0.0.1 over TLS with HTTP/2 and
# HTTP/1.1, serving FOLDER/root, with a certificate for localhost and
# 127.0.0.1 signed by a test CA made here (FOLDER/ca.pem; the tests reach it as
# localhost: SCHANNEL_MATCHES_ONLY_DNS_NAMES in net/curl_facts.h), for the
# HTTPS install test of the Windows build (Wine cannot run nginx's side). start writes the port to FOLDER/port;
# every request is logged to FOLDER/access.log as "connection request-on-it
# protocol status bytes path". Connections are never ended by the server.
set -eu
folder=$2
# Ends the folder's nginx, if one runs. Single-process nginx can miss a
# SIGTERM: after 5 s it is ended by force.
stop_nginx() {
  [ -f "$folder/pid" ] || return 0
  pid=$(cat "$folder/pid")
  kill "$pid" 2>/dev/null || return 0
  for _ in $(seq 50); do
    kill -0 "$pid" 2>/dev/null || return 0
    sleep 0.1
  done
  echo "nginx did not end within 5 s of SIGTERM; killed" >&2
  kill -9 "$pid" 2>/dev/null || true
}
case $1 in
start)
  # The nginx of an earlier run that ended without its stop goes first.
  stop_nginx
  rm -rf "$folder"
  mkdir -p "$folder/root"
  (
    cd "$folder"
    printf 'subjectAltName=DNS:localhost,IP:127.0.0.1\n' >san.ext
    openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=Korvane-Test-CA -keyout ca-key.pem -out ca.pem
    openssl req -newkey rsa:2048 -nodes -subj /CN=localhost -keyout key.pem -out server.csr
    openssl x509 -req -in server.csr -CA ca.pem -CAkey ca-key.pem -CAcreateserial -days 1 -extfile san.ext -out cert.pem
  ) >"$folder/openssl.log" 2>&1
  # The kernel picks a free port; nginx binds it right after (retried if taken).
  for _ in 1 2 3 4 5; do
    port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
    cat >"$folder/nginx.conf" <<CONF
daemon off;
master_process off;
worker_processes 1;
pid $folder/nginx.pid;
error_log $folder/error.log warn;
events { worker_connections 4096; }
http {
  log_format korvane '\$connection \$connection_requests \$server_protocol \$status \$body_bytes_sent \$uri';
  access_log $folder/access.log korvane;
  client_body_temp_path $folder/tmp-body;
  proxy_temp_path $folder/tmp-proxy;
  fastcgi_temp_path $folder/tmp-fastcgi;
  uwsgi_temp_path $folder/tmp-uwsgi;
  scgi_temp_path $folder/tmp-scgi;
  keepalive_requests 1000000;
  keepalive_timeout 300s;
  types { }
  default_type application/octet-stream;
  server {
    listen 127.0.0.1:$port ssl http2;
    ssl_certificate $folder/cert.pem;
    ssl_certificate_key $folder/key.pem;
    root $folder/root;
  }
}
CONF
    : >"$folder/access.log"
    nginx -p "$folder/" -e "$folder/error.log" -c "$folder/nginx.conf" </dev/null >/dev/null 2>&1 &
    echo $! >"$folder/pid"
    for _ in $(seq 50); do
      if python3 -c "import socket; socket.create_connection(('127.0.0.1', $port), 1)" 2>/dev/null; then
        echo "$port" >"$folder/port"
        exit 0
      fi
      kill -0 "$(cat "$folder/pid")" 2>/dev/null || break
      sleep 0.1
    done
    kill -9 "$(cat "$folder/pid")" 2>/dev/null || true
  done
  echo "nginx did not start: $(cat "$folder/error.log" 2>/dev/null)" >&2
  exit 1
  ;;
stop)
  stop_nginx
  ;;
esac
