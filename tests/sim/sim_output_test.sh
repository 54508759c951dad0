#!/bin/bash
# The headless game's output, seed for seed, against a recorded digest: bots play 200 normal
# and 200 chaos games, 20 games each of the greedy and the cycle bot and 20 weekly games of
# each day, and every game's JSON line and every record it saved must come out byte for byte
# as recorded. A change that alters a rule, a
# draw of the random source or a saved field shows here with the games it touched.
#
#   sim_output_test.sh SIM DIGEST           compare a run against DIGEST
#   sim_output_test.sh SIM DIGEST --record  write DIGEST from a run
set -euo pipefail
sim=$1
digest=$2
record=${3:-}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One line per game: mode, seed, the digest of its JSON line, its number of saves and the
# digest of all its saves in order; and a line for each run's summary.
run() {
    local name=$1 first=$2 games=$3
    shift 3
    local saves="$work/$name"
    "$sim" play --games "$games" --seed "$first" --save-dir "$saves" "$@" >"$work/$name.out"
    local seed=$first
    while IFS= read -r line; do
        if [[ $line == '{"summary"'* ]]; then
            printf '%s summary %s\n' "$name" "$line"
            continue
        fi
        local files=("$saves"/game-"$seed"-save-*.json)
        [[ -e ${files[0]} ]] || files=()
        printf '%s %d %s %d %s\n' "$name" "$seed" "$(printf '%s' "$line" | sha256sum | cut -c1-16)" \
            "${#files[@]}" "$( ((${#files[@]})) && cat "${files[@]}" | sha256sum | cut -c1-16 || echo none)"
        seed=$((seed + 1))
    done <"$work/$name.out"
    rm -rf "$saves"
}

{
    run normal 1 200 --mode normal
    run chaos 1 200 --mode chaos --chaos-deck "$here/data/chaos-deck.json"
    run greedy 1 20 --mode normal --bot greedy
    run cycle 1 20 --mode normal --bot cycle
    for day in 1 2 3 4 5 6; do
        run "weekly-day$day" 1 20 --mode weekly --monday 2026-12-21 --day "$day"
    done
} >"$work/now.digest"

if [[ $record == --record ]]; then
    cp "$work/now.digest" "$digest"
    echo "recorded $(wc -l <"$digest") lines into $digest"
    exit 0
fi
if ! diff -u "$digest" "$work/now.digest" >"$work/diff"; then
    echo "the headless games differ from the recorded output (mode seed line-digest saves saves-digest):"
    head -n 80 "$work/diff"
    echo "$(grep -c '^[-+][a-z]' "$work/diff") lines differ"
    exit 1
fi
echo "$(wc -l <"$digest") lines as recorded"
