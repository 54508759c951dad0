#!/usr/bin/env bash
# Starts or stops a throw-away PostgreSQL cluster on loopback for the store tests.
#   postgres.sh start STATE_DIR [durable]   writes STATE_DIR/url when the cluster runs
#   postgres.sh stop STATE_DIR
# The tests' cluster skips syncs to disk; "durable" keeps them, for load figures that compare
# with the SQLite store's synced commits.
# It never fails the test run: when no cluster can be started it says why, writes no url,
# and the PostgreSQL tests skip themselves.
set -uo pipefail
action=${1:?start or stop}
state=${2:?state folder}
sync_option="-c fsync=off"
[[ ${3:-} == durable ]] && sync_option="-c max_connections=300"
bindir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)

as_owner() {
    if [[ $(id -u) -eq 0 ]]; then
        runuser -u postgres -- "$@"
    else
        "$@"
    fi
}

case "$action" in
start)
    rm -rf "$state" && mkdir -p "$state"
    if [[ -z "$bindir" || ! -x "$bindir/initdb" ]]; then
        echo "postgres.sh: no PostgreSQL server programs found; the PostgreSQL tests will skip" > "$state/why"
        cat "$state/why"
        exit 0
    fi
    if [[ $(id -u) -eq 0 ]] && ! id postgres >/dev/null 2>&1; then
        echo "postgres.sh: running as root without a postgres user; the PostgreSQL tests will skip" > "$state/why"
        cat "$state/why"
        exit 0
    fi
    [[ $(id -u) -eq 0 ]] && chown postgres "$state"
    port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
    # Trust on loopback is for this throw-away cluster only; it lives for one test run.
    if ! as_owner "$bindir/initdb" -D "$state/data" -U tessmoor -A trust --no-sync >"$state/initdb.log" 2>&1; then
        echo "postgres.sh: initdb failed (see $state/initdb.log); the PostgreSQL tests will skip" > "$state/why"
        cat "$state/why"
        exit 0
    fi
    if ! as_owner "$bindir/pg_ctl" -D "$state/data" -l "$state/server.log" -w -t 30 \
        -o "-c listen_addresses=127.0.0.1 -p $port -k $state $sync_option" start >/dev/null 2>&1; then
        echo "postgres.sh: the cluster did not start (see $state/server.log); the PostgreSQL tests will skip" > "$state/why"
        cat "$state/why"
        exit 0
    fi
    echo "postgresql://tessmoor@127.0.0.1:$port/postgres" > "$state/url"
    echo "postgres.sh: PostgreSQL runs on 127.0.0.1:$port"
    ;;
stop)
    if [[ -d "$state/data" ]]; then
        as_owner "$bindir/pg_ctl" -D "$state/data" -m fast -w stop >/dev/null 2>&1 || true
    fi
    rm -rf "$state"
    ;;
esac
exit 0
