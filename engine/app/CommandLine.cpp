/*
 * Validates command-line numbers as text, returning an empty string for a good value and a message
 * otherwise.
 */
#include "engine/app/CommandLine.h"

#include <fmt/format.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "engine/app/FrameLoop.h"
#include "engine/app/HeadlessRunner.h"

namespace engine {

std::string CheckSecondsText(const std::string& text) {
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    // The end test refuses trailing text such as "12s"; isfinite refuses "nan" and "inf", which
    // strtod accepts.
    if (text.empty() || end != text.c_str() + text.size() || !std::isfinite(v) || v < 0 ||
        v > HeadlessRunner::kMaxSeconds)
        return fmt::format("must be a number of seconds from 0 to {:.0f}",
                           HeadlessRunner::kMaxSeconds);
    return {};
}

std::string CheckSeedText(const std::string& text) {
    const char* range = "must be a whole number from 1 to 4294967295";
    if (text.empty()) return std::string("is empty; it ") + range;
    // Digits only, because strtoull would take "-1" and wrap it to a huge value.
    if (text.find_first_not_of("0123456789") != std::string::npos) return range;
    errno = 0;
    const unsigned long long v = std::strtoull(text.c_str(), nullptr, 10);
    // ERANGE catches numbers beyond 64 bits, the comparison those beyond 32.
    if (errno == ERANGE || v > 4294967295ull) return range;
    if (v == 0)
        return std::string(range) +
               " (0 is the fixed point of the xorshift generator: every draw would be 0)";
    return {};
}

}  // namespace engine
