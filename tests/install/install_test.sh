#!/bin/sh
# Installs the build into a temporary folder as a packager would (DESTDIR, the default prefix)
# and starts the installed simulator from elsewhere, with no hint where the assets are.
set -eu
build=$1
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
DESTDIR="$stage" cmake --install "$build" > "$stage.log" 2>&1 || { cat "$stage.log"; rm -f "$stage.log"; exit 1; }
rm -f "$stage.log"
prefix="$stage/usr/local"
for file in bin/tessmoor-sim bin/tessmoor-server share/tessmoor/assets/data/GameData.json; do
  [ -e "$prefix/$file" ] || { echo "not installed: $file"; exit 1; }
done
if [ -e "$build/tessmoor" ]; then
  [ -x "$prefix/bin/tessmoor" ] || { echo "not installed: bin/tessmoor"; exit 1; }
  grep -qx 'Exec=tessmoor' "$prefix/share/applications/tessmoor.desktop" || { echo "no desktop entry"; exit 1; }
  icon="$prefix/share/icons/hicolor/256x256/apps/tessmoor.png"
  [ "$(head -c 8 "$icon" | od -An -tx1 | tr -d ' \n')" = "89504e470d0a1a0a" ] || { echo "no PNG icon"; exit 1; }
fi
cd "$stage"
out=$(env -u TESSMOOR_ASSETS "$prefix/bin/tessmoor-sim" play --games 1 --seed 3)
echo "$out" | grep -q '^{"seed":3,"score":' || { echo "the installed simulator did not play: $out"; exit 1; }
# It read the installed assets, not those of the source tree: a broken installed catalogue stops it.
echo 'not a catalogue' > "$prefix/share/tessmoor/assets/data/GameData.json"
if env -u TESSMOOR_ASSETS "$prefix/bin/tessmoor-sim" play --games 1 --seed 3 >/dev/null 2>&1; then
  echo "the installed simulator played without its installed catalogue"; exit 1
fi
echo "installed and played: $(echo "$out" | head -1 | cut -c1-60)"
