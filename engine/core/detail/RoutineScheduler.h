#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Routine.h"

namespace engine {

class Component;

// A started routine and where it waits.
struct RoutineEntry {
    uint64_t id = 0;
    Component* owner = nullptr;
    Routine routine;
    Wait wait;
    double wakeTime = 0;
    int64_t wakeFrame = 0;
    bool finished = false;
    // The owner's other live routines, in start order; the first one's previous is the last.
    RoutineEntry* nextOfOwner = nullptr;
    RoutineEntry* previousOfOwner = nullptr;
};

// Runs the routines started on components.
class RoutineScheduler {
public:
    ~RoutineScheduler();
    // Runs the first step of the routine now and keeps it if it waits.
    RoutineHandle Start(Component& owner, Routine routine);
    void Stop(RoutineHandle handle);
    void StopAll(Component& owner);
    // Resumes every routine whose wait is over (after the per-frame steps, before tweens),
    // then drops the finished entries from the list.
    void Run();
    size_t count() const;
    // Makes room for `n` live routines at once, so starts up to that many allocate nothing.
    void Reserve(size_t n);
    void Clear();

private:
    using Entry = RoutineEntry;
    // Steps one entry; false when it finished or failed.
    bool Step(Entry& e);
    void Finish(Entry& e);
    static void Link(Entry& e);
    static void Unlink(Entry& e);
    void Sweep();

    std::vector<std::unique_ptr<Entry>> entries_;
    // Swept entries, reused by the next starts so a start allocates nothing.
    std::vector<std::unique_ptr<Entry>> free_;
    uint64_t nextId_ = 1;
    int running_ = 0;
    // Finished entries still in entries_; a sweep is needed only when there are some.
    size_t unswept_ = 0;
};

}  // namespace engine
