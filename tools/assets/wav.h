#pragma once
// The game's sound files: 16-bit mono PCM at 22050 Hz, the format the game's
// audio device is opened in.

#include <string>
#include <vector>

constexpr int kSoundRate = 22050;

// Writes `samples` (nominally -1..1) scaled so that the loudest one reaches
// `peak` of full scale. False when the file cannot be written.
bool saveWav(const std::string& path, const std::vector<float>& samples, double peak);
