/*
 * Checks the task queue that runs work on the frame loop and the logger that writes its lines to a
 * file. Tasks are queued with EnqueueTask and nothing runs until Frames advances the scene; a
 * check then starts a batch of at most twenty and the rest wait for the next interval. The logger
 * takes its file name from the clock when it is made and writes when it is saved or destroyed.
 */
#include <filesystem>
#include <thread>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/Logger.h"
#include "core/RoutinePool.h"
#include "engine/core/Clock.h"
#include "engine/core/Files.h"
#include "support/SceneTest.h"

namespace {

class RoutinePoolTest : public SceneTest {
protected:
    RoutinePool* pool = nullptr;
    std::vector<int> ran;
    void SetUp() override { pool = RoutinePool::Instance(); }
    void Enqueue(int n) {
        for (int i = 0; i < n; ++i) {
            // Nothing runs while the loop queues, so ran.size() stays constant and the ids
            // continue from the tasks that have already run.
            const int id = static_cast<int>(ran.size()) + i;
            pool->EnqueueTask([this, id] { ran.push_back(id); });
        }
    }
};

TEST_F(RoutinePoolTest, TwentyFiveTasksRunTwentyThenFiveAfterOneInterval) {
    Frames(2, 0.1f);
    for (int i = 0; i < 25; ++i) pool->EnqueueTask([this, i] { ran.push_back(i); });
    EXPECT_TRUE(ran.empty());
    Frames(1, 0.1f);
    ASSERT_EQ(ran.size(), 20u);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(ran[static_cast<size_t>(i)], i);
    // Fifteen routines were stopped by the reduction; five are waiting their closing frame.
    EXPECT_EQ(pool->runningCount(), 5u);
    EXPECT_EQ(pool->queuedCount(), 5u);
    Frames(9, 0.1f);  // 0.9 s after the check
    EXPECT_EQ(ran.size(), 20u);
    EXPECT_EQ(pool->runningCount(), 0u);
    // Two frames bring the total to 1.1 s, past the 1.0 s interval that applies to a queue of
    // five, without depending on how ten float steps of 0.1 add up.
    Frames(2, 0.1f);
    ASSERT_EQ(ran.size(), 25u);
    EXPECT_EQ(ran.back(), 24);
}

TEST_F(RoutinePoolTest, LongQueuesShortenTheInterval) {
    struct Case {
        int queued;
        float interval;
    };
    // The queue grows from case to case and no frame drains it, so each case tops it up to its own
    // length; the steps lie between 20 and 21 and between 50 and 51.
    int have = 0;
    for (const Case c : std::vector<Case>{{10, 1.0f}, {20, 1.0f}, {21, 0.75f}, {30, 0.75f}, {50, 0.75f}, {51, 0.5f}, {60, 0.5f}}) {
        for (; have < c.queued; ++have) pool->EnqueueTask([] {});
        EXPECT_FLOAT_EQ(pool->CalculateDynamicCheckInterval(), c.interval) << c.queued;
    }
}

TEST_F(RoutinePoolTest, AFailingActionIsLoggedOnceAndTheOthersRun) {
    pool->EnqueueTask([] { throw std::runtime_error("boom"); });
    Enqueue(3);
    Frames(3);
    EXPECT_EQ(log->Count("boom"), 1u);
    EXPECT_TRUE(log->Contains("RoutinePool: a routine encountered an error: boom", engine::LogLevel::Error));
    EXPECT_EQ(ran.size(), 3u);
    // The routine whose action threw is finished too and does not keep its slot.
    EXPECT_EQ(pool->runningCount(), 0u);
}

TEST_F(RoutinePoolTest, DestroyingTheRunnerStopsRoutinesAndKeepsTheQueue) {
    for (int i = 0; i < 25; ++i) pool->EnqueueTask([this, i] { ran.push_back(i); });
    Frames(1);
    ASSERT_EQ(pool->runningCount(), 5u);
    // Twenty tasks have run, five routines are still closing and five tasks are queued; the stop
    // clears the routines alone.
    pool->OnDestroy();
    EXPECT_EQ(pool->runningCount(), 0u);
    EXPECT_EQ(pool->queuedCount(), 5u);
    engine::SceneObject::Destroy(&pool->sceneObject());
    scene->FlushDestroys();
    Frames(100);
    EXPECT_EQ(ran.size(), 20u);
}

TEST_F(RoutinePoolTest, ProducersOnOtherThreadsOnlyQueue) {
    std::thread producer([this] {
        for (int i = 0; i < 10; ++i) pool->EnqueueTask([this, i] { ran.push_back(i); });
    });
    // The join comes before any frame, so the unguarded vector is touched by the main thread
    // alone.
    producer.join();
    EXPECT_TRUE(ran.empty());
    Frames(1);
    EXPECT_EQ(ran.size(), 10u);
}

class LoggerTest : public SceneTest {};

TEST_F(LoggerTest, FileNameFollowsTheClockAndLinesAreWrittenAtDestruction) {
    // The clock is pinned before the first Instance call because the file name is fixed at
    // creation.
    engine::Clock::Pin(engine::Clock::ToTicks({2024, 3, 5, 14, 3, 9, 0}));
    Logger* logger = Logger::Instance();
    const std::string expected = engine::Paths::Join(engine::Paths::PersistentData(), "game_log_20240305_140309.txt");
    EXPECT_EQ(logger->logFilePath, expected);
    logger->enable = true;
    logger->AddLog("first");
    logger->AddLog(std::vector<std::string>{"second", "third"});
    engine::SceneObject::Destroy(&logger->sceneObject());
    Frames(1);
    EXPECT_EQ(engine::Files::ReadAll(expected).value_or(""), "first\nsecond\nthird\n");
    EXPECT_TRUE(log->Contains("日志保存成功: " + expected, engine::LogLevel::Info));
    std::filesystem::remove(expected);
}

TEST_F(LoggerTest, DisabledWritesNothingAndAnUnwritableFolderIsLoggedOnly) {
    Logger* logger = Logger::Instance();
    logger->AddLog("x");
    logger->SaveLog();
    EXPECT_FALSE(engine::Files::Exists(logger->logFilePath));
    EXPECT_TRUE(log->entries.empty() || !log->Contains("日志"));
    logger->enable = true;
    // No folder can be created under /proc, so the save has to fail, and the failure must end as a
    // log entry and not as an exception.
    logger->logFilePath = "/proc/definitely/not/writable/log.txt";
    EXPECT_NO_THROW(logger->SaveLog());
    EXPECT_TRUE(log->Contains("日志保存失败: ", engine::LogLevel::Error));
}

}  // namespace
