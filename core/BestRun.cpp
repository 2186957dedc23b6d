/*
 * Loads and replaces the stored best run; a tie on floor and time keeps the old record.
 */
#include "core/BestRun.h"

#include "core/SavedRecord.h"

ENGINE_REGISTER_RECORD(RunRecord, "RunRecord");

RunRecord RunRecord::LoadBest() {
    return SavedRecord<RunRecord>::Load(kBestFileName);
}

RunRecord RunRecord::KeepBest(const RunRecord& run) {
    const RunRecord best = LoadBest();
    if (!run.Beats(best)) return best;
    SavedRecord<RunRecord>::Save(kBestFileName, run);
    return run;
}
