#include "platform/audio.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

const char* const kEffectFiles[kEffectCount] = {
    "sound/strike.wav", "sound/hit.wav",   "sound/throw.wav",   "sound/impact.wav",
    "sound/token.wav",  "sound/death.wav", "sound/quiz.wav",    "sound/tick.wav",
    "sound/right.wav",  "sound/wrong.wav", "sound/fanfare.wav", "sound/click.wav"};

namespace {

constexpr int kChunk = 256;  // samples summed at a time on the callback's stack
constexpr std::uint32_t kQueueSize = 32;

// A sound as loaded: SDL's own buffer when the file is already in the
// device's format (so the music is never held twice), else the converted
// samples.
struct Loaded {
    Uint8* wav = nullptr;
    std::vector<Sint16> converted;
    Sound sound{nullptr, 0};
};

void release(Loaded* l) {
    SDL_FreeWAV(l->wav);
    *l = Loaded{};
}

// The sounds as loaded, owned here. The callback reads them through `music`
// and `effects`, which change only while the device is closed, paused before
// its first block, or locked for the hand-over.
Loaded musicData;
Loaded effectData[kEffectCount];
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
Sint16 lastMixed = 0;  // the last sample handed to the device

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
bool loadSound(const char* path, Loaded* out) {
    SDL_RWops* file = SDL_RWFromFile(path, "rb");
    SDL_AudioSpec spec;
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    if (file == nullptr || SDL_LoadWAV_RW(file, 1, &spec, &buffer, &length) == nullptr) {
        return false;
    }
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_S16SYS, 1,
                          kSoundRate) < 0) {
        SDL_FreeWAV(buffer);
        return false;
    }
    if (cvt.needed == 0) {
        out->wav = buffer;
        out->sound = Sound{reinterpret_cast<const Sint16*>(buffer), length / 2};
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
    out->converted.assign(static_cast<std::size_t>(cvt.len_cvt) / 2, 0);
    std::memcpy(out->converted.data(), work.data(), out->converted.size() * 2);
    out->sound = Sound{out->converted.data(), static_cast<std::uint32_t>(out->converted.size())};
    return true;
}

void loadEffects() {
    bool reported = false;
    for (int k = 0; k < kEffectCount; ++k) {
        release(&effectData[k]);
        if (!loadSound(kEffectFiles[k], &effectData[k]) && !reported) {
            printf("Effet introuvable: %s\n", SDL_GetError());
            reported = true;  // one line is enough: the others are likely gone too
        }
        effects[k] = effectData[k].sound;
    }
}

}  // namespace

bool openAudio() {
    if (mixerReady) {
        return true;
    }
    SDL_AudioSpec want{};
    want.freq = kDeviceRate;
    want.format = AUDIO_S16SYS;
    want.channels = kDeviceChannels;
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
    Loaded loaded;
    if (!loadSound(path, &loaded)) {
        printf("Musique introuvable: %s\n", SDL_GetError());
        return false;
    }
    SDL_LockAudio();  // held only to swap the buffers
    std::swap(musicData, loaded);
    music = musicData.sound;
    musicAt = 0;
    SDL_UnlockAudio();
    release(&loaded);  // the piece played before, if any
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

void mixSamples(Sint16* out, int count) {
    const bool withEffects = effectsOn.load(std::memory_order_relaxed);
    takeTriggers(withEffects);
    if (!withEffects) {
        for (Voice& v : voices) {
            v.left = 0;
        }
    }
    const bool withMusic = musicOn.load(std::memory_order_relaxed) && music.count > 0;
    std::int32_t acc[kChunk];
    for (int done = 0; done < count; done += kChunk) {
        const int n = count - done < kChunk ? count - done : kChunk;
        for (int i = 0; i < n; ++i) {
            acc[i] = 0;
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

// Each mixed sample becomes two stereo frames at twice the rate: the first
// halfway from the sample before (a straight line rather than a step), the
// second the sample itself.
void mixAudio(void* userdata, Uint8* stream, int len) {
    (void)userdata;
    auto* out = reinterpret_cast<Sint16*>(stream);
    const int frames = len / (2 * kDeviceChannels);
    Sint16 mixed[kChunk];
    int frame = 0;
    while (frame + 1 < frames) {
        const int n = std::min(kChunk, (frames - frame) / 2);
        mixSamples(mixed, n);
        for (int i = 0; i < n; ++i, frame += 2) {
            const auto between = static_cast<Sint16>((lastMixed + mixed[i]) / 2);
            Sint16* at = out + kDeviceChannels * frame;
            at[0] = at[1] = between;
            at[2] = at[3] = mixed[i];
            lastMixed = mixed[i];
        }
    }
    for (; frame < frames; ++frame) {  // an odd frame count, which our block size never asks
        out[kDeviceChannels * frame] = out[kDeviceChannels * frame + 1] = lastMixed;
    }
}

void audioUseSounds(const Sound* newMusic, const Sound* newEffects) {
    music = newMusic != nullptr ? *newMusic : Sound{nullptr, 0};
    for (int k = 0; k < kEffectCount; ++k) {
        effects[k] = newEffects != nullptr ? newEffects[k] : Sound{nullptr, 0};
    }
    musicAt = 0;
    musicAtShown.store(0, std::memory_order_relaxed);
    lastMixed = 0;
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
    release(&musicData);
    for (Loaded& data : effectData) {
        release(&data);
    }
}
