/*
 * Takes actions from any thread and runs them on the main thread inside engine routines.
 * EnqueueTask appends a task under the mutex and raises a flag; OnUpdate then moves tasks from the
 * queue to runningRoutines while there is room. RunTask drives each task and takes it off that
 * list when it ends. The running list has no lock, so only the main thread may touch it.
 */
#include "core/RoutinePool.h"

#include <algorithm>
#include <exception>

#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/Time.h"

ENGINE_REGISTER_COMPONENT(RoutinePool, "RoutinePool");

void RoutinePool::EnqueueTask(std::function<void()> action) {
    auto task = std::make_shared<Task>();
    task->make = [action = std::move(action)] { return TaskWrapper(action); };
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        taskQueue.push_back(std::move(task));
    }
    // Raised after the push, so an update that sees the flag also finds the task.
    needsToCheckQueue = true;
}

size_t RoutinePool::queuedCount() const {
    std::lock_guard<std::mutex> lock(queueMutex_);
    return taskQueue.size();
}

std::shared_ptr<RoutinePool::Task> RoutinePool::TakeQueued() {
    std::lock_guard<std::mutex> lock(queueMutex_);
    if (taskQueue.empty()) return nullptr;
    std::shared_ptr<Task> task = std::move(taskQueue.front());
    taskQueue.pop_front();
    return task;
}

engine::Routine RoutinePool::TaskWrapper(std::function<void()> action) {
    action();
    co_await engine::NextFrame{};
}

engine::Routine RoutinePool::RunTask(std::shared_ptr<Task> task) {
    engine::Routine inner = task->make();
    for (;;) {
        bool waiting = false;
        try {
            waiting = inner.Resume();
        } catch (const std::exception& e) {
            engine::Log::Error("RoutinePool: a routine encountered an error: {}", e.what());
        } catch (...) {
            engine::Log::Error("RoutinePool: a routine encountered an error: unknown error");
        }
        // An exception leaves waiting false, so a failed task leaves the loop like a finished one
        // and gives up its place.
        if (!waiting) break;
        co_await inner.PendingWait();
    }
    RemoveCompletedRoutine(task);
}

float RoutinePool::CalculateDynamicCheckInterval() const {
    // With checkInterval 1 this gives 1 second for up to 20 queued tasks, 0.75 for 21 to 50 and
    // 0.5 beyond.
    const size_t n = queuedCount();
    if (n > 50) return checkInterval * 0.5f;
    if (n >= 21) return checkInterval * 0.75f;
    return checkInterval;
}

void RoutinePool::OnUpdate() {
    const float interval = CalculateDynamicCheckInterval();
    const auto now = static_cast<float>(engine::Time::time());
    if (!needsToCheckQueue && !(now - lastCheckTime > interval)) return;
    if (needsToCheckQueue) {
        StartRoutinesIfNeeded();
        needsToCheckQueue = false;
    }
    AdjustRoutineCount();
    lastCheckTime = now;
}

void RoutinePool::StartRoutinesIfNeeded() {
    while (static_cast<int>(runningRoutines.size()) < maxRoutineCount) {
        std::shared_ptr<Task> task = TakeQueued();
        if (!task) return;
        const engine::RoutineHandle handle = StartRoutine(RunTask(task));
        // A task that failed or ended in its first step has already removed itself.
        if (!task->finished) runningRoutines.emplace_back(handle, task);
    }
}

int RoutinePool::CalculateOptimalRoutineCount() const {
    const int queued = static_cast<int>(queuedCount());
    // With limits 5 and 20, a queue of 0 gives 5, 12 gives 12 and 40 gives 20.
    return std::min(std::max(queued, minRoutineCount), maxRoutineCount);
}

void RoutinePool::AdjustRoutineCount() {
    const int target = CalculateOptimalRoutineCount();
    const int running = static_cast<int>(runningRoutines.size());
    if (running < target) StartRoutinesIfNeeded();
    else if (running > target) ReduceRoutineCount(target);
}

void RoutinePool::ReduceRoutineCount(int targetCount) {
    while (static_cast<int>(runningRoutines.size()) > targetCount) {
        // Copied out, not referenced, because pop_back destroys the entry. New routines are
        // appended, so the newest are stopped first.
        auto [handle, task] = runningRoutines.back();
        runningRoutines.pop_back();
        task->finished = true;
        StopRoutine(handle);
    }
}

void RoutinePool::RemoveCompletedRoutine(const std::shared_ptr<Task>& task) {
    // Set even when the task is not in the list yet, as happens when it ends in its first step:
    // StartRoutinesIfNeeded reads the flag and does not add it.
    task->finished = true;
    for (auto it = runningRoutines.begin(); it != runningRoutines.end(); ++it) {
        if (it->second != task) continue;
        runningRoutines.erase(it);
        return;
    }
}

void RoutinePool::OnDestroy() {
    for (auto& [handle, task] : runningRoutines) {
        task->finished = true;
        StopRoutine(handle);
    }
    runningRoutines.clear();
}
