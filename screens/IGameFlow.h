#pragma once

// What the screens ask of the game flow controller: the first start after consent, the
// start of a run, the floor reached and the run clock. The controller installs itself at
// start-up.
class IGameFlow {
public:
    virtual ~IGameFlow() = default;
    virtual void FirstStartGame() = 0;
    virtual void StartGame() = 0;
    // Floors passed in this run (the HUD's floor label starts from it).
    virtual int FloorNumber() const = 0;
    // The run clock in seconds (the game-over summary's time survived).
    virtual float RunSeconds() const = 0;

    // Makes `flow` the controller the screens reach (nullptr removes it).
    static void Install(IGameFlow* flow) { installed_ = flow; }
    static IGameFlow* Installed() { return installed_; }

private:
    static inline IGameFlow* installed_ = nullptr;
};
