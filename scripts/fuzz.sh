#!/usr/bin/env bash
# Fuzzes the web service's request parsing for a fixed time with libFuzzer (clang): raw bytes
# through the HTTP request parser with the service's limits and then through the service (over
# a store in memory), and the same bytes through the form decoder and the field checks.
#
#   scripts/fuzz.sh [SECONDS]     (default 60)
#
# Builds into build/fuzz, keeps the corpus there between runs, and ends with libFuzzer's figures;
# a crash, a sanitizer report or a broken check leaves the input in build/fuzz and fails. Not
# part of the test command.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
scripts/install-deps.sh
out=build/fuzz
mkdir -p "$out/corpus"
sources=(server/src/BoardCache.cpp server/src/Calendar.cpp server/src/ClientAddress.cpp server/src/Form.cpp
         server/src/RateLimiter.cpp server/src/Secrets.cpp server/src/Service.cpp server/src/AccountRoutes.cpp
         server/src/PasswordHash.cpp server/src/SignInGuard.cpp server/src/PngCheck.cpp server/src/WeeklyReplay.cpp
         server/src/PeriodicTask.cpp
         src/weekly/WeeklyLeaderboard.cpp)
echo "== build: $out/request-fuzz"
clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    -Iserver/src -Isrc -isystem /usr/include/postgresql \
    server/tests/fuzz/RequestFuzz.cpp "${sources[@]}" -lcrypto -lsodium -o "$out/request-fuzz"

# A few requests as the game sends them, to start from.
seed() { printf '%b' "$2" >"$out/corpus/seed-$1"; }
form='POST /Tessmoor/WeeklyChallenge/UpdateWeeklyChallengeDailyLeaderboardWithCallback.php HTTP/1.1\r\nHost: x\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: 97\r\n\r\naction=update&username=Me&userid=ab12&score=52&weekdayIndex=1&date=2024-1-8&usersecret=0123456789'
seed upload "$form"
seed download 'POST /Tessmoor/WeeklyChallenge/GetWeeklyChallengeDailyLeaderboard.php HTTP/1.1\r\nHost: x\r\nContent-Length: 38\r\n\r\naction=get&date=2024-1-8&userid=ab12cd'
seed weekly 'POST /Tessmoor/WeeklyChallenge/UpdateWeeklyChallengeLeaderboardWithCallback.php HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n5a\r\naction=update&username=Me&userid=ab12&score=16&weeklyScores=52,0,48,0,0,0&date=2024-1-8&usersecret=\r\n0\r\n\r\n'
seed page 'GET /Tessmoor/WeeklyChallenge/?date=2024-1-8&page=2 HTTP/1.1\r\nHost: x\r\nX-Forwarded-For: 198.51.100.7, [2001:db8::1]\r\n\r\n'
seed ticket 'POST /Tessmoor/WeeklyChallenge/GetWeeklyChallengeDayTicket.php HTTP/1.1\r\nHost: x\r\nContent-Length: 62\r\n\r\nuserid=ab12&usersecret=0123456789&date=2024-1-8&weekdayIndex=1'
seed checked 'POST /Tessmoor/WeeklyChallenge/UpdateWeeklyChallengeDailyLeaderboardWithCallback.php HTTP/1.1\r\nHost: x\r\nContent-Length: 157\r\n\r\naction=update&username=Me&userid=ab12&score=52&weekdayIndex=1&date=2024-1-8&usersecret=0123456789&ticket=0123456789abcdef0123456789abcdef&moves=p023rl1p114ua'
seed id 'GET /id/getID.php HTTP/1.0\r\n\r\n'
seed head 'HEAD /time.php HTTP/1.1\r\nHost: x\r\n\r\n'
token=$(printf '0%.0s' $(seq 64))
seed signin 'POST /api/sessions HTTP/1.1\r\nHost: x\r\nContent-Length: 42\r\n\r\n{"name": "Fuzz", "password": "pass word1"}'
seed score "POST /api/leaderboards/highscoreBestScore/scores HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer $token\r\nContent-Length: 13\r\n\r\n{\"score\": 12}"
seed around "GET /api/leaderboards/highscoreBestScore/around-me?span=2 HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer $token\r\n\r\n"
seed save "PUT /api/savedgames/TessmoorCloudSave HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer $token\r\nContent-Length: 88\r\n\r\n{\"baseVersion\": 0, \"description\": \"d\", \"progress\": 1, \"playedTimeMs\": 2, \"data\": \"aGk=\"}"

echo "== fuzz for ${seconds}s"
ASAN_OPTIONS=detect_leaks=0 "$out/request-fuzz" -max_total_time="$seconds" -max_len=4096 -print_final_stats=1 \
    -artifact_prefix="$out/" "$out/corpus" 2>"$out/fuzz.log" || {
    tail -40 "$out/fuzz.log"
    echo "== the fuzzer found a fault; the input is in $out/" >&2
    exit 1
}
grep -E '^stat::(number_of_executed_units|average_exec_per_sec|peak_rss_mb)|^Done' "$out/fuzz.log"
echo "== no fault found in ${seconds}s"
