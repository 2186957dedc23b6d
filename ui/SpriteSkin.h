#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"

namespace Quorvel {

// Dresses the image on its object in a sprite named by path when that sprite exists; until the
// art is there (or when a file is missing) the flat colour and its `flat` inset stay, so a
// missing sprite never keeps a form from loading.
class SpriteSkin : public engine::Component {
public:
    void OnCreate() override;
    static void Reflect(engine::Fields<SpriteSkin>& f) {
        f.Field("sprite", &SpriteSkin::sprite).Field("flat", &SpriteSkin::flat);
    }

    std::string sprite;
    // The inset fill that draws the flat look's border; hidden once the sprite is on.
    engine::SceneObject* flat = nullptr;
};

// Sets the label on its object from the language table when it has the key; otherwise the
// label keeps the text authored on the template.
class LauguageText : public engine::Component {
public:
    void OnCreate() override;
    static void Reflect(engine::Fields<LauguageText>& f) { f.Field("key", &LauguageText::key); }

    std::string key;
};

}  // namespace Quorvel
