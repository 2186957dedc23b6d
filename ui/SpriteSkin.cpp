/*
 * Applies sprites and translated texts to widgets when their components are created. SpriteSkin
 * changes its image only after the sprite has loaded, and LauguageText changes its label only when
 * LauguageMgr returns a text, so the authored look is the fallback in both.
 */
#include "ui/SpriteSkin.h"

#include <set>

#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "ui/LauguageMgr.h"
#include "ui/Log.h"

ENGINE_REGISTER_COMPONENT(Quorvel::SpriteSkin, "SpriteSkin");
ENGINE_REGISTER_COMPONENT(Quorvel::LauguageText, "LauguageText");

namespace Quorvel {

void SpriteSkin::OnCreate() {
    auto* image = GetComponent<engine::ui::Image>();
    if (!image || sprite.empty()) return;
    engine::ReadContext ctx(sprite);
    std::shared_ptr<engine::Sprite> loaded = engine::Sprite::Load(sprite, ctx);
    if (!loaded) {
        // One line per missing sprite, however many widgets use it.
        static std::set<std::string> reported;
        // The set is static, so a path reported once stays silent for the rest of the process, in
        // later scenes too.
        if (reported.insert(sprite).second) {
            engine::Log::Warning("SpriteSkin: no sprite \"{}\"; the flat look stays", sprite);
            Log::Write("Quorvel.SpriteSkin/OnCreate()/ sprite missing: " + sprite,
                       Log::Level::Special);
        }
        return;
    }
    image->sprite = loaded;
    // White replaces the flat look's colour, which would otherwise tint the sprite.
    image->color = engine::Color::White();
    if (flat) flat->SetActive(false);
}

void LauguageText::OnCreate() {
    auto* label = GetComponent<engine::ui::Text>();
    if (!label || key.empty()) return;
    if (std::optional<std::string> text = LauguageMgr::GetInstance()->ShowText(key))
        label->text = *text;
}

}  // namespace Quorvel
