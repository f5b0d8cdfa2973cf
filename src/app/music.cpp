/*
 * Plays one WAV through SDL's audio callback. startMusic decodes the file and points audio_pos and
 * audio_len at it, then each callback advances both until nothing is left. They are set before the
 * device is unpaused because the audio thread uses them from then on.
 */
#include "app/music.h"

#include <cstdio>

Uint8* audio_pos = nullptr;
Uint32 audio_len = 0;

namespace {

constexpr int kMusicVolume = 12;  // of SDL_MIX_MAXVOLUME (128)

// The decoded piece; kept until the process ends.
SDL_AudioSpec wav_spec;
Uint8* wav_buffer = nullptr;
Uint32 wav_length = 0;

}  // namespace

void my_audio_callback(void* userdata, Uint8* stream, int len) {
    (void)userdata;
    if (audio_len == 0) {
        return;
    }
    // The last block may be short: with 1000 bytes left and 4096 wanted, 1000 are mixed and
    // audio_len reaches 0.
    const Uint32 take = static_cast<Uint32>(len) < audio_len ? static_cast<Uint32>(len) : audio_len;
    SDL_MixAudio(stream, audio_pos, take, kMusicVolume);
    audio_pos += take;
    audio_len -= take;
}

void musicUseBuffer(Uint8* buffer, Uint32 length) {
    audio_pos = buffer;
    audio_len = length;
}

bool startMusic(const char* path) {
    SDL_RWops* file = SDL_RWFromFile(path, "rb");
    if (file == nullptr ||
        SDL_LoadWAV_RW(file, 1, &wav_spec, &wav_buffer, &wav_length) == nullptr) {
        printf("Musique introuvable: %s\n", SDL_GetError());
        return false;
    }
    wav_spec.callback = my_audio_callback;
    wav_spec.userdata = nullptr;
    musicUseBuffer(wav_buffer, wav_length);
    if (SDL_OpenAudio(&wav_spec, nullptr) < 0) {
        printf("introuvable: %s\n", SDL_GetError());
        musicUseBuffer(nullptr, 0);
        return false;
    }
    SDL_PauseAudio(0);
    return true;
}
