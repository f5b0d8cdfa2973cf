#pragma once
// PNG output for the desktop's icons, which want real transparency and smooth
// edges rather than the game's magenta key.

#include <string>

#include "canvas.h"

// Writes the canvas shrunk by `factor` (each output pixel averages a factor x
// factor block) as an 8-bit RGBA PNG. Keyed pixels are transparent, so edges
// come out partly transparent. The bytes are the same on every run.
bool savePng(const Canvas& cv, int factor, const std::string& path);
