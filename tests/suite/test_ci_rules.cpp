// What CI runs: the whole suite, the whole suite again under a Turkish
// locale and the whole suite under the sanitizers, each to the end, any
// failure failing the run. The Turkish run alone catches a number read or
// written through the desktop's locale (a comma as the decimal sign, a
// dotless i) where the source rules cannot see it, for instance through a
// library; dropped from .ci/run, nothing else would notice it was gone.
#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/TestPaths.h"

namespace {

// The words of each command of a shell script: comments and blank lines
// left out, words split at blanks (the script quotes none of its words).
std::vector<std::vector<std::string>> commandsOf(const std::string& path) {
    std::vector<std::vector<std::string>> commands;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        if (const auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::vector<std::string> command;
        for (std::string word; words >> word;) command.push_back(word);
        if (!command.empty()) commands.push_back(command);
    }
    return commands;
}

// Whether a command runs scripts/test, and then with which `arguments`.
bool runsTestScript(const std::vector<std::string>& command, std::vector<std::string>& arguments) {
    std::size_t at = 0;
    if (at < command.size() && command[at] == "bash") ++at;
    if (at >= command.size() || (command[at] != "scripts/test" && command[at] != "./scripts/test")) return false;
    arguments.assign(command.begin() + static_cast<std::ptrdiff_t>(at) + 1, command.end());
    return true;
}

}  // namespace

TEST(CiRules, CiRunsThePlainTheTurkishAndTheSanitizerSuites) {
    const std::string script = sourcePath(".ci/run");
    ASSERT_TRUE(std::filesystem::is_regular_file(script)) << script;
    const auto commands = commandsOf(script);

    // A run that fails stops the script with its failure: without errexit
    // the script would end with the last run's status alone.
    bool stopsOnFailure = false;
    for (const auto& command : commands)
        if (command[0] == "set")
            for (std::size_t i = 1; i < command.size(); ++i)
                if (command[i].size() > 1 && command[i][0] == '-' && command[i][1] != '-' &&
                    command[i].find('e') != std::string::npos)
                    stopsOnFailure = true;
    EXPECT_TRUE(stopsOnFailure) << script << " does not stop at a failed run (set -e)";

    // Each run as it stands, its result unchanged by anything after it.
    const struct {
        const char* name;
        std::vector<std::string> arguments;
    } runs[] = {
        {"the plain suite", {}},
        {"the suite under the Turkish locale", {"--locale", "tr_TR.UTF-8"}},
        {"the sanitizer suite", {"--sanitize"}},
    };
    for (const auto& run : runs) {
        SCOPED_TRACE(run.name);
        int found = 0;
        for (const auto& command : commands) {
            std::vector<std::string> arguments;
            if (runsTestScript(command, arguments) && arguments == run.arguments) ++found;
        }
        EXPECT_EQ(found, 1) << script << " should run scripts/test with these arguments once";
    }
    // The locale it names is one the build makes for the tests.
    EXPECT_TRUE(std::filesystem::is_directory(std::string(KORVANE_LOCALE_DIR) + "/tr_TR.UTF-8"));
}
