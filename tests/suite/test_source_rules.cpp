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
#include <sstream>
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

struct Code {
    std::string text;
    std::string words;
};
Code codeOf(const std::string& line);

// The identifiers of the code of `line`: outside a comment that is the
// whole line or ends it, and outside its string and character literals (a
// message that names a call, "snprintf", calls nothing).
std::vector<std::string> identifiers(const std::string& line) {
    std::vector<std::string> words;
    if (isCommentLine(line)) return words;
    std::string word;
    for (char c : codeOf(line).words + ' ') {
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '_') {
            word += c;
        } else {
            if (!word.empty()) words.push_back(word);
            word.clear();
        }
    }
    return words;
}

// The code of `line`: what stands before the comment that ends it (a "//"
// outside a string or character literal; a quote after a letter or digit
// is a digit separator), as written, and with what its literals hold
// blanked out, so that no word inside one is taken for code.
Code codeOf(const std::string& line) {
    Code code{line, line};
    char quote = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quote != 0) {
            if (c == quote) {
                quote = 0;
                continue;
            }
            code.words[i] = ' ';
            if (c == '\\' && i + 1 < line.size()) code.words[++i] = ' ';
        } else if (c == '"' || (c == '\'' && (i == 0 || !std::isalnum(static_cast<unsigned char>(line[i - 1]))))) {
            quote = c;
        } else if (c == '/' && i + 1 < line.size() && line[i + 1] == '/') {
            code.text.resize(i);
            code.words.resize(i);
            break;
        }
    }
    return code;
}

std::string trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The arguments inside the bracket that opens at `open` of `code`, each
// without its blanks: split at the commas outside inner brackets and
// literals, up to the matching bracket (or the line's end, where the call
// goes on).
std::vector<std::string> argumentsAt(const std::string& code, std::size_t open) {
    std::vector<std::string> arguments;
    std::string argument;
    int depth = 0;
    char quote = 0;
    for (std::size_t i = open + 1; i < code.size(); ++i) {
        const char c = code[i];
        if (quote != 0) {
            if (c == '\\' && i + 1 < code.size()) {
                argument += c;
                argument += code[++i];
                continue;
            }
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '(' || c == '{' || c == '[') {
            ++depth;
        } else if (c == ')' || c == '}' || c == ']') {
            if (depth-- == 0) break;
        } else if (c == ',' && depth == 0) {
            arguments.push_back(trimmed(argument));
            argument.clear();
            continue;
        }
        argument += c;
    }
    if (!arguments.empty() || !trimmed(argument).empty()) arguments.push_back(trimmed(argument));
    return arguments;
}

// Where `word` stands in `code` as a whole identifier, each start.
std::vector<std::size_t> identifierAt(const std::string& code, const std::string& word) {
    const auto isWordChar = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    std::vector<std::size_t> starts;
    for (std::size_t at = code.find(word); at != std::string::npos; at = code.find(word, at + 1)) {
        const std::size_t end = at + word.size();
        if ((at == 0 || !isWordChar(code[at - 1])) && (end == code.size() || !isWordChar(code[end])))
            starts.push_back(at);
    }
    return starts;
}

std::size_t skipBlanks(const std::string& code, std::size_t at) {
    while (at < code.size() && (code[at] == ' ' || code[at] == '\t')) ++at;
    return at;
}

// The names of the locale objects `line` makes from anything but the
// literal "C", each as "locale(<name>)": std::locale(name),
// std::locale{name}, std::locale object(name), newlocale(mask, name, base),
// and as "locale()" the default std::locale, a copy of the global locale.
// Any other name is the desktop's ("" stands for it), a name read from
// somewhere or one spelled out: each changes how numbers read and write.
// The one locale object the program makes is an explicit "C" locale where
// a C library call needs one; a std::locale, if ever needed, is
// std::locale::classic().
// After `using namespace std` (or `using std::locale`), `stdInScope`, a
// locale unqualified is std::locale too, unless it is a member (after "."
// or "->") or a name declared with a type before it.
std::vector<std::string> localesMadeFromANameOtherThanC(const std::string& line, bool stdInScope) {
    std::vector<std::string> found;
    const auto [code, words] = codeOf(line);
    const std::string firstWord = code.substr(skipBlanks(code, 0), 6);
    if (firstWord == "using ") return found;
    const auto madeFrom = [&found](const std::string& name) {
        if (name != "\"C\"") found.push_back("locale(" + name + ")");
    };
    const auto isWordChar = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    for (const std::size_t at : identifierAt(words, "locale")) {
        // std::locale, not a variable or header named locale.
        std::size_t before = at;
        while (before > 0 && (code[before - 1] == ' ' || code[before - 1] == '\t')) --before;
        const bool qualified = before >= 2 && code.compare(before - 2, 2, "::") == 0;
        if (!qualified) {
            if (!stdInScope) continue;
            if (before > 0 && (code[before - 1] == '.' || code[before - 1] == '>' || code[before - 1] == '#' ||
                               code[before - 1] == '<' || code[before - 1] == '"'))
                continue;
            if (before > 0 && isWordChar(code[before - 1])) {
                std::size_t start = before;
                while (start > 0 && isWordChar(code[start - 1])) --start;
                static const std::set<std::string> leadIn = {"return", "const", "static", "constexpr", "inline",
                                                             "thread_local", "new", "throw", "co_return", "else",
                                                             "case", "mutable", "volatile"};
                if (leadIn.count(code.substr(start, before - start)) == 0) continue;
            }
        }
        std::size_t after = skipBlanks(code, at + 6);
        if (after < code.size() && (std::isalpha(static_cast<unsigned char>(code[after])) || code[after] == '_')) {
            // An object declared: its name, then what it is made from.
            std::size_t end = after;
            while (end < code.size() && (std::isalnum(static_cast<unsigned char>(code[end])) || code[end] == '_'))
                ++end;
            if (code.compare(after, end - after, "const") == 0) continue;  // std::locale const&
            after = skipBlanks(code, end);
            if (after < code.size() && code[after] == ';') madeFrom("");
        }
        if (after < code.size() && (code[after] == '(' || code[after] == '{')) {
            const auto arguments = argumentsAt(code, after);
            madeFrom(arguments.empty() ? std::string() : arguments.front());
        }
    }
    for (const std::size_t at : identifierAt(words, "newlocale")) {
        const std::size_t open = skipBlanks(code, at + 9);
        if (open >= code.size() || code[open] != '(') continue;
        const auto arguments = argumentsAt(code, open);
        madeFrom(arguments.size() < 2 ? std::string() : arguments[1]);
    }
    return found;
}

// The calls of `line` that follow the C library's locale, by name; with
// `stdInScope` (after `using namespace std` in its file), a locale made
// unqualified as well.
std::vector<std::string> localeFollowingCalls(const std::string& line, bool stdInScope = false) {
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
        "wcstold", "towlower", "towupper", "iswspace", "iswdigit", "iswalpha", "iswalnum", "iswupper", "iswlower",
        // A floating-point value written through printf's "%f", with the
        // locale's decimal sign. A line cannot tell the argument's type, so
        // the program calls neither: whole numbers go through integerText
        // (Format.h), which takes no floating-point value, the others
        // through formatGeneral or formatMask.
        "to_string", "to_wstring",
        // The rest of the printf and scanf families: each writes or reads a
        // number with the locale's decimal sign, as sprintf does. Qt's
        // asprintf writes in the C locale, but a line cannot tell it from
        // the C library's, and the program writes its numbers through
        // Format.h alone.
        "printf", "fprintf", "dprintf", "vprintf", "vfprintf", "vsprintf", "vdprintf", "asprintf", "vasprintf",
        "scanf", "fscanf", "vscanf", "vfscanf", "vsscanf", "wprintf", "fwprintf", "swprintf", "vwprintf",
        "vfwprintf", "vswprintf", "wscanf", "fwscanf", "swscanf", "vwscanf", "vfwscanf", "vswscanf",
        "strfmon"};
    std::vector<std::string> found;
    for (const std::string& word : identifiers(line))
        if (followTheLocale.count(word) != 0) found.push_back(word);
    if (!isCommentLine(line))
        for (const std::string& made : localesMadeFromANameOtherThanC(line, stdInScope)) found.push_back(made);
    return found;
}

// Whether `line` brings std::locale into scope unqualified: `using
// namespace std;` (not one of its nested namespaces) or `using
// std::locale;`.
bool bringsStdIntoScope(const std::string& line) {
    if (isCommentLine(line)) return false;
    const std::string code = codeOf(line).words;
    for (const std::size_t at : identifierAt(code, "using")) {
        std::size_t next = skipBlanks(code, at + 5);
        if (code.compare(next, 9, "namespace") == 0) {
            next = skipBlanks(code, next + 9);
            if (code.compare(next, 3, "std") != 0) continue;
            next = skipBlanks(code, next + 3);
            if (next >= code.size() || code[next] != ':') return true;
        } else if (code.compare(next, 3, "std") == 0) {
            next = skipBlanks(code, next + 3);
            if (code.compare(next, 2, "::") != 0) continue;
            next = skipBlanks(code, next + 2);
            const std::size_t end = next + 6;
            if (code.compare(next, 6, "locale") == 0 &&
                (end >= code.size() || !(std::isalnum(static_cast<unsigned char>(code[end])) || code[end] == '_')))
                return true;
        }
    }
    return false;
}

// Each call of a source file's text that follows the locale, as "<line>:
// <call>", a `using namespace std` taken as in force from its line on.
std::vector<std::string> localeFollowingCallsOfFile(const std::string& text) {
    std::vector<std::string> found;
    std::istringstream in(text);
    bool stdInScope = false;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        stdInScope = stdInScope || bringsStdIntoScope(line);
        for (const std::string& word : localeFollowingCalls(line, stdInScope))
            found.push_back(std::to_string(number) + ": " + word);
    }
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
        std::stringstream text;
        text << in.rdbuf();
        std::vector<std::string> lines;
        std::istringstream split(text.str());
        for (std::string line; std::getline(split, line);) lines.push_back(line);
        for (const std::string& call : localeFollowingCallsOfFile(text.str())) {
            const std::size_t colon = call.find(':');
            const auto number = static_cast<std::size_t>(std::stoul(call.substr(0, colon)));
            ADD_FAILURE() << file.string() << ":" << number << " calls" << call.substr(colon + 1)
                          << ", which follows the locale: " << lines.at(number - 1);
        }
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
        // A locale made from any name but "C", or a copy of the global one.
        {"    const std::locale loc = std::locale(std::string());", {"locale(std::string())"}},
        {"    stream.imbue(std::locale(name));", {"locale(name)"}},
        {"    std::locale loc(name);", {"locale(name)"}},
        {"    stream.imbue(std::locale{name});", {"locale(name)"}},
        {"    stream.imbue(std::locale(\"de_DE.UTF-8\"));", {"locale(\"de_DE.UTF-8\")"}},
        {"    stream.imbue(std::locale(\"POSIX\"));", {"locale(\"POSIX\")"}},
        {"    stream.imbue(std::locale());", {"locale()"}},
        {"    std::locale loc;", {"locale()"}},
        {"    const std::locale here{};", {"locale()"}},
        {"    locale_t here = newlocale(LC_NUMERIC_MASK, name, static_cast<locale_t>(nullptr));", {"locale(name)"}},
        {"    locale_t here = ::newlocale(LC_ALL_MASK, std::getenv(\"LANG\"), nullptr);",
         {"locale(std::getenv(\"LANG\"))"}},
        {"    locale_t here = newlocale(LC_ALL_MASK, \"C.UTF-8\", nullptr);", {"locale(\"C.UTF-8\")"}},
        // A number written by printf's rules, whatever its type.
        {"    const std::string text = std::to_string(1.5);", {"to_string"}},
        {"    return \"Line \" + std::to_string(count);", {"to_string"}},
        {"    label = to_string(v);", {"to_string"}},
        {"    const std::wstring text = std::to_wstring(v);", {"to_wstring"}},
        // The printf and scanf families, qualified or not.
        {"    std::printf(\"%g\\n\", value);", {"printf"}},
        {"    fprintf(stderr, \"%f\", v);", {"fprintf"}},
        {"    ::fprintf(out, \"%s\", text);", {"fprintf"}},
        {"    if (scanf(\"%lf\", &v) != 1) return;", {"scanf"}},
        {"    std::fscanf(file, \"%lf\", &v);", {"fscanf"}},
        {"    const QString text = QString::asprintf(\"%.3f\", v);", {"asprintf"}},
        {"    vfprintf(stderr, format, arguments);", {"vfprintf"}},
        {"    x = 1; printf(\"%d\", n);  // a call after a statement", {"printf"}},
        // Named in a trailing comment or a literal, not called.
        {"    text = formatGeneral(v);  // printf would write a comma", {}},
        {"    const char* name = \"fprintf\";", {}},
        {"    log(\"scanf and snprintf follow the locale\");", {}},
        {"    // snprintf(buffer, size, \"%g\", v) would follow it.", {}},
        {"    printfLike(v); my_printf(v); scanfs = 2;", {}},
        // What the program does in their stead.
        {"    static const locale_t c = ::newlocale(LC_ALL_MASK, \"C\", static_cast<locale_t>(nullptr));", {}},
        {"    return ::strerror_l(err, c);", {}},
        {"    stream.imbue(std::locale::classic());", {}},
        {"    const std::locale c(\"C\");", {}},
        {"    if (ascii::toLower(a) == ascii::toLower(b)) return true;", {}},
        {"    const std::string empty = \"\";", {}},
        {"    f(\"\", \"\");", {}},
        {"// std::locale(\"\") would follow the desktop.", {}},
        {"    // std::to_string(1.5) writes \"1,500000\" on a German desktop.", {}},
        {"    return \"Line \" + integerText(count);", {}},
        {"    stream.imbue(std::locale(\"C\"));", {}},
        {"    stream.imbue(std::locale { \"C\" });", {}},
        {"    std::string decimal(double value, const std::locale& loc);", {}},
        {"    void imbueAll(std::locale const& loc, std::locale other);", {}},
        {"    static const locale_t c = newlocale(LC_ALL_MASK, \"C\", nullptr);  // not the desktop's", {}},
        {"    text = formatGeneral(v);  // std::locale() would follow it", {}},
        {"    const QString a = \"std::locale()\";", {}},
        {"#include <locale>", {}},
        {"using std::locale;", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(localeFollowingCalls(c.line), c.found);
    }
}

// A locale made without its namespace is found where `using namespace std`
// (or `using std::locale`) came before it in its file, and only there; a
// member or a name declared locale is not one.
TEST(SourceRules, AnUnqualifiedLocaleIsFoundAfterUsingNamespaceStd) {
    const struct {
        const char* name;
        std::string text;
        std::vector<std::string> found;
    } cases[] = {
        {"after using namespace std", "#include <locale>\nusing namespace std;\nvoid f() { locale::global(locale(\"\")); }\n",
         {"3: locale(\"\")"}},
        {"inside a function", "void f(ostream& s) {\n    using namespace std;\n    s.imbue(locale(\"de_DE\"));\n}\n",
         {"3: locale(\"de_DE\")"}},
        {"an object declared", "using namespace std;\nconst locale desktop(\"\");\nlocale copy;\n",
         {"2: locale(\"\")", "3: locale()"}},
        {"returned", "using std::locale;\nauto f(const char* name) {\n    return locale(name);\n}\n",
         {"3: locale(name)"}},
        {"braces", "using namespace std;\nauto l = locale{\"\"};\n", {"2: locale(\"\")"}},
        {"the C locale", "using namespace std;\nconst locale c(\"C\");\nlocale::global(locale(\"C\"));\n", {}},
        {"before the using line", "locale(\"\");\nusing namespace std;\n", {}},
        {"without a using line", "void f() { locale(\"\"); }\n", {}},
        {"a nested namespace only", "using namespace std::literals;\nvoid f() { locale(\"\"); }\n", {}},
        {"in a comment", "using namespace std;\n// locale(\"\") would follow the desktop\n", {}},
        {"a member or a name", "using namespace std;\nconst QString a = w.locale().name();\nauto b = p->locale();\n"
                               "QLocale locale(QLocale::C);\nvoid g(const std::locale& locale);\n",
         {"4: QLocale", "4: QLocale"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(localeFollowingCallsOfFile(c.text), c.found);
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
