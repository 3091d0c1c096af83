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

bool isCommentLine(const std::string& line) {
    const std::size_t first = line.find_first_not_of(" \t");
    return first != std::string::npos && line.compare(first, 2, "//") == 0;
}

// The identifiers of `line` outside a comment that is the whole line.
std::vector<std::string> identifiers(const std::string& line) {
    std::vector<std::string> words;
    if (isCommentLine(line)) return words;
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

// The identifier that ends just before `end` of `line`, blanks before `end`
// skipped; `end` is moved to its start.
std::string identifierBefore(const std::string& line, std::size_t& end) {
    while (end > 0 && (line[end - 1] == ' ' || line[end - 1] == '\t')) --end;
    std::size_t start = end;
    while (start > 0 && (std::isalnum(static_cast<unsigned char>(line[start - 1])) || line[start - 1] == '_')) --start;
    std::string word = line.substr(start, end - start);
    end = start;
    return word;
}

// Whether `line` makes a locale object of the desktop's locale, the one the
// empty name "" stands for: std::locale(""), std::locale{""}, std::locale
// name(""), or newlocale(mask, "", base). An explicit "C" locale object is
// what the program makes where a C library call needs one.
bool makesTheDesktopLocale(const std::string& line) {
    for (std::size_t at = line.find("\"\""); at != std::string::npos; at = line.find("\"\"", at + 2)) {
        std::size_t end = at;
        while (end > 0 && (line[end - 1] == ' ' || line[end - 1] == '\t')) --end;
        if (end == 0) continue;
        const char opening = line[--end];
        if (opening == ',') {
            // A later argument: the second one of newlocale.
            const std::size_t paren = line.rfind('(', end);
            if (paren == std::string::npos || line.find(',', paren) != end) continue;
            std::size_t name = paren;
            if (identifierBefore(line, name) == "newlocale") return true;
            continue;
        }
        if (opening != '(' && opening != '{') continue;
        std::string word = identifierBefore(line, end);
        if (word != "locale" && !word.empty()) word = identifierBefore(line, end);  // a named object
        if (word == "locale") return true;
    }
    return false;
}

// The calls of `line` that follow the C library's locale, by name.
std::vector<std::string> localeFollowingCalls(const std::string& line) {
    // Each reads or writes a number with the locale's decimal sign, folds
    // or tests a letter by the locale's rules, or words a system error in
    // the locale's language; the program has its own for each (Format.h,
    // Ascii.h, systemErrorText).
    static const std::set<std::string> followTheLocale = {
        "strtod", "strtof",  "strtold", "atof",    "stod",    "stof",    "stold",    "sscanf",  "sprintf",
        "snprintf", "vsnprintf", "tolower", "toupper", "isdigit", "isspace", "isalnum", "isalpha", "isupper",
        "islower",  "isxdigit", "ispunct", "isprint", "strerror", "setlocale", "localeconv", "QLocale",
        // The same in their other spellings: letter case compared by the
        // locale, a system error worded in its language, a number written
        // with its decimal sign, wide characters read, folded or tested by it.
        "strcasecmp", "strncasecmp", "strerror_r", "strfromd", "strfromf", "strfroml", "wcstod", "wcstof",
        "wcstold", "towlower", "towupper", "iswspace", "iswdigit", "iswalpha", "iswalnum", "iswupper", "iswlower"};
    std::vector<std::string> found;
    for (const std::string& word : identifiers(line))
        if (followTheLocale.count(word) != 0) found.push_back(word);
    if (!isCommentLine(line) && makesTheDesktopLocale(line)) found.push_back("locale(\"\")");
    return found;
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
    const auto files = programSources();
    for (const fs::path& file : files) {
        std::ifstream in(file);
        std::string line;
        for (int number = 1; std::getline(in, line); ++number)
            for (const std::string& word : localeFollowingCalls(line))
                ADD_FAILURE() << file.string() << ":" << number << " calls " << word
                              << ", which follows the locale: " << line;
    }
    EXPECT_GT(files.size(), 150u);
}

// The rule above finds each call that follows the locale however it is
// written, and spares what the program does in its stead: the "C" locale
// object made for strerror_l, the ASCII helpers.
TEST(SourceRules, TheLocaleRuleFindsEachCallThatFollowsTheLocale) {
    const struct {
        const char* line;
        std::vector<std::string> found;
    } cases[] = {
        {"    if (strcasecmp(a, b) == 0) return true;", {"strcasecmp"}},
        {"    return ::strncasecmp(a.c_str(), b.c_str(), n) == 0;", {"strncasecmp"}},
        {"    const char* text = strerror_r(err, buffer, sizeof buffer);", {"strerror_r"}},
        {"    strfromd(buf, sizeof buf, \"%g\", value);", {"strfromd"}},
        {"    const double v = std::wcstod(text.c_str(), nullptr);", {"wcstod"}},
        {"    for (wchar_t& c : name) c = towlower(c);", {"towlower"}},
        {"    c = std::towupper(c);", {"towupper"}},
        {"    while (iswspace(*p)) ++p;", {"iswspace"}},
        {"    std::locale::global(std::locale(\"\"));", {"locale(\"\")"}},
        {"    const std::locale desktop(\"\");", {"locale(\"\")"}},
        {"    stream.imbue(std::locale{ \"\" });", {"locale(\"\")"}},
        {"    locale_t here = newlocale(LC_ALL_MASK, \"\", nullptr);", {"locale(\"\")"}},
        {"    const double v = strtod(text, nullptr);", {"strtod"}},
        // What the program does in their stead.
        {"    static const locale_t c = ::newlocale(LC_ALL_MASK, \"C\", static_cast<locale_t>(nullptr));", {}},
        {"    return ::strerror_l(err, c);", {}},
        {"    stream.imbue(std::locale::classic());", {}},
        {"    const std::locale c(\"C\");", {}},
        {"    if (ascii::toLower(a) == ascii::toLower(b)) return true;", {}},
        {"    const std::string empty = \"\";", {}},
        {"    f(\"\", \"\");", {}},
        {"// std::locale(\"\") would follow the desktop.", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(localeFollowingCalls(c.line), c.found);
    }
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
