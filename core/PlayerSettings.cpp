#include "core/PlayerSettings.h"

#include <algorithm>

#include "core/SavedRecord.h"

PlayerSettings& PlayerSettings::Current() {
    static PlayerSettings settings;
    return settings;
}

void PlayerSettings::LoadCurrent() {
    PlayerSettings s = SavedRecord<PlayerSettings>::Load(kFileName);
    s.musicVolume = std::clamp(s.musicVolume, 0.0f, 1.0f);
    s.effectsVolume = std::clamp(s.effectsVolume, 0.0f, 1.0f);
    Current() = s;
}

bool PlayerSettings::SaveCurrent() {
    return SavedRecord<PlayerSettings>::Save(kFileName, Current());
}
