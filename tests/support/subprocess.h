#pragma once
// Runs a program to its end and keeps what it printed, for tests of the executable.
#include <string>
#include <vector>

namespace testing_support {

struct ProgramResult {
    int exitCode = -1;  // -1 when it did not exit normally
    std::string out;
    std::string err;
};

ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& arguments);

}  // namespace testing_support
