# The start every load script shares; sourced from the repository's root, not run. It checks
# the tools and the build, makes a work folder that goes on exit with every process the script
# started (and a PostgreSQL cluster under "$work/pg"), and gives small helpers.
#
#   load_begin NAME BUILD_DIR TOOL...    sets $server_bin, $work and $pids

load_begin() {
    local name=$1 build=$2
    shift 2
    server_bin=$build/server/tessmoor-server
    for tool in "$@"; do
        command -v "$tool" >/dev/null || { echo "$name: $tool is missing (scripts/install-deps.sh installs it)" >&2; exit 1; }
    done
    [[ -x $server_bin ]] || { echo "$name: build $server_bin first" >&2; exit 1; }
    work=$(mktemp -d "/tmp/tessmoor-$name.XXXXXX")
    pids=()
    trap load_cleanup EXIT
    # nginx's workers and the postgres user must reach files in here.
    chmod 755 "$work"
}

load_cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    server/tests/postgres.sh stop "$work/pg" >/dev/null 2>&1 || true
    rm -rf "$work"
}

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
# Waits until the server's log (its standard output) says it listens.
wait_listening() { for _ in $(seq 100); do grep -q listening "$1" && return 0; sleep 0.1; done; cat "$1" >&2; return 1; }
peak_rss() { awk '/VmHWM/ {printf "%.0f MB", $2 / 1024}' "/proc/$1/status"; }
