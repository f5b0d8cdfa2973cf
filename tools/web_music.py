#!/usr/bin/env python3
"""The music as the browser's page ships it: half the rate, 8 bits.

The game's 16-bit 22 kHz music is most of the page's weight; at 11 kHz and
8 bits it is a quarter of that and the game's audio converts it back on
loading. Usage: web_music.py IN.wav OUT.wav
"""
import sys
import wave


def main(src, dst):
    with wave.open(src, "rb") as w:
        if w.getsampwidth() != 2 or w.getnchannels() != 1:
            sys.exit(f"{src}: 16-bit mono expected")
        rate = w.getframerate()
        frames = w.readframes(w.getnframes())
    samples = memoryview(frames).cast("h")
    out = bytearray()
    for i in range(0, len(samples) - 1, 2):
        # The mean of each pair filters a little before halving the rate.
        v = (samples[i] + samples[i + 1]) // 2
        out.append((v + 32768) >> 8)
    with wave.open(dst, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(1)
        w.setframerate(rate // 2)
        w.writeframes(bytes(out))


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
