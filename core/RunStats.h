#pragma once
#include <string>

// What the current run and the whole session have done, for run summaries (the autoplay bot's
// report, the game-over screen). Everyone who sees a kill, a coin, a death, a level or a floor
// tells it here; nothing in the game's rules reads it.
struct RunCounters {
    int kills = 0;
    int coins = 0;
    int deaths = 0;
    // The floor being played, counting from 1.
    int floor = 1;
    int deepestFloor = 1;
    int level = 1;
    int highestLevel = 1;
    int runs = 0;
};

class RunStats {
public:
    // This run's counters (from the last StartRun).
    static RunCounters& Current() { return current_; }
    // Totals over every run since the process started (or the last ResetSession).
    static RunCounters& Session() { return session_; }

    static void StartRun();
    static void Kill();
    static void Coin();
    static void Death();
    // The floor number as the flow controller counts it (0 on the first floor).
    static void Floor(int floorNumber);
    static void Level(int level);
    static void ResetSession();

private:
    static inline RunCounters current_;
    static inline RunCounters session_;
};
