#!/bin/sh
# https_site.sh start|stop FOLDER [--root DIR] [--requests N] [--idle TIME]
#   [--dates current|expired|not-yet-valid]
# The tests' file host: nginx on 127.0.0.1 serving DIR (FOLDER/root unless
# given) over TLS 1.2 and 1.3 with HTTP/2 and HTTP/1.1, and the same files on
# a second port over plain HTTP/1.1. Its certificate names localhost and
# 127.0.0.1 and is signed by a test CA (FOLDER/ca.pem), both made by
# site_certificate.sh with the dates asked for. The server ends a connection after N
# requests (GOAWAY on HTTP/2, "Connection: close" on HTTP/1.1) or when it has
# been idle for TIME; by default it keeps it for the whole install, as a file
# CDN does. start writes the ports to FOLDER/port and FOLDER/plain_port; every
# request is logged at once to FOLDER/access.log in the format site_log.h reads.
# Used by the Linux tests and benchmarks (HttpsSite) and as a CTest fixture of
# the Windows tests, whose Wine cannot run nginx's side.
set -eu
command=$1
folder=$2
shift 2
root=$folder/root
requests=1000000
idle=300s
dates=current
while [ $# -gt 0 ]; do
  case $1 in
  --root) root=$2 ;;
  --requests) requests=$2 ;;
  --idle) idle=$2 ;;
  --dates) dates=$2 ;;
  *) echo "https_site.sh: unknown option $1" >&2; exit 2 ;;
  esac
  shift 2
done

# Whether a process runs (a zombie left to a parent that does not reap counts
# as ended).
running() {
  state=$(sed 's/.*) //' "/proc/$1/stat" 2>/dev/null | cut -c1) || return 1
  [ -n "$state" ] && [ "$state" != Z ]
}
# Ends the folder's nginx, if one runs. nginx without a master process can miss
# the wake-up of a SIGTERM and sit in epoll_wait for good, so the request is
# repeated every second and the server is killed if it has not ended after five.
stop_nginx() {
  [ -f "$folder/pid" ] || return 0
  pid=$(cat "$folder/pid")
  for _ in 1 2 3 4 5; do
    kill "$pid" 2>/dev/null || return 0
    for _ in 1 2 3 4 5 6 7 8 9 10; do
      running "$pid" || return 0
      sleep 0.1
    done
  done
  echo "nginx did not end within 5 s of SIGTERM; killed" >&2
  kill -9 "$pid" 2>/dev/null || true
}

# Two ports the kernel has just handed out on 127.0.0.1, held together so they differ.
free_ports() {
  python3 -c 'import socket
held = [socket.socket() for _ in range(2)]
for s in held: s.bind(("127.0.0.1", 0))
print(*(s.getsockname()[1] for s in held))'
}
listening() {
  python3 -c "import socket; [socket.create_connection(('127.0.0.1', p), 1).close() for p in ($1, $2)]" 2>/dev/null
}

# One process that stays in the foreground, so it runs as whoever starts it.
# Every request is logged at once with its connection's serial number, its
# count on that connection, when it was logged, how long the request and its
# connection had lasted by then and the TLS version ("-" on the plain port).
write_config() {
  cat >"$folder/nginx.conf" <<CONF
daemon off;
master_process off;
worker_processes 1;
pid $folder/nginx.pid;
error_log $folder/error.log warn;
events { worker_connections 4096; }
http {
  log_format korvane '\$connection \$connection_requests \$server_protocol \$status \$body_bytes_sent \$msec \$request_time \$connection_time \$ssl_protocol \$uri';
  access_log $folder/access.log korvane;
  client_body_temp_path $folder/tmp-body;
  proxy_temp_path $folder/tmp-proxy;
  fastcgi_temp_path $folder/tmp-fastcgi;
  uwsgi_temp_path $folder/tmp-uwsgi;
  scgi_temp_path $folder/tmp-scgi;
  keepalive_requests $requests;
  keepalive_timeout $idle;
  sendfile on;
  types { }
  default_type application/octet-stream;
  server {
    listen 127.0.0.1:$1 ssl http2;
    listen 127.0.0.1:$2;
    ssl_certificate $folder/cert.pem;
    ssl_certificate_key $folder/key.pem;
    # TLS 1.3 as the file hosts the launcher meets speak it (one round trip to
    # a connection where 1.2 takes two); nginx 1.22's default lacks it.
    ssl_protocols TLSv1.2 TLSv1.3;
    root $root;
  }
}
CONF
}

case $command in
start)
  # The nginx of an earlier run that ended without its stop goes first.
  stop_nginx
  rm -rf "$folder"
  mkdir -p "$folder" "$root"
  sh "$(dirname "$0")/site_certificate.sh" "$folder" "$dates"
  # Another process may take the chosen ports before nginx binds them: try a few.
  for _ in 1 2 3 4 5; do
    set -- $(free_ports)
    write_config "$1" "$2"
    : >"$folder/access.log"
    nginx -p "$folder/" -e "$folder/error.log" -c "$folder/nginx.conf" </dev/null >/dev/null 2>&1 &
    echo $! >"$folder/pid"
    for _ in $(seq 50); do
      if listening "$1" "$2"; then
        echo "$1" >"$folder/port"
        echo "$2" >"$folder/plain_port"
        exit 0
      fi
      running "$(cat "$folder/pid")" || break
      sleep 0.1
    done
    stop_nginx
  done
  echo "nginx did not start: $(cat "$folder/error.log" 2>/dev/null)" >&2
  exit 1
  ;;
stop)
  stop_nginx
  ;;
*)
  echo "https_site.sh: start or stop, not $command" >&2
  exit 2
  ;;
esac
