#!/usr/bin/env bash
# Load on tessmoor-server over loopback with wrk, side by side with what the same machine does
# without the service in the way.
#
#   bench/web-load.sh [BUILD_DIR] [SECONDS] [DAILY_ROWS]
#
# One week holds DAILY_ROWS daily entries (default 355540) and 10,000 weekly entries.
# 1. Board downloads (the daily board, the heavy one) from tessmoor-server with the SQLite store,
#    and nginx serving the same bytes as a static file: requests/s, p50, p99 at 64 and 256
#    connections.
# 2. Uploads/s into the SQLite and the PostgreSQL store (256 connections), each committed to disk
#    before its answer, beside a bare insert loop of the same durability: single-row commits
#    into SQLite (WAL, synchronous=FULL) and pgbench inserting with 32 clients. These are older
#    clients' unchecked uploads (the service runs with --allow-unchecked-scores on); beside them
#    the checked uploads of real bot games on day tickets (SQLite), each played again by the
#    service before its answer, posted once each by 32 connections, with 0, 1, 2 and 4 replay
#    workers (REPLAY_WORKERS).
# 3. /time.php latency with 4 connections while 64 connections hammer the board page and 64 the
#    board downloads.
# 4. The service's peak resident memory (VmHWM) over all of it.
# Targets: download >= 0.8x nginx's rate with p99 <= 2x nginx's; PostgreSQL uploads >= 0.5x the
# SQLite store's; /time.php p99 under 20 ms under load; peak RSS under 200 MB.
# Not part of the test command: it takes a few minutes and its figures depend on the machine.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/default}
seconds=${2:-10}
daily_rows=${3:-355540}
threads=4
source bench/load-common.sh
load_begin web-load "$build" wrk nginx sqlite3 curl python3 psql pgbench

week=2024-1-8
db=$work/store.sqlite3
echo "filling one week: $daily_rows daily entries, 10000 weekly entries"
# The store's tables come from the server itself; the rows are then added in one transaction.
"$server_bin" --listen 127.0.0.1:0 --db "sqlite:$db" --access-log off >"$work/init.log" 2>&1 &
init_pid=$!
wait_listening "$work/init.log"
kill -TERM "$init_pid"; wait "$init_pid" || true
fill_sql() {
    cat <<SQL
INSERT INTO daily_entries (week, weekday, userid, username, score)
SELECT '$week', 1 + i % 6, $1, 'Player' || i, (i * 7919) % 400 FROM $2;
INSERT INTO weekly_entries (week, userid, username, score, weekly_scores)
SELECT '$week', $3, 'Player' || i, (i * 7919) % 400,
       $4 FROM $5;
SQL
}
{
    echo "BEGIN;"
    fill_sql "printf('%032x', i)" "(WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < $daily_rows) SELECT i FROM n)" \
        "printf('%032x', i)" "printf('%d,%d,%d,%d,%d,%d', i % 97, i % 89, i % 83, i % 79, i % 73, i % 71)" \
        "(WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10000) SELECT i FROM n)"
    echo "COMMIT;"
} | sqlite3 "$db"

port=$(free_port)
"$server_bin" --listen "127.0.0.1:$port" --db "sqlite:$db" --threads $threads --rate-limit 0 \
    --allow-unchecked-scores on --access-log "$work/tessmoor-access.log" >"$work/server.log" 2>&1 &
server_pid=$!
pids+=($server_pid)
wait_listening "$work/server.log"
base=http://127.0.0.1:$port
board_path=/Tessmoor/WeeklyChallenge/GetWeeklyChallengeDailyLeaderboard.php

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

new_id() { # prints "ID SECRET" from the service at $1
    local headers=$work/id-headers
    local id
    id=$(curl -sf -D "$headers" "$1/id/getID.php")
    echo "$id $(tr -d '\r' <"$headers" | awk -F': ' 'tolower($1)=="x-player-secret" {print $2}')"
}
upload_lua() { # $1 "ID SECRET", $2 file
    read -r id secret <<<"$1"
    cat >"$2" <<LUA
wrk.method = "POST"
wrk.body = "action=update&username=Load&userid=$id&score=42&weekdayIndex=3&date=$week&usersecret=$secret"
wrk.headers["Content-Type"] = "application/x-www-form-urlencoded"
LUA
}

# One wrk run: its figures in $work/LABEL.{rps,p50,p99} and a line of the summary.
run_wrk() {
    local label=$1 conns=$2 wrk_threads=$threads; shift 2
    ((conns < wrk_threads)) && wrk_threads=$conns
    local out=$work/$label.txt
    wrk -t "$wrk_threads" -c "$conns" -d "${seconds}s" --latency "$@" >"$out"
    local rps p50 p99 errors non2xx
    rps=$(awk '/Requests\/sec/ {print $2}' "$out")
    p50=$(awk '$1=="50%" {print $2}' "$out")
    p99=$(awk '$1=="99%" {print $2}' "$out")
    errors=$(awk '/Socket errors/ {gsub(",", ""); print $4+$6+$8+$10}' "$out")
    non2xx=$(awk '/Non-2xx/ {print $5}' "$out")
    printf '  %-44s %10s req/s  p50 %-9s p99 %-9s errors %s non-2xx %s\n' \
        "$label" "$rps" "$p50" "$p99" "${errors:-0}" "${non2xx:-0}"
    echo "$rps" >"$work/$label.rps"
    echo "$p99" >"$work/$label.p99"
}

echo "daily board: $entries entries (the first 500 of each weekday), $bytes bytes; ${seconds}s a run, $threads threads"
echo "1. downloads"
for c in 64 256; do
    run_wrk "download tessmoor-server c$c" $c -s "$work/board.lua" "$base$board_path"
    run_wrk "download nginx static c$c" $c "http://127.0.0.1:$nginx_port/board.json"
done

echo "2. uploads, each synced to disk before its answer"
upload_lua "$(new_id "$base")" "$work/upload-sqlite.lua"
run_wrk "upload tessmoor-server sqlite" 256 -s "$work/upload-sqlite.lua" \
    "$base/Tessmoor/WeeklyChallenge/UpdateWeeklyChallengeDailyLeaderboardWithCallback.php"
python3 - "$work/bare.sqlite3" "$seconds" >"$work/bare-sqlite.rps" <<'PY'
import sqlite3, sys, time
c = sqlite3.connect(sys.argv[1], isolation_level=None)
c.execute("PRAGMA journal_mode=WAL"); c.execute("PRAGMA synchronous=FULL")
c.execute("CREATE TABLE t (id INTEGER PRIMARY KEY, week TEXT, weekday INTEGER, userid TEXT, username TEXT, score INTEGER)")
end = time.monotonic() + float(sys.argv[2]); n = 0
while time.monotonic() < end:
    c.execute("INSERT INTO t (week, weekday, userid, username, score) VALUES ('2024-1-8', 3, 'u', 'Load', 42)")
    n += 1
print(f"{n / float(sys.argv[2]):.2f}")
PY
printf '  %-44s %10s req/s\n' "bare loop sqlite, one commit per row" "$(cat "$work/bare-sqlite.rps")"

server/tests/postgres.sh start "$work/pg" durable >/dev/null
[[ -f $work/pg/url ]] || { echo "web-load: PostgreSQL did not start: $(cat "$work/pg/why")" >&2; exit 1; }
pg_url=$(cat "$work/pg/url")
pg_port=$(free_port)
"$server_bin" --listen "127.0.0.1:$pg_port" --db "$pg_url" --threads $threads --rate-limit 0 --db-pool 32 \
    --allow-unchecked-scores on --access-log "$work/tessmoor-pg-access.log" >"$work/server-pg.log" 2>&1 &
pg_server_pid=$!
pids+=($pg_server_pid)
wait_listening "$work/server-pg.log"
pg_base=http://127.0.0.1:$pg_port
upload_lua "$(new_id "$pg_base")" "$work/upload-pg.lua"
run_wrk "upload tessmoor-server postgresql (pool 32)" 256 -s "$work/upload-pg.lua" \
    "$pg_base/Tessmoor/WeeklyChallenge/UpdateWeeklyChallengeDailyLeaderboardWithCallback.php"
echo "INSERT INTO daily_entries (week, weekday, userid, username, score) VALUES ('2024-1-8', 3, 'u', 'Load', 42);" >"$work/insert.sql"
pgbench -n -c 32 -j 4 -T "$seconds" -f "$work/insert.sql" "$pg_url" >"$work/pgbench.txt" 2>&1
awk '/^tps/ {print $3}' "$work/pgbench.txt" | head -1 >"$work/bare-pg.rps"
printf '  %-44s %10s req/s\n' "bare pgbench insert, 32 clients" "$(cat "$work/bare-pg.rps")"

# Checked uploads: the bots play the service's Wednesday on tickets of their own, and their uploads
# are kept (not sent); then, for each count of replay workers in REPLAY_WORKERS (default "0 1 2 4";
# 0 replays in the service's own process), a service on a copy of that store takes 32 connections
# posting each upload once.
checked_games=${CHECKED_GAMES:-300}
checked_port=$(free_port)
"$server_bin" --listen "127.0.0.1:$checked_port" --db "sqlite:$work/checked.sqlite3" --threads $threads \
    --rate-limit 0 --access-log off --clock 2024-01-10T12:00:00 >"$work/server-checked.log" 2>&1 &
checked_pid=$!
pids+=($checked_pid)
wait_listening "$work/server-checked.log"
TZ=UTC0 "$build/tessmoor-sim" play --mode weekly --games "$checked_games" --seed 1 \
    --server "http://127.0.0.1:$checked_port" --upload-file "$work/checked-uploads.txt" >/dev/null
kill -TERM "$checked_pid"; wait "$checked_pid" || true
for replay_workers in ${REPLAY_WORKERS:-0 1 2 4}; do
    cp "$work/checked.sqlite3" "$work/checked-$replay_workers.sqlite3"
    checked_port=$(free_port)
    "$server_bin" --listen "127.0.0.1:$checked_port" --db "sqlite:$work/checked-$replay_workers.sqlite3" \
        --threads $threads --rate-limit 0 --access-log off --clock 2024-01-10T12:00:00 \
        --replay-workers "$replay_workers" >"$work/server-checked-$replay_workers.log" 2>&1 &
    checked_pid=$!
    pids+=($checked_pid)
    wait_listening "$work/server-checked-$replay_workers.log"
    python3 - "http://127.0.0.1:$checked_port/Tessmoor/WeeklyChallenge/UpdateWeeklyChallengeDailyLeaderboardWithCallback.php" \
        "$work/checked-uploads.txt" >"$work/checked.txt" <<'PY'
import concurrent.futures, sys, time, urllib.request
url, bodies = sys.argv[1], [l.strip() for l in open(sys.argv[2]) if l.strip()]
def post(body):
    request = urllib.request.Request(url, data=body.encode(), method="POST",
                                     headers={"Content-Type": "application/x-www-form-urlencoded"})
    try:
        with urllib.request.urlopen(request, timeout=60) as answer:
            return answer.status == 200 and b"RESULT_OK" in answer.read()
    except Exception:
        return False
start = time.monotonic()
with concurrent.futures.ThreadPoolExecutor(32) as pool:
    taken = sum(pool.map(post, bodies))
elapsed = time.monotonic() - start
print(f"{len(bodies) / elapsed:.2f} {taken} {len(bodies)}")
PY
    read -r checked_rps checked_taken checked_sent <"$work/checked.txt"
    # The summary compares the service as it is set up by default.
    [[ $replay_workers == 2 || ! -s $work/checked.rps ]] && echo "$checked_rps" >"$work/checked.rps"
    printf '  %-44s %10s req/s  (%s of %s taken)\n' "checked upload sqlite, $replay_workers replay workers" \
        "$checked_rps" "$checked_taken" "$checked_sent"
    kill -TERM "$checked_pid"; wait "$checked_pid" || true
done

echo "3. /time.php while 64 connections load the board page and 64 the board downloads"
wrk -t 2 -c 64 -d "$((seconds + 2))s" "$base/Tessmoor/WeeklyChallenge/?date=$week" >"$work/page-load.txt" &
page_pid=$!
wrk -t 2 -c 64 -d "$((seconds + 2))s" -s "$work/board.lua" "$base$board_path" >"$work/board-load.txt" &
board_pid=$!
sleep 1
run_wrk "time.php under load" 4 "$base/time.php"
wait "$page_pid" "$board_pid"
printf '  %-44s %10s req/s\n' "board page meanwhile" "$(awk '/Requests\/sec/ {print $2}' "$work/page-load.txt")"
printf '  %-44s %10s req/s\n' "board downloads meanwhile" "$(awk '/Requests\/sec/ {print $2}' "$work/board-load.txt")"

echo "4. peak resident memory: sqlite service $(peak_rss "$server_pid"), postgresql service $(peak_rss "$pg_server_pid")"

python3 - "$work" "$server_pid" <<'PY'
import sys
w, pid = sys.argv[1], sys.argv[2]
def num(name): return float(open(f"{w}/{name}").read().strip() or 0)
def ms(name):
    t = open(f"{w}/{name}").read().strip()
    for unit, f in (("us", 0.001), ("ms", 1.0), ("s", 1000.0)):
        if t.endswith(unit): return float(t[:-len(unit)]) * f
    return float("nan")
def verdict(ok): return "met" if ok else "MISSED"
print("targets:")
for c in (64, 256):
    r = num(f"download tessmoor-server c{c}.rps") / num(f"download nginx static c{c}.rps")
    p = ms(f"download tessmoor-server c{c}.p99") / ms(f"download nginx static c{c}.p99")
    print(f"  download c{c}: rate {r:.2f}x nginx (>= 0.8: {verdict(r >= 0.8)}), p99 {p:.2f}x nginx (<= 2: {verdict(p <= 2)})")
u = num("upload tessmoor-server postgresql (pool 32).rps") / num("upload tessmoor-server sqlite.rps")
print(f"  postgresql uploads {u:.2f}x the sqlite store's (>= 0.5: {verdict(u >= 0.5)})")
c = num("checked.rps")
print(f"  checked uploads {c:.1f}/s, {c / num('upload tessmoor-server sqlite.rps'):.3f}x the unchecked ones (no target)")
t = ms("time.php under load.p99")
print(f"  /time.php p99 under load {t:.2f} ms (< 20: {verdict(t < 20)})")
hwm = int([l for l in open(f"/proc/{pid}/status") if l.startswith("VmHWM")][0].split()[1]) / 1024
print(f"  sqlite service peak RSS {hwm:.0f} MB (< 200: {verdict(hwm < 200)})")
PY
stored=$(sqlite3 "$db" "SELECT count(*) FROM daily_entries WHERE weekday = 3 AND username = 'Load'")
ok=$(grep -c 'UpdateWeeklyChallengeDaily.*" 200 ' "$work/tessmoor-access.log" || true)
echo "sqlite uploads stored: $stored; access-log lines of uploads with 200: $ok"
