// The browser's sound: the page fetches the sounds in Ogg Vorbis after its
// first frame and the browser decodes them itself. Rather than the desktop's
// mixer fed block by block through SDL's Web Audio layer (a new source node
// and a timer every 11.6 ms), the music loops in one source node of the
// browser's own and each effect starts its own, summed by the browser at the
// desktop's volumes (kMusicVolume and kEffectVolume of 128). The switches and
// the voice limit are the desktop's.

#include <emscripten.h>

#include <cstdio>

#include "platform/audio.h"

const char* const kEffectFiles[kEffectCount] = {
    "sound/strike.wav", "sound/hit.wav",   "sound/throw.wav",   "sound/impact.wav",
    "sound/token.wav",  "sound/death.wav", "sound/quiz.wav",    "sound/tick.wav",
    "sound/right.wav",  "sound/wrong.wav", "sound/fanfare.wav", "sound/click.wav"};

namespace {

bool opened = false;
bool musicWanted = true;
bool effectsWanted = true;
EffectListener listener = nullptr;

// Module.sound: the context, the master gain the music's and the effects'
// gains go through, the decoded effects by number, the music's source and
// where it stands. The page keeps each sound's bytes in Module.soundBytes,
// under its name with .ogg for .wav; a sound it could not fetch or the
// browser cannot decode stays silent.
// clang-format off
EM_JS(int, openPageSound, (int musicVolume, int effectVolume, int voices), {
    var Context = window.AudioContext || window.webkitAudioContext;
    if (!Context)
        return 0;
    var c = new Context();
    var s = Module.sound = {
        context : c,
        master : c.createGain(),
        music : c.createGain(),
        effects : c.createGain(),
        buffers : [],
        voices : 0,
        maxVoices : voices,
        playing : [],
        musicBuffer : null,
        musicSource : null,
        musicAt : 0,
        musicFrom : 0,
        effectVolume : effectVolume / 128
    };
    s.music.gain.value = musicVolume / 128;
    s.effects.gain.value = s.effectVolume;
    s.music.connect(s.master);
    s.effects.connect(s.master);
    s.master.connect(c.destination);
    s.decode = function(name, then) {
        var ogg = name.substring(0, name.length - 4) + '.ogg'; /* every name ends in .wav */
        var bytes = Module.soundBytes && Module.soundBytes[ogg];
        if (!bytes)
            return console.log(name + ': son introuvable');
        c.decodeAudioData(
            bytes.slice(0), then, function() { console.log(name + ': son illisible'); });
    };
    return 1;
});
// clang-format on

// clang-format off
EM_JS(void, decodeEffect, (int k, const char* name), {
    var s = Module.sound;
    s.decode(
        UTF8ToString(name), function(b) { s.buffers[k] = b; });
});
// clang-format on

// The music loops from where it was held (musicAt seconds into it).
// clang-format off
EM_JS(void, musicGoes, (int on), {
    var s = Module.sound;
    if (!s.musicBuffer)
        return;
    var c = s.context;
    if (s.musicSource) {
        s.musicAt = (s.musicAt + c.currentTime - s.musicFrom) % s.musicBuffer.duration;
        s.musicSource.stop();
        s.musicSource = null;
    }
    if (on) {
        var m = s.musicSource = c.createBufferSource();
        m.buffer = s.musicBuffer;
        m.loop = true;
        m.connect(s.music);
        m.start(0, s.musicAt);
        s.musicFrom = c.currentTime;
    }
});
// clang-format on

// clang-format off
EM_JS(void, decodeMusic, (const char* name), {
    var s = Module.sound;
    s.decode(
        UTF8ToString(name), function(b) {
            if (s.musicSource) {
                s.musicSource.stop();
                s.musicSource = null;
            }
            s.musicBuffer = b;
            s.musicAt = 0;
            _brevalisMusicDecoded();
        });
});
// clang-format on

// clang-format off
EM_JS(void, effectsGo, (int on), {
    var s = Module.sound;
    s.effects.gain.value = on ? s.effectVolume : 0;
    if (!on) {
        s.playing.forEach(function(p) { p.stop(); });
        s.playing = [];
        s.voices = 0;
    }
});
// clang-format on

// Every voice busy: the newcomer is dropped rather than cutting one off.
// clang-format off
EM_JS(void, startEffect, (int k), {
    var s = Module.sound;
    var b = s.buffers[k];
    if (!b || s.voices >= s.maxVoices)
        return;
    var p = s.context.createBufferSource();
    p.buffer = b;
    p.connect(s.effects);
    s.voices++;
    s.playing.push(p);
    p.onended = function() {
        s.voices--;
        s.playing.splice(s.playing.indexOf(p), 1);
    };
    p.start();
});
// clang-format on

}  // namespace

// The music has come out of the browser's decoder: it plays unless switched off.
extern "C" EMSCRIPTEN_KEEPALIVE void brevalisMusicDecoded() {
    musicGoes(musicWanted ? 1 : 0);
}

bool openAudio() {
    if (opened) {
        return true;
    }
    if (openPageSound(kMusicVolume, kEffectVolume, kVoices) == 0) {
        printf("Son indisponible: pas de Web Audio\n");
        return false;
    }
    opened = true;
    if (!effectsWanted) {
        effectsGo(0);
    }
    for (int k = 0; k < kEffectCount; ++k) {
        decodeEffect(k, kEffectFiles[k]);
    }
    return true;
}

bool startMusic(const char* path) {
    if (!opened) {
        return false;
    }
    decodeMusic(path);
    return true;
}

void playEffect(Effect effect) {
    if (listener != nullptr) {
        listener(effect);
    }
    if (opened && effectsWanted) {
        startEffect(static_cast<int>(effect));
    }
}

void setMusicOn(bool on) {
    if (musicWanted != on && opened) {
        musicGoes(on ? 1 : 0);
    }
    musicWanted = on;
}

void setEffectsOn(bool on) {
    if (effectsWanted != on && opened) {
        effectsGo(on ? 1 : 0);
    }
    effectsWanted = on;
}

bool audioOpen() {
    return opened;
}

void audioListen(EffectListener onPlay) {
    listener = onPlay;
}
