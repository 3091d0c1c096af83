// What CI runs: the whole suite, the whole suite again under a Turkish
// locale and the whole suite under the sanitizers, each to the end, any
// failure failing the run. The Turkish run alone catches a number read or
// written through the desktop's locale (a comma as the decimal sign, a
// dotless i) where the source rules cannot see it, for instance through a
// library; dropped from .ci/run, nothing else would notice it was gone.
// Nor would anything notice a run that no longer fails the script (errexit
// turned off again anywhere on a line, or a trap that ends the script with
// its own status) or that never happens (the script ended, or replaced by
// exec, before it): CI would pass on whatever ran before.
#include <gtest/gtest.h>

#include <cctype>
#include <cstddef>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/TestPaths.h"

namespace {

using Words = std::vector<std::string>;

// The words of each command of a shell script's text: comments and blank
// lines left out, words split at blanks (the script quotes none of its
// words).
std::vector<Words> commandsOf(const std::string& script) {
    std::vector<Words> commands;
    std::istringstream in(script);
    for (std::string line; std::getline(in, line);) {
        if (const auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        Words command;
        for (std::string word; words >> word;) command.push_back(word);
        if (!command.empty()) commands.push_back(command);
    }
    return commands;
}

std::string textOf(const Words& command) {
    std::string text;
    for (const std::string& word : command) text += (text.empty() ? "" : " ") + word;
    return text;
}

// Whether a command runs scripts/test, and then with which `arguments`.
bool runsTestScript(const Words& command, Words& arguments) {
    std::size_t at = 0;
    if (at < command.size() && command[at] == "bash") ++at;
    if (at >= command.size() || (command[at] != "scripts/test" && command[at] != "./scripts/test")) return false;
    arguments.assign(command.begin() + static_cast<std::ptrdiff_t>(at) + 1, command.end());
    return true;
}

// The runs CI makes, each as it must stand: its result unchanged by
// anything after it on its line.
struct SuiteRun {
    const char* name;
    Words arguments;
};
const SuiteRun kRuns[] = {
    {"the plain suite", {}},
    {"the suite under the Turkish locale", {"--locale", "tr_TR.UTF-8"}},
    {"the sanitizer suite", {"--sanitize"}},
};

const SuiteRun* runOf(const Words& command) {
    Words arguments;
    if (!runsTestScript(command, arguments)) return nullptr;
    for (const SuiteRun& run : kRuns)
        if (run.arguments == arguments) return &run;
    return nullptr;
}

int timesRun(const std::vector<Words>& commands, const SuiteRun& run) {
    int found = 0;
    for (const Words& command : commands)
        if (runOf(command) == &run) ++found;
    return found;
}

// Whether errexit is on after the `set` command `set`, which found it
// `on`: "-e" in a cluster of flags or "-o errexit" turns it on, "+e" or
// "+o errexit" off ("-euo pipefail": the o of a cluster names the option
// in the word after it).
bool errexitAfter(const Words& set, bool on) {
    for (std::size_t i = 1; i < set.size(); ++i) {
        const std::string& word = set[i];
        if (word == "-" || word == "--" || word.size() < 2 || (word[0] != '-' && word[0] != '+')) break;
        const bool turnsOn = word[0] == '-';
        if (word.find('e', 1) != std::string::npos) on = turnsOn;
        if (word.find('o', 1) != std::string::npos && i + 1 < set.size() && set[++i] == "errexit") on = turnsOn;
    }
    return on;
}

// The simple commands of a line's words: split at the list operators and
// at a semicolon, with the keywords that open a body or a test left out, so
// that `true; set +e` and `[ -n "$CI" ] && set +e` each hold a `set`.
std::vector<Words> simpleCommands(const Words& line) {
    std::vector<Words> commands;
    Words command;
    const auto flush = [&] {
        if (!command.empty()) commands.push_back(command);
        command.clear();
    };
    for (const std::string& word : line) {
        if (word == "&&" || word == "||" || word == "|" || word == ";" || word == "&") {
            flush();
            continue;
        }
        const bool endsWithSemicolon = word.size() > 1 && word.back() == ';';
        const std::string bare = endsWithSemicolon ? word.substr(0, word.size() - 1) : word;
        const bool keyword = bare == "then" || bare == "else" || bare == "do" || bare == "{" || bare == "(" ||
                             bare == "!" || bare == "if" || bare == "elif" || bare == "while" || bare == "until";
        if (!(command.empty() && keyword)) command.push_back(bare);
        if (endsWithSemicolon) flush();
    }
    flush();
    return commands;
}

// Whether a line ends the script: `exit` or `return` where a command
// stands, or `exec` with a command to run in the script's stead (an `exec`
// of redirections alone goes on).
bool endsTheScript(const Words& line) {
    for (const Words& command : simpleCommands(line)) {
        if (command[0] == "exit" || command[0] == "return") return true;
        if (command[0] == "exec" && command.size() > 1) {
            const std::string& next = command[1];
            const std::size_t digits = next.find_first_not_of("0123456789");
            if (digits == std::string::npos || (next[digits] != '<' && next[digits] != '>')) return true;
        }
    }
    return false;
}

// Whether errexit is on after a line, which found it `on`: each `set`
// among its commands in turn.
bool errexitAfterLine(const Words& line, bool on) {
    for (const Words& command : simpleCommands(line))
        if (command[0] == "set") on = errexitAfter(command, on);
    return on;
}

// Whether a line sets a trap that ends the script itself when a command
// fails or the script ends (on ERR or EXIT, an action that exits or
// returns): the script's status is then the trap's, whatever failed.
bool trapsTheFailure(const Words& line) {
    for (const Words& command : simpleCommands(line)) {
        if (command[0] != "trap") continue;
        std::size_t signals = command.size();
        bool onFailure = false;
        while (signals > 1) {
            const std::string& word = command[signals - 1];
            const bool isSignal = !word.empty() && word.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789") ==
                                                       std::string::npos;
            if (!isSignal) break;
            onFailure = onFailure || word == "ERR" || word == "EXIT" || word == "0" || word == "SIGEXIT";
            --signals;
        }
        std::string action;
        for (std::size_t i = 1; i < signals; ++i) action += " " + command[i];
        for (const char* ends : {"exit", "return"})
            for (std::size_t at = action.find(ends); at != std::string::npos; at = action.find(ends, at + 1)) {
                const char before = at == 0 ? ' ' : action[at - 1];
                const std::size_t end = at + std::string(ends).size();
                const char after = end < action.size() ? action[end] : ' ';
                const auto bounds = [](char c) { return !(std::isalnum(static_cast<unsigned char>(c)) || c == '_'); };
                if (onFailure && bounds(before) && bounds(after)) return true;
            }
    }
    return false;
}

// What is wrong with `script` as CI's script, each fault in words: a run
// missing, changed or repeated; a run whose failure would not stop the
// script, or would stop it with a trap's status; a run that the script ends
// before. None for a script that runs
// each suite once, to the end, stopping at the first failure.
std::vector<std::string> ciFaults(const std::string& script) {
    const auto commands = commandsOf(script);
    std::vector<std::string> faults;
    for (const SuiteRun& run : kRuns) {
        std::string line = "scripts/test";
        for (const std::string& argument : run.arguments) line += " " + argument;
        if (const int times = timesRun(commands, run); times == 0)
            faults.push_back(std::string(run.name) + " is not run: no line runs `" + line + "` as it stands");
        else if (times > 1)
            faults.push_back(std::string(run.name) + " runs " + std::to_string(times) + " times: `" + line +
                             "` should run once");
    }
    bool errexit = false;
    std::string turnedOff;  // the line that turned errexit off again
    std::string ended;      // the line that ended the script
    std::string trapped;    // the line that set a trap ending the script its own way
    for (const Words& command : commands) {
        const SuiteRun* run = runOf(command);
        if (!ended.empty()) {
            if (run)
                faults.push_back(std::string(run->name) + " never runs: `" + ended + "` ends the script before it");
            continue;
        }
        const bool before = errexit;
        errexit = errexitAfterLine(command, errexit);
        if (before && !errexit) turnedOff = textOf(command);
        if (trapsTheFailure(command)) trapped = textOf(command);
        if (endsTheScript(command)) ended = textOf(command);
        if (run && !errexit)
            faults.push_back(std::string(run->name) + " does not stop the script when it fails: " +
                             (turnedOff.empty() ? "no `set -e` comes before it"
                                                : "`" + turnedOff + "` turns errexit off before it"));
        if (run && !trapped.empty())
            faults.push_back(std::string(run->name) + " does not fail the script when it fails: `" + trapped +
                             "` ends the script with the trap's status");
    }
    return faults;
}

// `script` with its one line `line` replaced by `replacement` (lines of
// their own, none when empty).
std::string withLine(const std::string& script, const std::string& line, const std::string& replacement) {
    std::string out;
    int found = 0;
    std::istringstream in(script);
    for (std::string each; std::getline(in, each);) {
        if (each != line) {
            out += each + "\n";
            continue;
        }
        ++found;
        if (!replacement.empty()) out += replacement + "\n";
    }
    EXPECT_EQ(found, 1) << "the script should hold the line `" << line << "` once";
    return out;
}

}  // namespace

TEST(CiRules, CiRunsThePlainTheTurkishAndTheSanitizerSuites) {
    const std::string script = sourcePath(".ci/run");
    ASSERT_TRUE(std::filesystem::is_regular_file(script)) << script;
    const std::string text = fileContents(script);
    const auto commands = commandsOf(text);

    // A run that fails stops the script with its failure: without errexit
    // the script would end with the last run's status alone.
    bool stopsOnFailure = false;
    for (const auto& command : commands)
        if (command[0] == "set" && errexitAfter(command, false)) stopsOnFailure = true;
    EXPECT_TRUE(stopsOnFailure) << script << " does not stop at a failed run (set -e)";

    // Each run as it stands, its result unchanged by anything after it.
    for (const SuiteRun& run : kRuns) {
        SCOPED_TRACE(run.name);
        EXPECT_EQ(timesRun(commands, run), 1) << script << " should run scripts/test with these arguments once";
    }
    // And each to the end, in force until the last.
    EXPECT_EQ(ciFaults(text), std::vector<std::string>{}) << script;
    // The locale it names is one the build makes for the tests.
    EXPECT_TRUE(std::filesystem::is_directory(std::string(KORVANE_LOCALE_DIR) + "/tr_TR.UTF-8"));
}

// Each way of breaking the script that would let CI pass without a run,
// made on a copy of the script itself, is found, and named.
TEST(CiRules, EachBrokenCopyOfTheScriptIsFound) {
    const std::string script = fileContents(sourcePath(".ci/run"));
    const std::string setLine = "set -euo pipefail";
    const std::string plain = "bash scripts/test";
    const std::string turkish = "bash scripts/test --locale tr_TR.UTF-8";
    const std::string sanitizer = "bash scripts/test --sanitize";
    const std::string plainName = "the plain suite", turkishName = "the suite under the Turkish locale",
                      sanitizerName = "the sanitizer suite";
    const auto offBy = [&](const std::string& set) {
        std::vector<std::string> faults;
        for (const std::string& name : {plainName, turkishName, sanitizerName})
            faults.push_back(name + " does not stop the script when it fails: `" + set +
                             "` turns errexit off before it");
        return faults;
    };
    const auto trappedBy = [&](const std::string& trap) {
        std::vector<std::string> faults;
        for (const std::string& name : {plainName, turkishName, sanitizerName})
            faults.push_back(name + " does not fail the script when it fails: `" + trap +
                             "` ends the script with the trap's status");
        return faults;
    };
    const struct {
        const char* name;
        std::string line;
        std::string replacement;
        std::vector<std::string> faults;
    } cases[] = {
        {"set +e after the set line", setLine, setLine + "\nset +e", offBy("set +e")},
        {"set +o errexit after the set line", setLine, setLine + "\nset +o errexit", offBy("set +o errexit")},
        {"errexit off in a cluster of flags", setLine, setLine + "\nset +eu", offBy("set +eu")},
        {"set +e just before the sanitizer run", sanitizer, "set +e\n" + sanitizer,
         {sanitizerName + " does not stop the script when it fails: `set +e` turns errexit off before it"}},
        {"exit 0 before the Turkish run", turkish, "exit 0\n" + turkish,
         {turkishName + " never runs: `exit 0` ends the script before it",
          sanitizerName + " never runs: `exit 0` ends the script before it"}},
        {"exit before the Turkish run", turkish, "exit\n" + turkish,
         {turkishName + " never runs: `exit` ends the script before it",
          sanitizerName + " never runs: `exit` ends the script before it"}},
        {"a conditional exit before the Turkish run", turkish, "[ -n \"${CI:-}\" ] && exit 0\n" + turkish,
         {turkishName + " never runs: `[ -n \"${CI:-}\" ] && exit 0` ends the script before it",
          sanitizerName + " never runs: `[ -n \"${CI:-}\" ] && exit 0` ends the script before it"}},
        {"return before the sanitizer run", sanitizer, "return\n" + sanitizer,
         {sanitizerName + " never runs: `return` ends the script before it"}},
        {"return 0 before the sanitizer run", sanitizer, "return 0\n" + sanitizer,
         {sanitizerName + " never runs: `return 0` ends the script before it"}},
        {"the Turkish run removed", turkish, "",
         {turkishName + " is not run: no line runs `scripts/test --locale tr_TR.UTF-8` as it stands"}},
        {"the plain run commented", plain, "# " + plain,
         {plainName + " is not run: no line runs `scripts/test` as it stands"}},
        {"the sanitizer run given || true", sanitizer, sanitizer + " || true",
         {sanitizerName + " is not run: no line runs `scripts/test --sanitize` as it stands"}},
        {"the Turkish run switched to de_DE", turkish, "bash scripts/test --locale de_DE.UTF-8",
         {turkishName + " is not run: no line runs `scripts/test --locale tr_TR.UTF-8` as it stands"}},
        {"set -e dropped", setLine, "set -uo pipefail",
         {plainName + " does not stop the script when it fails: no `set -e` comes before it",
          turkishName + " does not stop the script when it fails: no `set -e` comes before it",
          sanitizerName + " does not stop the script when it fails: no `set -e` comes before it"}},
        {"the sanitizer run made plain", sanitizer, plain,
         {plainName + " runs 2 times: `scripts/test` should run once",
          sanitizerName + " is not run: no line runs `scripts/test --sanitize` as it stands"}},
        {"set +e after another command on a line", setLine, setLine + "\ntrue; set +e", offBy("true; set +e")},
        {"set +e when a variable is set", setLine, setLine + "\n[ -n \"$CI\" ] && set +e",
         offBy("[ -n \"$CI\" ] && set +e")},
        {"set +o errexit after a semicolon alone", setLine, setLine + "\ntrue ; set +o errexit",
         offBy("true ; set +o errexit")},
        {"set +e in the body of an if", setLine, setLine + "\nif true; then set +e; fi",
         offBy("if true; then set +e; fi")},
        {"a trap that exits 0 on a failure", setLine, setLine + "\ntrap 'exit 0' ERR",
         trappedBy("trap 'exit 0' ERR")},
        {"a trap that exits on the script's end", setLine, setLine + "\ntrap \"exit 0\" EXIT",
         trappedBy("trap \"exit 0\" EXIT")},
        {"a trap that returns on a failure, among other signals", plain, "trap 'return' INT ERR\n" + plain,
         trappedBy("trap 'return' INT ERR")},
        {"exec before the plain run", plain, "exec true\n" + plain,
         {plainName + " never runs: `exec true` ends the script before it",
          turkishName + " never runs: `exec true` ends the script before it",
          sanitizerName + " never runs: `exec true` ends the script before it"}},
        {"exec of a run before the sanitizer run", turkish, "exec " + turkish,
         {turkishName + " is not run: no line runs `scripts/test --locale tr_TR.UTF-8` as it stands",
          sanitizerName + " never runs: `exec bash scripts/test --locale tr_TR.UTF-8` ends the script before it"}},
        {"exit after another command on a line", turkish, "true && exit 0\n" + turkish,
         {turkishName + " never runs: `true && exit 0` ends the script before it",
          sanitizerName + " never runs: `true && exit 0` ends the script before it"}},
        // Still as it should be: errexit turned on again, an exit after
        // the last run, an exec of redirections alone, and a trap that
        // cleans up without ending the script its own way.
        {"an exec of redirections", plain, "exec 2>&1\n" + plain, {}},
        {"a trap that removes a file", setLine, setLine + "\ntrap 'rm -f /tmp/x' EXIT", {}},
        {"a trap that exits on an interrupt", setLine, setLine + "\ntrap 'exit 1' INT", {}},
        {"set -e on a line after another command", setLine, "set -uo pipefail\ntrue; set -e", {}},
        {"errexit off and on again", setLine, setLine + "\nset +e\nset -o errexit", {}},
        {"an exit after the last run", sanitizer, sanitizer + "\nexit 0", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ciFaults(withLine(script, c.line, c.replacement)), c.faults);
    }
}
