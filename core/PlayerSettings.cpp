/*
 * Holds the one set of settings in force, moves it to and from its saved file, and passes the
 * volumes on to the sound objects; a change made through Current is heard only after Apply.
 */
#include "core/PlayerSettings.h"

#include <algorithm>

#include "core/SavedRecord.h"
#include "core/SoundEffects.h"
#include "core/SoundManager.h"
#include "engine/core/Scene.h"

ENGINE_REGISTER_RECORD(PlayerSettings, "PlayerSettings");

PlayerSettings& PlayerSettings::Current() {
    static PlayerSettings settings;
    return settings;
}

void PlayerSettings::LoadCurrent() {
    PlayerSettings s = SavedRecord<PlayerSettings>::Load(kFileName);
    // A stored 1.7 becomes 1 and a stored -0.2 becomes 0 before the settings take force.
    s.musicVolume = std::clamp(s.musicVolume, 0.0f, 1.0f);
    s.effectsVolume = std::clamp(s.effectsVolume, 0.0f, 1.0f);
    Current() = s;
    Apply();
}

bool PlayerSettings::SaveCurrent() {
    return SavedRecord<PlayerSettings>::Save(kFileName, Current());
}

void PlayerSettings::Apply() {
    const PlayerSettings& s = Current();
    SoundEffects::Instance()->volume = s.effectsVolume;
    // The music exists from the first run on; until then SoundManager::Init reads the setting.
    engine::Scene* scene = engine::Scene::Current();
    SoundManager* music = scene ? scene->FindObjectOfType<SoundManager>() : nullptr;
    if (music && music->audioSource) music->audioSource->SetVolume(s.musicVolume);
}
