#include "app/audio.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <vector>

const char* const kEffectFiles[kEffectCount] = {
    "sound/strike.wav", "sound/hit.wav",   "sound/throw.wav",   "sound/impact.wav",
    "sound/token.wav",  "sound/death.wav", "sound/quiz.wav",    "sound/tick.wav",
    "sound/right.wav",  "sound/wrong.wav", "sound/fanfare.wav", "sound/click.wav"};

namespace {

constexpr int kChunk = 256;  // samples summed at a time on the callback's stack
constexpr std::uint32_t kQueueSize = 32;

// The sounds as loaded, owned here. The callback reads them through `music`
// and `effects`, which change only while the device is closed, paused before
// its first block, or locked for the hand-over.
std::vector<Sint16> musicData;
std::vector<Sint16> effectData[kEffectCount];
Sound music{nullptr, 0};
Sound effects[kEffectCount];

bool mixerReady = false;  // the device is open (or a test stands in for it)
std::atomic<bool> musicOn{true};
std::atomic<bool> effectsOn{true};
EffectListener listener = nullptr;

// The trigger queue: the main thread writes at head, the callback reads at
// tail. Each side only ever moves its own index.
Effect queue[kQueueSize];
std::atomic<std::uint32_t> queueHead{0};
std::atomic<std::uint32_t> queueTail{0};

// Callback-only state.
struct Voice {
    const Sint16* at;
    std::uint32_t left;  // samples still to play; 0 is a free voice
};
Voice voices[kVoices];
std::uint32_t musicAt = 0;
std::atomic<std::uint32_t> musicAtShown{0};

void startVoice(Effect e) {
    const Sound& s = effects[static_cast<int>(e)];
    if (s.count == 0) {
        return;
    }
    for (Voice& v : voices) {
        if (v.left == 0) {
            v = Voice{s.samples, s.count};
            return;
        }
    }
    // Every voice busy: the newcomer is dropped rather than cutting one off.
}

// Starts the effects handed over since the last block (or forgets them when
// the effects are off).
void takeTriggers(bool play) {
    std::uint32_t tail = queueTail.load(std::memory_order_relaxed);
    const std::uint32_t head = queueHead.load(std::memory_order_acquire);
    for (; tail != head; ++tail) {
        if (play) {
            startVoice(queue[tail % kQueueSize]);
        }
    }
    queueTail.store(tail, std::memory_order_release);
}

// The music loops: its last sample is followed by its first.
void mixMusic(std::int32_t* acc, int n) {
    for (int i = 0; i < n; ++i) {
        acc[i] += music.samples[musicAt] * kMusicVolume / SDL_MIX_MAXVOLUME;
        if (++musicAt == music.count) {
            musicAt = 0;
        }
    }
}

void mixVoice(std::int32_t* acc, int n, Voice* v) {
    const int take = v->left < static_cast<std::uint32_t>(n) ? static_cast<int>(v->left) : n;
    for (int i = 0; i < take; ++i) {
        acc[i] += v->at[i] * kEffectVolume / SDL_MIX_MAXVOLUME;
    }
    v->at += take;
    v->left -= static_cast<std::uint32_t>(take);
}

Sint16 saturate(std::int32_t v) {
    return static_cast<Sint16>(v > 32767 ? 32767 : v < -32768 ? -32768 : v);
}

// Reads a WAV and converts it to the device's format. False, with SDL's
// error set, when the file is missing, unreadable or cannot be converted.
bool loadSound(const char* path, std::vector<Sint16>* out) {
    SDL_RWops* file = SDL_RWFromFile(path, "rb");
    SDL_AudioSpec spec;
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    if (file == nullptr || SDL_LoadWAV_RW(file, 1, &spec, &buffer, &length) == nullptr) {
        return false;
    }
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_S16SYS, 1,
                          kAudioRate) < 0) {
        SDL_FreeWAV(buffer);
        return false;
    }
    if (cvt.needed == 0) {
        out->assign(length / 2, 0);
        std::memcpy(out->data(), buffer, out->size() * 2);
        SDL_FreeWAV(buffer);
        return true;
    }
    std::vector<Uint8> work(static_cast<std::size_t>(length) *
                            static_cast<std::size_t>(cvt.len_mult));
    std::memcpy(work.data(), buffer, length);
    SDL_FreeWAV(buffer);
    cvt.buf = work.data();
    cvt.len = static_cast<int>(length);
    if (SDL_ConvertAudio(&cvt) < 0) {
        return false;
    }
    out->assign(static_cast<std::size_t>(cvt.len_cvt) / 2, 0);
    std::memcpy(out->data(), work.data(), out->size() * 2);
    return true;
}

Sound soundOf(const std::vector<Sint16>& data) {
    return Sound{data.data(), static_cast<std::uint32_t>(data.size())};
}

void loadEffects() {
    bool reported = false;
    for (int k = 0; k < kEffectCount; ++k) {
        if (!loadSound(kEffectFiles[k], &effectData[k]) && !reported) {
            printf("Effet introuvable: %s\n", SDL_GetError());
            reported = true;  // one line is enough: the others are likely gone too
        }
        effects[k] = soundOf(effectData[k]);
    }
}

}  // namespace

bool openAudio() {
    if (mixerReady) {
        return true;
    }
    SDL_AudioSpec want{};
    want.freq = kAudioRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = kAudioBlock;
    want.callback = mixAudio;
    // No "obtained" spec: SDL converts from this format to the hardware's.
    if (SDL_OpenAudio(&want, nullptr) < 0) {
        if (SDL_WasInit(SDL_INIT_AUDIO) != 0) {  // else start-up has said there is no sound
            printf("introuvable: %s\n", SDL_GetError());
        }
        return false;
    }
    loadEffects();  // the device stays paused until they are in place
    mixerReady = true;
    SDL_PauseAudio(0);
    return true;
}

bool startMusic(const char* path) {
    if (!mixerReady) {
        return false;
    }
    std::vector<Sint16> loaded;
    if (!loadSound(path, &loaded)) {
        printf("Musique introuvable: %s\n", SDL_GetError());
        return false;
    }
    SDL_LockAudio();  // held only to swap the buffers
    musicData.swap(loaded);
    music = soundOf(musicData);
    musicAt = 0;
    SDL_UnlockAudio();
    return true;
}

void playEffect(Effect effect) {
    if (listener != nullptr) {
        listener(effect);
    }
    if (!mixerReady || !effectsOn.load(std::memory_order_relaxed)) {
        return;
    }
    const std::uint32_t head = queueHead.load(std::memory_order_relaxed);
    if (head - queueTail.load(std::memory_order_acquire) >= kQueueSize) {
        return;  // a stalled device: the newest triggers are the ones dropped
    }
    queue[head % kQueueSize] = effect;
    queueHead.store(head + 1, std::memory_order_release);
}

void setMusicOn(bool on) {
    musicOn.store(on, std::memory_order_relaxed);
}

void setEffectsOn(bool on) {
    effectsOn.store(on, std::memory_order_relaxed);
}

bool audioOpen() {
    return mixerReady;
}

void mixAudio(void* userdata, Uint8* stream, int len) {
    (void)userdata;
    const bool withEffects = effectsOn.load(std::memory_order_relaxed);
    takeTriggers(withEffects);
    if (!withEffects) {
        for (Voice& v : voices) {
            v.left = 0;
        }
    }
    const bool withMusic = musicOn.load(std::memory_order_relaxed) && music.count > 0;
    auto* out = reinterpret_cast<Sint16*>(stream);
    const int total = len / 2;
    std::int32_t acc[kChunk];
    for (int done = 0; done < total; done += kChunk) {
        const int n = total - done < kChunk ? total - done : kChunk;
        for (int i = 0; i < n; ++i) {
            acc[i] = out[done + i];
        }
        if (withMusic) {
            mixMusic(acc, n);
        }
        for (Voice& v : voices) {
            if (v.left != 0) {
                mixVoice(acc, n, &v);
            }
        }
        for (int i = 0; i < n; ++i) {
            out[done + i] = saturate(acc[i]);
        }
    }
    musicAtShown.store(musicAt, std::memory_order_relaxed);
}

void audioUseSounds(const Sound* newMusic, const Sound* newEffects) {
    music = newMusic != nullptr ? *newMusic : Sound{nullptr, 0};
    for (int k = 0; k < kEffectCount; ++k) {
        effects[k] = newEffects != nullptr ? newEffects[k] : Sound{nullptr, 0};
    }
    musicAt = 0;
    musicAtShown.store(0, std::memory_order_relaxed);
    for (Voice& v : voices) {
        v.left = 0;
    }
    queueTail.store(queueHead.load(std::memory_order_relaxed), std::memory_order_relaxed);
    mixerReady = true;
}

void audioListen(EffectListener onPlay) {
    listener = onPlay;
}

std::uint32_t musicPosition() {
    return musicAtShown.load(std::memory_order_relaxed);
}

std::uint32_t musicLength() {
    return music.count;
}

void closeAudio() {
    SDL_CloseAudio();
    audioUseSounds(nullptr, nullptr);
    mixerReady = false;
    musicData.clear();
    for (std::vector<Sint16>& data : effectData) {
        data.clear();
    }
}
