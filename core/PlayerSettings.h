#pragma once
#include "engine/core/Reflection.h"

// What the player sets on the settings screen, kept as "settings.json" in the data folder.
struct PlayerSettings {
    // 0 to 1.
    float musicVolume = 0.8f;
    float effectsVolume = 0.9f;
    // Off for players who need a calmer screen: no hit flashes, no screen shake.
    bool flashes = true;
    // The on-screen joystick on the left (true) or the right.
    bool joystickLeft = true;

    static void Reflect(engine::Fields<PlayerSettings>& f) {
        f.Field("musicVolume", &PlayerSettings::musicVolume)
            .Field("effectsVolume", &PlayerSettings::effectsVolume)
            .Field("flashes", &PlayerSettings::flashes)
            .Field("joystickLeft", &PlayerSettings::joystickLeft);
    }

    static constexpr const char* kFileName = "settings.json";
    // The settings in force (loaded at start-up).
    static PlayerSettings& Current();
    static void LoadCurrent();
    static bool SaveCurrent();
};

// The best run so far, kept as "bestrun.json" beside the settings.
struct BestRun {
    float seconds = 0;
    int floor = 0;
    int level = 0;
    int kills = 0;
    int coins = 0;

    static void Reflect(engine::Fields<BestRun>& f) {
        f.Field("seconds", &BestRun::seconds)
            .Field("floor", &BestRun::floor)
            .Field("level", &BestRun::level)
            .Field("kills", &BestRun::kills)
            .Field("coins", &BestRun::coins);
    }

    static constexpr const char* kFileName = "bestrun.json";
    // Deeper floors win, then the longer time.
    bool Beats(const BestRun& other) const {
        return floor != other.floor ? floor > other.floor : seconds > other.seconds;
    }
};
