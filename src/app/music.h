#pragma once
// The menu music: one WAV decoded into memory at start-up and streamed once,
// quietly, by the audio thread. It never loops; the options screen pauses and
// resumes the device.

#include <SDL.h>

// What the audio thread still has to play. Written by the main thread only
// before the device is first unpaused; from then on only the callback moves them.
extern Uint8* audio_pos;
extern Uint32 audio_len;

// Mixes the next `len` bytes of the music into `stream` at volume 12 of 128.
// The stream arrives filled with silence; past the end it stays that way.
void my_audio_callback(void* userdata, Uint8* stream, int len);

// Loads the WAV at `path` whole, opens the device in the file's own format and
// starts playing. On failure it prints one line and returns false: the game
// then runs silent.
bool startMusic(const char* path);

// Test seam: makes the callback play `length` bytes from `buffer` from the start.
void musicUseBuffer(Uint8* buffer, Uint32 length);
