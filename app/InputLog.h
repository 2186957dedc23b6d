#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/input/Input.h"

// The inputs of one run, frame by frame, with what is needed to play them again exactly: the
// seed, the frame time and the game version, plus digests of the game state at intervals so a
// replay that no longer matches the game says where it parted instead of drifting silently.
struct InputLog {
    struct Event {
        int64_t frame = 0;
        engine::InputEvent event;
    };
    struct Check {
        int64_t frame = 0;
        std::string digest;
    };

    std::string version;
    uint32_t seed = 0;
    float frameTime = 1.0f / 60;
    double seconds = 0;
    bool autoplay = false;
    std::vector<Event> events;
    std::vector<Check> checks;
    // The run summary the recording ended with.
    std::string summary;

    // Reads a log; none with "FILE:LINE: reason" in *error when the file is missing, truncated
    // or garbled.
    static std::optional<InputLog> Load(const std::string& path, std::string* error);
    // The log as text (one line per event, check and setting).
    std::string ToText() const;
};

// Plays the events of a log back at their frames, as a platform's input would deliver them.
class ReplayBackend : public engine::InputBackend {
public:
    explicit ReplayBackend(const InputLog& log) : log_(log) {}
    // Appends the events of the next frame.
    void Poll(std::vector<engine::InputEvent>& out) override;

private:
    const InputLog& log_;
    size_t next_ = 0;
    int64_t frame_ = 0;
};
