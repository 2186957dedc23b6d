#pragma once
#include <string>
#include <vector>

namespace art {

inline constexpr int kSampleRate = 44100;
// The music loop: 24 bars at 90 beats a minute.
inline constexpr double kMusicSeconds = 64.0;

// Mono samples in -1..1.
using Samples = std::vector<float>;

// The background music, rendered as a circle: tails that ring past the end come round to the
// start, so the last sample leads into the first without a click.
Samples RenderMusic();
// A short effect by name ("hit", "kill", "coin", "levelup", "door", "gameover"); empty for others.
Samples RenderEffect(const std::string& name);
// The effect names in a fixed order.
const std::vector<std::string>& EffectNames();

// OGG Vorbis bytes for mono samples; the same samples always give the same bytes.
std::string EncodeOgg(const Samples& samples, float quality, int serial);
// Decodes OGG Vorbis bytes to mono samples (the first channel); false when they are not OGG Vorbis.
bool DecodeOgg(const std::string& bytes, Samples& out, int& rate);

}  // namespace art
