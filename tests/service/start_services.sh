#!/usr/bin/env bash
# Starts the reference service for the Wine tests: one instance with a certificate from a
# throwaway test CA (http and https), and one whose self-signed certificate nobody trusts.
# The CA goes into the system trust store, where Wine's WinHTTP looks, when we run as root;
# stop_services.sh takes it out again. Writes service.env into the work folder.
set -euo pipefail
service=$1
work=$2

"$(dirname "$0")/stop_services.sh" "$work" >/dev/null 2>&1 || true
rm -rf "$work"
mkdir -p "$work"
cd "$work"

openssl_quiet() { openssl "$@" >/dev/null 2>&1; }

# The test CA and a server certificate for localhost signed by it.
openssl_quiet req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Panewright Test CA" \
    -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" \
    -keyout ca.key -out ca.pem
openssl_quiet req -newkey rsa:2048 -nodes -subj "/CN=localhost" -keyout server.key -out server.csr
printf 'subjectAltName=DNS:localhost,IP:127.0.0.1\nextendedKeyUsage=serverAuth\n' >server.ext
openssl_quiet x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 2 \
    -extfile server.ext -out server.pem
# A certificate that no trust store knows.
openssl_quiet req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=localhost" \
    -addext "subjectAltName=DNS:localhost,IP:127.0.0.1" -keyout untrusted.key -out untrusted.pem

trusted=no
why="not root, so the test CA cannot join the system trust store"
if [ "$(id -u)" -eq 0 ] && command -v update-ca-certificates >/dev/null; then
    cp ca.pem /usr/local/share/ca-certificates/panewright-test-ca.crt
    update-ca-certificates >/dev/null 2>&1
    touch ca-installed
    trusted=yes
    why=
fi

cat >trusted.conf <<CONF
version = 3.4
url = https://www.panewright.example/download/panewright-3.4.zip
bind = 127.0.0.1
http_port = -1
https_port = -1
cert = $work/server.pem
key = $work/server.key
database = $work/feedback.sqlite
ports_file = $work/trusted.ports
test_readback = on
CONF
cat >untrusted.conf <<CONF
version = 3.4
bind = 127.0.0.1
http_port = 0
https_port = -1
cert = $work/untrusted.pem
key = $work/untrusted.key
database = $work/untrusted.sqlite
ports_file = $work/untrusted.ports
CONF

for name in trusted untrusted; do
    nohup "$service" "$work/$name.conf" >"$work/$name.log" 2>&1 &
    echo $! >"$work/$name.pid"
done
for _ in $(seq 1 100); do
    [ -f trusted.ports ] && [ -f untrusted.ports ] && break
    sleep 0.1
done
[ -f trusted.ports ] && [ -f untrusted.ports ] || { cat ./*.log >&2; exit 1; }

{
    grep '^http_port=' trusted.ports
    grep '^https_port=' trusted.ports
    sed -n 's/^https_port=/untrusted_port=/p' untrusted.ports
    echo "trusted=$trusted"
    echo "why=$why"
} >service.env.tmp
mv service.env.tmp service.env
cat service.env
