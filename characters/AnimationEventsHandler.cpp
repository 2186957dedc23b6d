/*
 * Routes a clip's named event from the animator to the installed skill callbacks; a name that
 * matches neither is still logged and reported as handled.
 */
#include "characters/AnimationEventsHandler.h"

#include "engine/core/Log.h"
#include "engine/core/Reflection.h"

ENGINE_REGISTER_COMPONENT(AnimationEventsHandler, "AnimationEventsHandler");

void AnimationEventsHandler::AnimationEventHandler(const std::string& eventName) {
    if (eventName == "Shoot" || eventName == "Hit") {
        // Calling an empty std::function throws, so an uninstalled handler is skipped.
        if (attackHandler) attackHandler();
    } else if (eventName == "Finsh") {
        if (finshHandler) finshHandler();
    }
    engine::Log::Info("Event triggered: {}", eventName);
}

bool AnimationEventsHandler::OnAnimationEvent(const std::string& handler, const std::string& text) {
    if (handler != "AnimationEventHandler") return false;
    AnimationEventHandler(text);
    return true;
}
