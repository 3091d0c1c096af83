// Rules the program's own sources keep where no behaviour can show them
// broken: every signal a window reacts to reaches its handler through the
// guard (WindowParts::onSignal), so that an exception the handler lets
// through stops that handler alone, with its warning, and never the step
// that emitted the signal. A handler that cannot fail today can tomorrow.
// And no conversion, format or character test of the program follows the
// C library's global locale, which the toolkit sets from the environment
// and a dialog may set again at any time: a conversion that reads "1.5" as
// 1 on a German desktop is found here even where no test reaches it.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "tests/support/TestPaths.h"

namespace fs = std::filesystem;

namespace {

// Whether `line` calls connect itself, plain or qualified, with blanks or
// none before its parenthesis; onSignal and disconnect are not it. (Read
// by hand: the sanitizer build's compiler warns falsely inside std::regex.)
bool callsConnect(const std::string& line) {
    const std::string word = "connect";
    for (std::size_t at = line.find(word); at != std::string::npos; at = line.find(word, at + 1)) {
        const char before = at == 0 ? ' ' : line[at - 1];
        if (std::isalnum(static_cast<unsigned char>(before)) || before == '_') continue;
        std::size_t after = at + word.size();
        while (after < line.size() && std::isspace(static_cast<unsigned char>(line[after]))) ++after;
        if (after < line.size() && line[after] == '(') return true;
    }
    return false;
}

// The identifiers of `line` outside a comment that is the whole line.
std::vector<std::string> identifiers(const std::string& line) {
    std::vector<std::string> words;
    const std::size_t first = line.find_first_not_of(" \t");
    if (first != std::string::npos && line.compare(first, 2, "//") == 0) return words;
    std::string word;
    for (char c : line + ' ') {
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '_') {
            word += c;
        } else {
            if (!word.empty()) words.push_back(word);
            word.clear();
        }
    }
    return words;
}

// Every .cpp and .h file of the program's folders.
std::vector<fs::path> programSources() {
    std::vector<fs::path> files;
    for (const char* folder :
         {"platform", "geometry", "ui", "stats", "context", "map", "retrospective", "prospective", "app"})
        for (const auto& entry : fs::recursive_directory_iterator(sourcePath(folder))) {
            const std::string ext = entry.path().extension().string();
            if (entry.is_regular_file() && (ext == ".cpp" || ext == ".h")) files.push_back(entry.path());
        }
    return files;
}

}  // namespace

TEST(SourceRules, NoConversionOfTheProgramFollowsTheGlobalLocale) {
    // Each reads or writes a number with the locale's decimal sign, folds
    // or tests a letter by the locale's rules, or words a system error in
    // the locale's language; the program has its own for each (Format.h,
    // Ascii.h, systemErrorText).
    const std::set<std::string> followTheLocale = {
        "strtod", "strtof",  "strtold", "atof",    "stod",    "stof",    "stold",    "sscanf",  "sprintf",
        "snprintf", "vsnprintf", "tolower", "toupper", "isdigit", "isspace", "isalnum", "isalpha", "isupper",
        "islower",  "isxdigit", "ispunct", "isprint", "strerror", "setlocale", "localeconv", "QLocale"};
    const auto files = programSources();
    for (const fs::path& file : files) {
        std::ifstream in(file);
        std::string line;
        for (int number = 1; std::getline(in, line); ++number)
            for (const std::string& word : identifiers(line))
                EXPECT_EQ(followTheLocale.count(word), 0u)
                    << file.string() << ":" << number << " calls " << word << ", which follows the locale: " << line;
    }
    EXPECT_GT(files.size(), 150u);
}

TEST(SourceRules, EveryWindowConnectsItsHandlersThroughTheGuard) {
    int files = 0;
    for (const char* folder : {"app", "map", "prospective", "retrospective"}) {
        for (const auto& entry : fs::recursive_directory_iterator(sourcePath(folder))) {
            const std::string ext = entry.path().extension().string();
            if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
            // The program's start connects the event pump to the end of the
            // event loop before any window exists; no handler runs there.
            if (entry.path().filename() == "main.cpp") continue;
            ++files;
            std::ifstream in(entry.path());
            std::string line;
            for (int number = 1; std::getline(in, line); ++number)
                EXPECT_FALSE(callsConnect(line))
                    << entry.path().string() << ":" << number << " connects a handler without the guard: " << line;
        }
    }
    EXPECT_GT(files, 40);
}
