/*
 * Condenses a run into text that can be printed or compared. The summary and the digest read the
 * game's global state at the moment of the call, while the frame times come from samples gathered
 * beforehand.
 */
#include "app/RunSummary.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "characters/CharacterAttributes.h"
#include "characters/Player.h"
#include "core/GameManager.h"
#include "core/GlobalSetting.h"
#include "core/RunStats.h"

std::string RunSummaryText(double gameSeconds, int64_t frames) {
    const RunCounters& s = RunStats::Session();
    return fmt::format(
        "run summary\n"
        "  game time       {:.2f} s\n"
        "  floors reached  {}\n"
        "  level           {}\n"
        "  kills           {}\n"
        "  coins           {}\n"
        "  deaths          {}\n"
        "  runs            {}\n"
        "  frames          {}\n",
        gameSeconds, s.deepestFloor, s.highestLevel, s.kills, s.coins, s.deaths, s.runs, frames);
}

// Hashes the values byte by byte, lowest byte first. Each step depends on the hash so far, so
// changing the order or scale of the mixed values changes the digests and recorded ones no longer
// match.
std::string StateDigest() {
    const GlobalSetting* g = GlobalSetting::Instance();
    const Player* player = g ? g->PlayerInstance.get() : nullptr;
    const GameManager* flow = GameManager::Instance();
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](int64_t v) {
        for (int i = 0; i < 8; ++i) {
            h ^= static_cast<uint64_t>(v >> (i * 8)) & 0xFF;
            h *= 1099511628211ull;
        }
    };
    if (player) {
        const auto p = player->transform().position();
        // Rounding to whole steps hides tiny differences: 1.23456 and 1.23461 both mix as 12346.
        mix(std::llround(p.x * 10000));
        mix(std::llround(p.y * 10000));
        if (player->characterAttributes) {
            mix(std::llround(player->characterAttributes->Health * 100));
            mix(player->characterAttributes->Level);
        }
    }
    if (flow) {
        mix(flow->FloorNumber);
        mix(std::llround(flow->gameDurationTime * 1000));
    }
    mix(g ? static_cast<int64_t>(g->LiveEnemyCount()) : 0);
    // Padding with zeros keeps each digest at 16 digits.
    return fmt::format("{:016x}", h);
}

// Picks an actual sample, rounding the position down without interpolating: with 100 samples, q
// 0.99 gives 98.01, so index 98, the second longest. q must stay within 0 to 1, or the index
// leaves the array. Sorting a copy leaves the samples in recorded order.
double FrameTimes::Quantile(double q) const {
    if (samples_.empty()) return 0;
    std::vector<double> sorted = samples_;
    std::sort(sorted.begin(), sorted.end());
    return sorted[static_cast<size_t>(std::floor(q * static_cast<double>(sorted.size() - 1)))];
}

std::string FrameTimes::Text() const {
    if (samples_.empty()) return "frame time: no frames";
    return fmt::format("frame time (wall clock): median {:.3f} ms, p99 {:.3f} ms, max {:.3f} ms",
                       Quantile(0.5) * 1000, Quantile(0.99) * 1000, Quantile(1.0) * 1000);
}
