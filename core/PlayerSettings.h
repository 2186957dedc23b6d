#pragma once
#include "engine/core/Reflection.h"

// What the player sets on the settings form, kept as "settings.json" in the data folder.
struct PlayerSettings {
    // 0 to 1.
    float musicVolume = 1.0f;
    float effectsVolume = 0.7f;
    // Off for players who need a calmer screen: no hit flashes on the player or the enemies
    // (the game shakes nothing).
    bool flashes = true;
    // The on-screen joystick on the left (true) or on the right, the HUD's buttons mirrored.
    bool joystickLeft = true;

    static void Reflect(engine::Fields<PlayerSettings>& f) {
        f.Field("musicVolume", &PlayerSettings::musicVolume)
            .Field("effectsVolume", &PlayerSettings::effectsVolume)
            .Field("flashes", &PlayerSettings::flashes)
            .Field("joystickLeft", &PlayerSettings::joystickLeft);
    }

    static constexpr const char* kFileName = "settings.json";
    // The settings in force: the defaults until LoadCurrent.
    static PlayerSettings& Current();
    // Reads the file (see SavedRecord), clamps the volumes and applies them.
    static void LoadCurrent();
    // Writes the settings in force; false when the file cannot be written.
    static bool SaveCurrent();
    // Hands the volumes to the music and the effects at once.
    static void Apply();
};
