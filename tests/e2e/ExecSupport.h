#pragma once
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

// What one of the built executables did: its exit code and its output.
struct Outcome {
    int code = -1;
    std::string output;  // stdout and stderr together
};

// Runs one of the built executables with the arguments, without a display or sound device.
inline Outcome Exec(const std::string& program, const std::string& args) {
    const std::string command = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " +
                                std::string(LF_BINARY_DIR) + "/" + program + " " + args + " 2>&1";
    Outcome r;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return r;
    std::array<char, 4096> buffer{};
    size_t n = 0;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        r.output.append(buffer.data(), n);
    const int status = ::pclose(pipe);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}
