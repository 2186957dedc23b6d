/*
 * Converts between calendar dates and 100-ns ticks, and supplies the current time from the system
 * clock or from a replacement source. NowTicks asks the source first, so Pin and FollowGameTime
 * work by installing one. The date arithmetic uses years that begin in March and eras of 400
 * years, or 146097 days, after which the calendar repeats.
 */
#include "engine/core/Clock.h"

#include <chrono>
#include <cmath>
#include <ctime>

#include "engine/core/Time.h"

namespace engine {
namespace {

// An empty function stands for the system clock.
std::function<int64_t()>& Source() {
    static std::function<int64_t()> source;
    return source;
}

// Days from 0001-01-01 to the given civil date (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    // January and February belong to the previous March-based year, which puts the leap day at the
    // very end of a year.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // The term with 153 gives the days before a month counted from March: 0 for March, 31 for
    // April, 61 for May.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 719162 days separate 0001-01-01 from 1970-01-01; the formula counts from 1970.
    return era * 146097 + static_cast<int64_t>(doe) - 719468 + 719162;
}

// The inverse of DaysFromCivil. Day 0 becomes 306 after the shift, which gives year 0 of the era,
// day-of-year 306 and month index 10, and so 0001-01-01.
void CivilFromDays(int64_t z, int& y, int& m, int& d) {
    z += 719468 - 719162;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes out the leap days passed so far, so that the division by 365 finds the right year of
    // the era.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t yy = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yy + (m <= 2));
}

}  // namespace

int64_t Clock::NowTicks() {
    if (Source()) return Source()();
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t secs = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&secs, &local);
    // Taken from the same reading as the seconds, so the two cannot disagree around a change of
    // second.
    const auto sub = duration_cast<nanoseconds>(now.time_since_epoch()) % seconds(1);
    DateTime t{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
               local.tm_min,         local.tm_sec,     0};
    // The milliseconds in t stay 0 because the fraction is added here, in units of 100 ns.
    return ToTicks(t) + sub.count() / 100;
}

void Clock::SetSource(std::function<int64_t()> source) { Source() = std::move(source); }

void Clock::Pin(int64_t ticks) {
    SetSource([ticks] { return ticks; });
}

void Clock::FollowGameTime(int64_t startTicks) {
    SetSource([startTicks] {
        return startTicks + static_cast<int64_t>(std::llround(
                                Time::unscaledTime() * static_cast<double>(kTicksPerSecond)));
    });
}

int64_t Clock::SeededStart(uint32_t seed) {
    const int64_t base = ToTicks({2026, 1, 1, 12, 0, 0, 0});
    // The low 32 bits span about 429 seconds, so any seed starts within some seven minutes of noon
    // on that date.
    return (base & ~int64_t{0xFFFFFFFF}) | seed;
}

int64_t Clock::ToTicks(const DateTime& t) {
    const int64_t days = DaysFromCivil(t.year, static_cast<unsigned>(t.month),
                                       static_cast<unsigned>(t.day));
    const int64_t secs = days * 86400 + t.hour * 3600 + t.minute * 60 + t.second;
    return secs * kTicksPerSecond + static_cast<int64_t>(t.millisecond) * 10'000;
}

DateTime Clock::FromTicks(int64_t ticks) {
    DateTime t;
    int64_t secs = ticks / kTicksPerSecond;
    // Whatever is finer than a millisecond is dropped, so converting back can give up to 9999
    // ticks less.
    t.millisecond = static_cast<int>((ticks % kTicksPerSecond) / 10'000);
    const int64_t days = secs / 86400;
    int64_t rest = secs % 86400;
    CivilFromDays(days, t.year, t.month, t.day);
    t.hour = static_cast<int>(rest / 3600);
    rest %= 3600;
    t.minute = static_cast<int>(rest / 60);
    t.second = static_cast<int>(rest % 60);
    return t;
}

std::string Clock::Format(const DateTime& t, const std::string& pattern) {
    std::string out;
    char buf[16];
    size_t i = 0;
    // Matching is case-sensitive: MM is the month and mm the minute. At the pattern's end a
    // partial token does not match and is copied as text.
    auto starts = [&](const char* token) { return pattern.compare(i, std::char_traits<char>::length(token), token) == 0; };
    while (i < pattern.size()) {
        if (starts("yyyy")) {
            std::snprintf(buf, sizeof buf, "%04d", t.year), out += buf, i += 4;
        } else if (starts("MM")) {
            std::snprintf(buf, sizeof buf, "%02d", t.month), out += buf, i += 2;
        } else if (starts("dd")) {
            std::snprintf(buf, sizeof buf, "%02d", t.day), out += buf, i += 2;
        } else if (starts("HH")) {
            std::snprintf(buf, sizeof buf, "%02d", t.hour), out += buf, i += 2;
        } else if (starts("mm")) {
            std::snprintf(buf, sizeof buf, "%02d", t.minute), out += buf, i += 2;
        } else if (starts("ss")) {
            std::snprintf(buf, sizeof buf, "%02d", t.second), out += buf, i += 2;
        } else if (starts("fff")) {
            std::snprintf(buf, sizeof buf, "%03d", t.millisecond), out += buf, i += 3;
        } else {
            // A leftover letter lands here too: in January, MMM gives 01M.
            out += pattern[i++];
        }
    }
    return out;
}

}  // namespace engine
