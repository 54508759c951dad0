#!/usr/bin/env bash
# Load on the account requests of tessmoor-server over loopback with wrk, at 256 connections, with
# the SQLite store and with the PostgreSQL store:
#   sign-ins/s (Argon2id at the real cost, on the service's password threads),
#   score submissions/s (each committed to disk before its answer),
#   top-board reads/s (30 lines of a board) and around-me reads/s (the own line and 5 each side).
#
#   bench/accounts-load.sh [BUILD_DIR] [SECONDS] [BOARD_ROWS] [PASSWORD_THREADS]
#
# Each board holds BOARD_ROWS scores (default 100,000) of accounts made straight in the database,
# and 256 accounts made over HTTP at the real password cost sign in and submit. Every run must end
# with 0 socket errors and 0 answers other than 2xx. Not part of the test command: it takes a few
# minutes and its figures depend on the machine.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/default}
seconds=${2:-10}
rows=${3:-100000}
password_threads=${4:-2}
threads=4
connections=256
players=256
source bench/load-common.sh
load_begin accounts-load "$build" wrk sqlite3 curl python3 psql

# start_server DB LABEL: starts the service on a free port; sets $base and $server_pid.
start_server() {
    local port
    port=$(free_port)
    "$server_bin" --listen "127.0.0.1:$port" --db "$1" --threads $threads --rate-limit 0 --db-pool 32 \
        --password-threads "$password_threads" --access-log off >"$work/server-$2.log" 2>&1 &
    server_pid=$!
    pids+=($server_pid)
    wait_listening "$work/server-$2.log"
    base=http://127.0.0.1:$port
}

# The 256 players: made over HTTP at the real cost, their names and tokens kept for the scripts.
make_players() {
    : >"$work/names-$1"
    : >"$work/tokens-$1"
    seq 1 $players | xargs -P 16 -I{} sh -c \
        "curl -sf -X POST '$base/api/accounts' -d '{\"name\": \"Load{}\", \"password\": \"load password\"}' \
         -o '$work/made-$1-{}.json' || echo 'accounts-load: account Load{} was not made' >&2"
    for i in $(seq 1 $players); do
        echo "Load$i" >>"$work/names-$1"
        python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["token"])' "$work/made-$1-$i.json" >>"$work/tokens-$1"
    done
    [[ $(wc -l <"$work/tokens-$1") -eq $players ]] || { echo "accounts-load: not every player was made" >&2; exit 1; }
}

cat >"$work/signin.lua" <<'LUA'
local names = {}
function init(args)
    for line in io.lines(args[1]) do names[#names + 1] = line end
end
function request()
    local name = names[math.random(#names)]
    return wrk.format("POST", "/api/sessions", {["Content-Type"] = "application/json"},
                      '{"name": "' .. name .. '", "password": "load password"}')
end
LUA
cat >"$work/score.lua" <<'LUA'
local tokens = {}
local boards = {"highscoreBestScore", "highscoreBestGameScore", "highscoreBestCreatureScore", "highscoreTasksCompleted"}
function init(args)
    for line in io.lines(args[1]) do tokens[#tokens + 1] = line end
end
function request()
    local board = boards[math.random(#boards)]
    return wrk.format("POST", "/api/leaderboards/" .. board .. "/scores",
                      {["Content-Type"] = "application/json", ["Authorization"] = "Bearer " .. tokens[math.random(#tokens)]},
                      '{"score": ' .. math.random(0, 1000000) .. '}')
end
LUA
cat >"$work/around.lua" <<'LUA'
local tokens = {}
function init(args)
    for line in io.lines(args[1]) do tokens[#tokens + 1] = line end
end
function request()
    return wrk.format("GET", "/api/leaderboards/highscoreBestScore/around-me?span=5",
                      {["Authorization"] = "Bearer " .. tokens[math.random(#tokens)]})
end
LUA

failed=0
# One wrk run and a line of the summary; a run with errors or non-2xx answers fails the script.
run_wrk() {
    local label=$1 conns=${conns:-$connections}; shift
    local out=$work/run-$RANDOM.txt
    wrk -t $threads -c "$conns" -d "${seconds}s" --timeout 60s --latency "$@" >"$out"
    local rps p50 p99 errors non2xx
    rps=$(awk '/Requests\/sec/ {print $2}' "$out")
    p50=$(awk '$1=="50%" {print $2}' "$out")
    p99=$(awk '$1=="99%" {print $2}' "$out")
    errors=$(awk '/Socket errors/ {gsub(",", ""); print $4+$6+$8+$10}' "$out")
    non2xx=$(awk '/Non-2xx/ {print $5}' "$out")
    printf '  %-40s %10s req/s  p50 %-9s p99 %-9s errors %s non-2xx %s\n' \
        "$label" "$rps" "$p50" "$p99" "${errors:-0}" "${non2xx:-0}"
    if [[ ${errors:-0} != 0 || ${non2xx:-0} != 0 ]]; then failed=1; fi
}

# measure STORE: the four runs against the service at $base.
measure() {
    local one
    one=$(curl -s -o /dev/null -w '%{time_total}' -X POST "$base/api/sessions" \
        -d '{"name": "Load1", "password": "load password"}')
    echo "  one sign-in alone: ${one}s"
    run_wrk "sign-in ($1)" -s "$work/signin.lua" "$base" -- "$work/names-$1"
    # Hashing has threads of its own: board reads beside a full sign-in load. The sign-ins the
    # last run left waiting are dropped first (their clients are gone).
    sleep 2
    wrk -t 2 -c $connections -d "$((seconds + 2))s" --timeout 60s -s "$work/signin.lua" "$base" -- "$work/names-$1" \
        >"$work/signin-beside.txt" &
    local beside=$!
    sleep 1
    conns=64 run_wrk "top-board read, 64 conns, beside sign-ins" "$base/api/leaderboards/highscoreBestScore?limit=30"
    wait "$beside"
    sleep 2
    local beside_non2xx
    beside_non2xx=$(awk '/Non-2xx/ {print $5}' "$work/signin-beside.txt")
    printf '  %-40s %10s req/s  non-2xx %s\n' "sign-ins meanwhile (256 conns)" \
        "$(awk '/Requests\/sec/ {print $2}' "$work/signin-beside.txt")" "${beside_non2xx:-0}"
    if [[ ${beside_non2xx:-0} != 0 ]]; then failed=1; fi
    run_wrk "score submission ($1)" -s "$work/score.lua" "$base" -- "$work/tokens-$1"
    run_wrk "top-board read, 30 lines ($1)" "$base/api/leaderboards/highscoreBestScore?limit=30"
    run_wrk "around-me read, span 5 ($1)" -s "$work/around.lua" "$base" -- "$work/tokens-$1"
    local total
    total=$(curl -sf "$base/api/leaderboards/highscoreBestScore?limit=1" | python3 -c 'import json,sys; print(json.load(sys.stdin)["total"])')
    echo "  board highscoreBestScore now holds $total scores; service peak RSS $(peak_rss "$server_pid")"
}

echo "$rows scores on each board, $players players, $connections connections, ${seconds}s a run, $password_threads password threads"

db=$work/store.sqlite3
start_server "sqlite:$db" init
kill -TERM "$server_pid"; wait "$server_pid" || true
sqlite3 "$db" <<SQL
BEGIN;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < $rows)
INSERT INTO accounts (name, name_key, password_hash, created) SELECT 'Filler' || i, 'filler' || i, 'none', 0 FROM n;
INSERT INTO board_scores (board, account_id, score, seq)
SELECT t.board, a.id, (a.id * 7919) % 1000000, a.id FROM accounts a, board_totals t;
UPDATE board_totals SET holders = $rows, last_seq = $rows;
COMMIT;
SQL
echo "1. SQLite store"
start_server "sqlite:$db" sqlite
make_players sqlite
measure sqlite
kill -TERM "$server_pid"; wait "$server_pid" || true

echo "2. PostgreSQL store"
server/tests/postgres.sh start "$work/pg" durable >/dev/null
[[ -f $work/pg/url ]] || { echo "accounts-load: PostgreSQL did not start: $(cat "$work/pg/why")" >&2; exit 1; }
pg_url=$(cat "$work/pg/url")
start_server "$pg_url" pg-init
kill -TERM "$server_pid"; wait "$server_pid" || true
psql -q -o /dev/null "$pg_url" <<SQL
BEGIN;
INSERT INTO accounts (name, name_key, password_hash, created)
SELECT 'Filler' || i, 'filler' || i, 'none', 0 FROM generate_series(1, $rows) AS i;
INSERT INTO board_scores (board, account_id, score, seq)
SELECT t.board, a.id, (a.id * 7919) % 1000000, a.id FROM accounts a, board_totals t;
UPDATE board_totals SET holders = $rows;
SELECT setval('board_seq', $rows);
COMMIT;
ANALYZE;
SQL
start_server "$pg_url" postgresql
make_players postgresql
measure postgresql

if [[ $failed != 0 ]]; then
    echo "accounts-load: a run had errors or answers other than 2xx" >&2
    exit 1
fi
