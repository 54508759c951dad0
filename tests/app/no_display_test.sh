#!/usr/bin/env bash
# The window program started where there is no display must stop at once with a message
# and a failing exit code, not run unseen.
set -u
binary=$1
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
start=$(date +%s%N)
err=$(env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 10 "$binary" --data-dir "$data" 2>&1 >/dev/null)
code=$?
elapsed_ms=$(( ($(date +%s%N) - start) / 1000000 ))
fail() { echo "FAIL: $*"; echo "stderr: $err"; exit 1; }
[ "$code" -eq 124 ] && fail "still running after 10 s"
[ "$code" -eq 1 ] || fail "exit code $code, expected 1"
grep -q "no display" <<<"$err" || fail "no message about the display"
# The sanitized build starts too slowly for the bound; it still has to stop by itself.
[ -n "${TESSMOOR_SANITIZED:-}" ] || [ "$elapsed_ms" -lt 1000 ] || fail "took $elapsed_ms ms to stop"
# Nothing was saved into the data folder.
[ -z "$(ls -A "$data")" ] || fail "wrote $(ls -A "$data") without a window"
echo "ok: exit $code in $elapsed_ms ms: $err"
