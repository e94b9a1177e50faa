#!/usr/bin/env bash
# The demo server of scripts/run, started as an ordinary user would start it: not root, with an
# ordinary user's PATH, a home of its own, and another server already on the machine. Then a real
# download of its pictures through ferrowind-cli.
#   demo-server-as-user.sh SOURCE_DIR FERROWIND_CLI
set -euo pipefail
source=${1:?source folder}
cli=${2:?ferrowind-cli}

work=$(mktemp -d "${TMPDIR:-/tmp}/ferrowind-demo.XXXXXX")
chmod 755 "$work"
# The clone may sit where an ordinary user cannot read it (root's home): take the scripts along.
mkdir "$work/scripts" "$work/home"
cp "$source"/scripts/{demo-server,mariadb-server,demo-pictures,free-port} "$work/scripts/"

asUser=()
if [ "$(id -u)" -eq 0 ]; then
    chown nobody:nogroup "$work/home"
    asUser=(setpriv --reuid=nobody --regid=nogroup --clear-groups --)
fi
user() {
    "${asUser[@]}" env -i HOME="$work/home" PATH=/usr/local/bin:/usr/bin:/bin \
        FERROWIND_DEMO_PORT="$port" "$work/scripts/demo-server" "$@"
}
port=$("$source/scripts/free-port")
trap 'user stop >/dev/null 2>&1 || true; rm -rf "$work"' EXIT

user start >"$work/start.log" 2>&1 || { cat "$work/start.log"; exit 1; }
grep -q "Log in with:  server 127.0.0.1, port $port, user demo, password demo" "$work/start.log" \
    || { echo "no login values printed:"; cat "$work/start.log"; exit 1; }

# Started again while it runs, it reuses the running server.
user start >"$work/again.log" 2>&1 || { cat "$work/again.log"; exit 1; }
if grep -q "Starting" "$work/again.log"; then echo "a second server was started"; exit 1; fi

mkdir "$work/out"
MYSQL_PWD=demo "$cli" -h 127.0.0.1 -P "$port" -u demo -D ferrowind_demo \
    download pictures photo "$work/out" --ext bin --quiet
count=$(find "$work/out" -type f | wc -l)
[ "$count" -eq 6 ] || { echo "expected 6 pictures, got $count"; exit 1; }
cmp "$work/out/1.bin" "$work/home/.local/share/ferrowind/demo-server/files/checkers.png"
echo "demo server started as $(id -un "$(stat -c %u "$work/home/.local/share/ferrowind/demo-server/data")"), 6 pictures downloaded"
