#pragma once
#include <string>

namespace engine {

// Checks of command-line values shared by the game and its tools: "" when the text is
// accepted, else a short message with the accepted range (CLI11 validators).

// Seconds of game time: a finite number from 0 to HeadlessRunner::kMaxSeconds.
std::string CheckSecondsText(const std::string& text);
// A clock seed: a whole number from 1 to 4294967295. 0 is refused: the game's xorshift
// generator never leaves it (every draw is 0).
std::string CheckSeedText(const std::string& text);

}  // namespace engine
