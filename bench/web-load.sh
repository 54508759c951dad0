#!/usr/bin/env bash
# Load on tessmoor-server over loopback with wrk, beside nginx serving the same bytes.
#
#   bench/web-load.sh [BUILD_DIR] [SECONDS] [CONNECTIONS]
#
# 1. Downloads of a 10,000-entry weekly board: tessmoor-server (SQLite store) answering the
#    board request, and nginx serving the same document as a static file.
# 2. Daily uploads into the SQLite store, each one committed to disk before its answer.
# Both servers get the same number of threads / workers and write an access log.
# Not part of the test command: it takes a minute and its figures depend on the machine.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/default}
seconds=${2:-10}
connections=${3:-256}
threads=4
server_bin=$build/server/tessmoor-server
for tool in wrk nginx sqlite3 curl python3; do
    command -v "$tool" >/dev/null || { echo "web-load: $tool is missing (scripts/install-deps.sh installs it)" >&2; exit 1; }
done
[[ -x $server_bin ]] || { echo "web-load: build $server_bin first" >&2; exit 1; }

work=$(mktemp -d /tmp/tessmoor-web-load.XXXXXX)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
# nginx's workers run as an unprivileged user and must reach the document.
chmod 755 "$work"

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }

week=2024-1-8
db=$work/store.sqlite3
# The store's tables come from the server itself; the board is then filled in one transaction.
"$server_bin" --listen 127.0.0.1:0 --db "sqlite:$db" --access-log off >"$work/init.log" 2>&1 &
init_pid=$!
for _ in $(seq 50); do grep -q listening "$work/init.log" && break; sleep 0.1; done
kill -TERM "$init_pid"; wait "$init_pid" || true
sqlite3 "$db" <<SQL
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10000)
INSERT INTO weekly_entries (week, userid, username, score, weekly_scores)
SELECT '$week', printf('%032x', i), 'Player' || i, (i * 7919) % 400,
       printf('%d,%d,%d,%d,%d,%d', i % 97, i % 89, i % 83, i % 79, i % 73, i % 71) FROM n;
SQL

port=$(free_port)
"$server_bin" --listen "127.0.0.1:$port" --db "sqlite:$db" --threads $threads --rate-limit 0 \
    --access-log "$work/tessmoor-access.log" >"$work/server.log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do grep -q listening "$work/server.log" && break; sleep 0.1; done
base=http://127.0.0.1:$port
board_path=/Tessmoor/WeeklyChallenge/GetWeeklyChallengeLeaderboard.php

mkdir -p "$work/www"
curl -sf -d "action=get&date=$week" "$base$board_path" >"$work/www/board.json"
entries=$(python3 -c "import json,sys; print(len(json.load(open(sys.argv[1]))['weeklyChallengeHighscoreData']))" "$work/www/board.json")
bytes=$(stat -c %s "$work/www/board.json")

nginx_port=$(free_port)
cat >"$work/nginx.conf" <<CONF
worker_processes $threads;
daemon off;
pid $work/nginx.pid;
error_log $work/nginx-error.log;
events { worker_connections 4096; }
http {
    access_log $work/nginx-access.log;
    client_body_temp_path $work/tmp;
    proxy_temp_path $work/tmp;
    fastcgi_temp_path $work/tmp;
    uwsgi_temp_path $work/tmp;
    scgi_temp_path $work/tmp;
    default_type application/json;
    server {
        listen 127.0.0.1:$nginx_port;
        root $work/www;
    }
}
CONF
mkdir -p "$work/tmp"
nginx -c "$work/nginx.conf" -p "$work" &
pids+=($!)
for _ in $(seq 50); do curl -sf "http://127.0.0.1:$nginx_port/board.json" -o /dev/null && break; sleep 0.1; done
cmp -s "$work/www/board.json" <(curl -sf "http://127.0.0.1:$nginx_port/board.json") ||
    { echo "web-load: nginx does not serve the same bytes" >&2; exit 1; }

cat >"$work/board.lua" <<LUA
wrk.method = "POST"
wrk.body = "action=get&date=$week"
wrk.headers["Content-Type"] = "application/x-www-form-urlencoded"
LUA

id_answer=$(curl -sf -D "$work/id-headers" "$base/id/getID.php")
secret=$(tr -d '\r' <"$work/id-headers" | awk -F': ' 'tolower($1)=="x-player-secret" {print $2}')
cat >"$work/upload.lua" <<LUA
wrk.method = "POST"
wrk.body = "action=update&username=Load&userid=$id_answer&score=42&weekdayIndex=3&date=$week&usersecret=$secret"
wrk.headers["Content-Type"] = "application/x-www-form-urlencoded"
LUA

# wrk's summary: requests a second, transfer a second, and every kind of error.
run_wrk() {
    local label=$1; shift
    local out=$work/$label.txt
    wrk -t $threads -c "$connections" -d "${seconds}s" --latency "$@" >"$out"
    local rps transfer errors non2xx p99
    rps=$(awk '/Requests\/sec/ {print $2}' "$out")
    transfer=$(awk '/Transfer\/sec/ {print $2}' "$out")
    p99=$(awk '$1=="99%" {print $2}' "$out")
    errors=$(awk '/Socket errors/ {gsub(",", ""); print $4+$6+$8+$10}' "$out")
    non2xx=$(awk '/Non-2xx/ {print $5}' "$out")
    printf '%-34s %12s req/s %10s/s  p99 %-8s socket errors %s  non-2xx %s\n' \
        "$label" "$rps" "$transfer" "$p99" "${errors:-0}" "${non2xx:-0}"
    echo "$rps" >"$work/$label.rps"
}

echo "board: $entries entries, $bytes bytes; $connections connections, $threads threads, ${seconds}s each"
run_wrk "download tessmoor-server" -s "$work/board.lua" "$base$board_path"
run_wrk "download nginx static" "http://127.0.0.1:$nginx_port/board.json"
run_wrk "upload tessmoor-server sqlite" -s "$work/upload.lua" \
    "$base/Tessmoor/WeeklyChallenge/UpdateWeeklyChallengeDailyLeaderboardWithCallback.php"
python3 - "$work" <<'PY'
import sys
w = sys.argv[1]
read = lambda name: float(open(f"{w}/{name}.rps").read())
ours, nginx = read("download tessmoor-server"), read("download nginx static")
print(f"download ratio tessmoor-server / nginx: {ours / nginx:.2f}")
PY
stored=$(sqlite3 "$db" "SELECT count(*) FROM daily_entries")
ok=$(grep -c '" 200 ' "$work/tessmoor-access.log" || true)
echo "uploads stored: $stored; access-log lines with 200: $ok"
