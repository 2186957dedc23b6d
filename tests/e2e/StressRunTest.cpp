// The stress run as scripts call it: it keeps its crowd, prints its figures and refuses bad
// values with a short message.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/StressRun.h"
#include "e2e/ExecSupport.h"

namespace {

namespace fs = std::filesystem;

// The line of the output that starts with `start`, or "".
std::string Line(const std::string& output, const std::string& start) {
    // The search takes the first occurrence anywhere in the output, not only at a line start, so
    // `start` has to be text that does not turn up earlier inside another line.
    const size_t at = output.find(start);
    if (at == std::string::npos) return {};
    // When no newline follows, find gives npos and the count stays larger than what is left, so
    // substr runs to the end of the output.
    return output.substr(at, output.find('\n', at) - at);
}

// Whether `label` is in the line and a number follows it.
bool HasNumberAfter(const std::string& line, const std::string& label) {
    const size_t at = line.find(label);
    if (at == std::string::npos) return false;
    const char* begin = line.c_str() + at + label.size();
    char* end = nullptr;
    // strtod skips leading blanks and leaves `end` at `begin` when it converts nothing, so a
    // figure of 0 still counts as a number.
    std::strtod(begin, &end);
    return end != begin;
}

class StressRunTest : public ::testing::Test {
protected:
    // The process id keeps test processes running at the same time out of each other's data
    // folder. The folder is emptied first in case an earlier process with the same id left one
    // behind.
    StressRunTest()
        : data_((fs::temp_directory_path() / ("lanternfall-stress-" + std::to_string(::getpid())))
                    .string()) {
        fs::remove_all(data_);
        fs::create_directories(data_);
    }
    ~StressRunTest() override { fs::remove_all(data_); }
    Outcome Run(const std::string& args) const {
        return Exec("lanternfall", args + " --data-dir " + data_);
    }

    std::string data_;
};

// Both densities keep the whole crowd to the end and report every figure.
TEST_F(StressRunTest, KeepsItsCrowdAndPrintsItsFigures) {
    for (const std::string& extra : {std::string(), std::string(" --stress-spread")}) {
        // Half a second has to come out as the 30 measured frames checked below, which is 60
        // frames per second.
        const Outcome r = Run("--headless --stress 40,30,10 --seconds 0.5" + extra);
        ASSERT_EQ(r.code, 0) << extra << "\n" << r.output;
        EXPECT_NE(
            r.output.find("stress: 40 enemies, 30 bullets, 10 coins " +
                          std::string(extra.empty() ? "in one room" : "over the whole floor")),
            std::string::npos)
            << r.output;
        EXPECT_NE(r.output.find("stress: 30 frames measured after 900 warm-up frames"),
                  std::string::npos)
            << r.output;
        const std::string times = Line(r.output, "frame time (wall clock): ");
        EXPECT_TRUE(HasNumberAfter(times, "median ") && HasNumberAfter(times, " ms, p99 ") &&
                    HasNumberAfter(times, " ms, max "))
            << r.output;
        const std::string allocs = Line(r.output, "allocations per frame: ");
        EXPECT_TRUE((HasNumberAfter(allocs, "mean ") && HasNumberAfter(allocs, ", max ")) ||
                    allocs.find("not counted") != std::string::npos)
            << r.output;
        // Dead enemies and used-up bullets and coins were replaced; the player lived.
        EXPECT_NE(r.output.find("at the end 40 enemies, "), std::string::npos) << r.output;
        // The number of live bullets stands between these two texts and is left unchecked, so it
        // may differ from 30.
        EXPECT_NE(r.output.find(", 10 coins live"), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find("[error]"), std::string::npos) << r.output;
    }
}

TEST_F(StressRunTest, BadValuesGetAShortMessage) {
    struct Case {
        std::string args, message;
    };
    // The equals sign ties -1 to its option, since a separate word with a leading dash could be
    // taken for another option. 100001 is one above the largest count accepted.
    const std::vector<Case> cases = {
        {"--stress 5000,5000", "wants ENEMIES,BULLETS,COINS"},
        {"--stress 5000,5000,2000,1", "wants ENEMIES,BULLETS,COINS"},
        {"--stress=-1,0,0", "wants ENEMIES,BULLETS,COINS"},
        {"--stress 1,,1", "wants ENEMIES,BULLETS,COINS"},
        {"--stress 100001,0,0", "from 0 to 100000"},
        {"--stress a,b,c", "wants ENEMIES,BULLETS,COINS"},
        {"--stress 10,10,10 --seconds 0", "--seconds must be above 0"},
        {"--stress 10,10,10 --autoplay", "cannot be combined"},
        {"--stress-spread --headless", "--stress-spread goes with --stress"},
    };
    for (const Case& c : cases) {
        const Outcome r = Run(c.args);
        // Code 2 differs from the -1 that Exec gives when no pipe opens or the process does not
        // exit normally.
        EXPECT_EQ(r.code, 2) << c.args << "\n" << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << c.args << "\n" << r.output;
        EXPECT_LT(r.output.size(), 400u) << c.args << "\n" << r.output;
    }
}

// The text a crowd is read from, value by value.
TEST(StressCrowdTest, ReadsThreeCounts) {
    const auto crowd = ParseStress("5000,0,2000");
    ASSERT_TRUE(crowd);
    EXPECT_EQ(crowd->enemies, 5000);
    EXPECT_EQ(crowd->bullets, 0);
    EXPECT_EQ(crowd->coins, 2000);
    EXPECT_TRUE(ParseStress("100000,100000,100000"));
    EXPECT_TRUE(ParseStress("0000001,2,3"));
    // A missing or extra field, a blank, a plus sign, an exponent and a number beyond 32 bits are
    // each refused, while the leading zeros above are accepted.
    for (const char* bad :
         {"", ",,", "1,2", "1,2,3,", " 1,2,3", "1,2,3 ", "+1,2,3", "1e3,2,3", "1,2,99999999999"})
        EXPECT_FALSE(ParseStress(bad)) << bad;
}

}  // namespace
