#!/usr/bin/env bash
# Installs what is missing, builds the game, starts the local web service on loopback with its
# SQLite store, opens the game in a window, and stops the service when the game ends.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target tessmoor tessmoor-server
listen=${TESSMOOR_SERVER_LISTEN:-127.0.0.1:8080}
server_pid=
if ! curl -sf "http://$listen/health" >/dev/null 2>&1; then
    log_dir=${XDG_DATA_HOME:-$HOME/.local/share}/tessmoor-server
    mkdir -p "$log_dir"
    build/default/server/tessmoor-server --listen "$listen" --promo-file server/data/CrossPromoGameDataJson.txt \
        --access-log "$log_dir/access.log" &
    server_pid=$!
    trap 'kill -TERM "$server_pid" 2>/dev/null; wait "$server_pid" 2>/dev/null || true' EXIT
    for _ in $(seq 50); do curl -sf "http://$listen/health" >/dev/null 2>&1 && break; sleep 0.1; done
fi
build/default/tessmoor --server "http://$listen" "$@"
