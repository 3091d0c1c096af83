#include "tests/support/GlobalLocale.h"

#include <clocale>
#include <cstdlib>
#include <stdexcept>

#include <gtest/gtest.h>

namespace {

// LOCPATH is read by each setlocale: the build's folder is named for the
// one call that loads a locale of the build, and the environment's own
// setting is put back at once, so that the locale in force before (from
// the system's archive, say) can be found again when it is restored.
bool setFromTheBuild(const char* name) {
    const char* before = std::getenv("LOCPATH");
    const std::string saved = before != nullptr ? before : "";
    ::setenv("LOCPATH", KORVANE_LOCALE_DIR, 1);
    bool done = std::setlocale(LC_ALL, name) != nullptr;
    if (done) {
        try {
            std::locale::global(std::locale(name));
        } catch (const std::runtime_error&) {
            done = false;
        }
    }
    if (before != nullptr) ::setenv("LOCPATH", saved.c_str(), 1);
    else ::unsetenv("LOCPATH");
    return done;
}

}  // namespace

GlobalLocale::GlobalLocale(const char* name) : savedC_(std::setlocale(LC_ALL, nullptr)), savedCpp_(std::locale()) {
    if (!setFromTheBuild(name))
        ADD_FAILURE() << "The locale " << name << " cannot be set: the build makes it in " KORVANE_LOCALE_DIR
                      << " (with localedef, from Debian's locales package).";
}

GlobalLocale::~GlobalLocale() {
    // The C++ global first: setting it sets the C library's too.
    std::locale::global(savedCpp_);
    std::setlocale(LC_ALL, savedC_.c_str());
}
