#!/usr/bin/env bash
# The options screen's music switch, heard through SDL's disk audio driver:
# "non" silences the music, "oui" brings it back, and the selected word is
# drawn in the small font. Closing the window then ends the game cleanly, and
# the next run starts with the switch as it was left, from the settings file;
# there a button press is heard as a click, until the effects are switched off.
set -u
source "$(dirname "$0")/lib.sh" "$1" "$2"
AUDIO="$WORK/audio.raw"
start_x
start_game SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$AUDIO"

size() { stat -c %s "$AUDIO" 2> /dev/null || echo 0; }

# What the device was given after byte $1, once at least $2 more bytes have
# been written: "silent" (one constant byte value, or nothing) or "music".
heard_after() {
    local from=$1 want=$2
    wait_for 5 bash -c "[ \$(stat -c %s '$AUDIO') -ge $((from + want)) ]" || {
        echo silent
        return
    }
    python3 - "$AUDIO" "$from" "$want" << 'PY'
import sys
with open(sys.argv[1], "rb") as f:
    f.seek(int(sys.argv[2]))
    chunk = f.read(int(sys.argv[3]))
print("silent" if len(set(chunk)) <= 1 else "music")
PY
}

[ "$(heard_after 0 120000)" = music ] || fail "no music when the menu opens"

MUSIC_ROW=(430 200 170 40)  # "non" and "oui" of the music switch
click 633 318
point 10 10
settle > /dev/null
switch_on=$(look "${MUSIC_ROW[@]}")

click 450 220  # "non"
point 10 10
wait_change "$switch_on" "${MUSIC_ROW[@]}" || fail "\"non\" did not change the switch's fonts"
switch_off=$(look "${MUSIC_ROW[@]}")
sleep 0.3  # let the block that was playing at the click drain, and the click itself
[ "$(heard_after "$(size)" 20000)" = silent ] || fail "music still plays after \"non\""

click 550 220  # "oui"
point 10 10
wait_look "$switch_on" "${MUSIC_ROW[@]}" || fail "\"oui\" did not bring the first fonts back"
sleep 0.3
[ "$(heard_after "$(size)" 20000)" = music ] || fail "no music after \"oui\""

# Clicking the word already selected changes nothing.
point 550 220
press_briefly
point 10 10
settle > /dev/null
[ "$(look "${MUSIC_ROW[@]}")" = "$switch_on" ] || fail "\"oui\" twice changed the switch"
[ "$switch_off" != "$switch_on" ] || fail "the switch looks the same in both states"

# Off again, and the window closed: the next run remembers it.
click 450 220
point 10 10
wait_look "$switch_off" "${MUSIC_ROW[@]}" || fail "\"non\" did not switch off a second time"
close_window
expect_clean_end
grep -qx 'music = 0' "$WORK/config/brevalis/settings" || fail "the settings file does not say music = 0"

AUDIO="$WORK/audio2.raw"
start_game SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$AUDIO"
[ "$(heard_after 0 20000)" = silent ] || fail "music plays although it was switched off last time"

# With the music off, a button press is heard on its own: its click.
before=$(size)
click 633 318
point 10 10
[ "$(heard_after "$before" 400000)" = music ] || fail "no click heard for a button press"
settle > /dev/null
[ "$(look "${MUSIC_ROW[@]}")" = "$switch_off" ] || fail "the switch does not show the music off"

# Effects off: the next button press makes no sound.
click 450 256  # "non" of the effects
point 10 10
sleep 0.3
before=$(size)
click 662 482  # Retour
point 10 10
[ "$(heard_after "$before" 400000)" = silent ] || fail "a click heard with the effects off"
close_window
expect_clean_end
grep -qx 'effects = 0' "$WORK/config/brevalis/settings" || fail "the settings file does not say effects = 0"
echo "options: all checks passed"
