#pragma once
#include "engine/core/Reflection.h"

// How one run went, and the best one so far (kept as "best-run.json" beside the settings).
struct RunRecord {
    float seconds = 0;
    int floor = 0;
    int level = 0;
    int kills = 0;
    int coins = 0;

    static void Reflect(engine::Fields<RunRecord>& f) {
        f.Field("seconds", &RunRecord::seconds)
            .Field("floor", &RunRecord::floor)
            .Field("level", &RunRecord::level)
            .Field("kills", &RunRecord::kills)
            .Field("coins", &RunRecord::coins);
    }

    // Deeper floors win, then the longer time; an empty record (no run yet) loses to any run.
    bool Beats(const RunRecord& other) const {
        return floor != other.floor ? floor > other.floor : seconds > other.seconds;
    }

    static constexpr const char* kBestFileName = "best-run.json";
    // The stored best run (zeros when there is none).
    static RunRecord LoadBest();
    // Stores `run` when it beats the stored best; the best after it (the run or the old one).
    static RunRecord KeepBest(const RunRecord& run);
};
