#pragma once
// The global locale of the C and C++ libraries set to another for the life
// of the object, as the toolkit does from the environment when the
// application object is made, and as a dialog or a library of the platform
// may do again at any time. The program must read, compute, show and write
// the same under any of them.
//
// The locales are made by the build (tests/CMakeLists.txt) into a folder of
// its own; one that cannot be set fails the test that asked for it.

#include <locale>
#include <string>

// A comma as the decimal sign.
inline constexpr const char* kCommaLocale = "de_DE.UTF-8";
// A comma as the decimal sign, and letter case with the dotted and
// dotless i: tolower('I') is not 'i' there.
inline constexpr const char* kTurkishLocale = "tr_TR.UTF-8";

class GlobalLocale {
public:
    explicit GlobalLocale(const char* name);
    ~GlobalLocale();
    GlobalLocale(const GlobalLocale&) = delete;
    GlobalLocale& operator=(const GlobalLocale&) = delete;

private:
    std::string savedC_;
    std::locale savedCpp_;
};
