#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"

namespace engine::ui {

// Listeners called in the order they were added; each runs inside Guard.
class ButtonClickedEvent {
public:
    // Adds a listener; the id removes it again.
    uint64_t AddListener(std::function<void()> listener);
    void RemoveListener(uint64_t id);
    void RemoveAllListeners() { listeners_.clear(); }
    size_t listenerCount() const { return listeners_.size(); }
    // Calls every listener present when the call starts.
    void Invoke();

private:
    struct Entry {
        uint64_t id = 0;
        std::function<void()> call;
    };
    std::vector<Entry> listeners_;
    uint64_t nextId_ = 1;
};

// A clickable control: a click (press and release on it) calls `onClick` while it is
// interactable, counting the canvas groups above it. Its target graphic (the graphic on its
// own object unless set) is tinted with the colour of its state.
class Button : public Component, public IPointerDownHandler, public IPointerUpHandler, public IPointerClickHandler {
public:
    bool interactable = true;
    Weak<Graphic> targetGraphic;
    Color normalColor = Color::White();
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    ButtonClickedEvent onClick;

    // Interactable itself and under groups that allow interaction.
    bool IsInteractable() const;
    bool pressed() const { return pressed_; }

    void OnCreate() override;
    void OnLateUpdate() override;
    void OnDisable() override;
    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void OnPointerClick(PointerEventData& e) override;

    static void Reflect(Fields<Button>& f);

private:
    void ApplyTint();
    bool pressed_ = false;
};

}  // namespace engine::ui
