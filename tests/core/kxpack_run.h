// Runs the kxpack program as the build and authors do, with its output and
// errors caught in files of a test folder.
#pragma once

#include "core/bank_test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace kxtest {

struct ProgramRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// The argument in single quotes for the shell, its own quotes escaped.
inline std::string shellQuote(const std::string& arg) {
    std::string quoted = "'";
    for (const char ch : arg)
        quoted += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
    return quoted + "'";
}

class KxpackRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(program)) GTEST_FAIL() << "build the kxpack target first: " << program;
    }
    ProgramRun run(const std::vector<std::string>& args) {
        std::string command = shellQuote(program.string());
        for (const auto& arg : args)
            command += " " + shellQuote(arg);
        command +=
            " >" + shellQuote((dir / "stdout").string()) + " 2>" + shellQuote((dir / "stderr").string());
        ProgramRun result;
        const int status = std::system(command.c_str());
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        result.out = readBytes(dir / "stdout");
        result.err = readBytes(dir / "stderr");
        std::filesystem::remove(dir / "stdout");
        std::filesystem::remove(dir / "stderr");
        return result;
    }

    const std::filesystem::path program = std::filesystem::path(KX_BIN_DIR) / "kxpack";
    TempDir dir;
};

} // namespace kxtest
