#!/usr/bin/env bash
# The part of the page fetched after its first frame: every sheet but the
# first ones as it is, and every sound in Ogg Vorbis at its own rate (the
# game's 22050 Hz mono), which browsers decode themselves; later.txt lists
# them, paths under SITE_DIR/later.
# Usage: web_later.sh GAME_DIR SITE_DIR FIRST_SHEET...
set -euo pipefail
game=$1
site=$2
shift 2
# Vorbis's quality 4 (about 50 kbit/s for this mono music, 740 KB): the whole
# page stays under the 1.5 MB it sent when the music went at 11 kHz in 8 bits.
quality=4
rm -rf "$site/later" "$site/later.txt.new"
mkdir -p "$site/later/img" "$site/later/sound"
for sheet in "$game"/img/*.bmp; do
  name=$(basename "$sheet")
  case " $* ico.bmp " in *" $name "*) continue ;; esac
  cp "$sheet" "$site/later/img/$name"
  echo "img/$name" >> "$site/later.txt.new"
done
for sound in "$game"/sound/*.wav; do
  name=$(basename "$sound" .wav)
  oggenc --quiet --serial 1 --quality "$quality" --output "$site/later/sound/$name.ogg" "$sound"
  echo "sound/$name.ogg" >> "$site/later.txt.new"
done
mv "$site/later.txt.new" "$site/later.txt"
