#pragma once
#include <atomic>
#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <utility>

#include "core/MonoSingleton.h"
#include "engine/core/Reflection.h"
#include "engine/core/Routine.h"

// Runs queued actions on the main thread, spread over frames, through at most
// maxRoutineCount routines at once. EnqueueTask may be called from any thread; the actions
// always run on the main thread.
class RoutinePool : public Common::MonoSingleton<RoutinePool> {
public:
    // A queued task: makes the routine that runs it; each enqueue makes a distinct one.
    struct Task {
        std::function<engine::Routine()> make;
        bool finished = false;
    };

    // Queues a task that runs `action` once, then waits a frame.
    void EnqueueTask(std::function<void()> action);
    // The check: starts queued tasks and trims the running ones, in the frame after an
    // enqueue and otherwise every interval of game time.
    void OnUpdate() override;
    // Stops every running routine; queued tasks stay queued.
    void OnDestroy() override;

    // The check interval for the current queue length.
    float CalculateDynamicCheckInterval() const;
    size_t queuedCount() const;
    size_t runningCount() const { return runningRoutines.size(); }

    static void Reflect(engine::Fields<RoutinePool>& f) {
        f.Field("minRoutineCount", &RoutinePool::minRoutineCount)
            .Field("maxRoutineCount", &RoutinePool::maxRoutineCount)
            .Field("checkInterval", &RoutinePool::checkInterval);
    }

    int minRoutineCount = 5;
    int maxRoutineCount = 20;
    float checkInterval = 1;
    float lastCheckTime = 0;
    std::atomic<bool> needsToCheckQueue{false};

private:
    void StartRoutinesIfNeeded();
    void AdjustRoutineCount();
    int CalculateOptimalRoutineCount() const;
    void ReduceRoutineCount(int targetCount);
    void RemoveCompletedRoutine(const std::shared_ptr<Task>& task);
    std::shared_ptr<Task> TakeQueued();
    static engine::Routine TaskWrapper(std::function<void()> action);
    engine::Routine RunTask(std::shared_ptr<Task> task);

    mutable std::mutex queueMutex_;
    std::deque<std::shared_ptr<Task>> taskQueue;
    std::list<std::pair<engine::RoutineHandle, std::shared_ptr<Task>>> runningRoutines;
};
