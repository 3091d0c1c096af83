#include "bench/ScratchFolder.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <system_error>

#include "platform/Error.h"

namespace {

// This process's own folder in the temporary folder; empty until the first
// figure asks for a scratch folder, removed when the program ends.
std::filesystem::path& ownFolder() {
    static std::filesystem::path folder;
    return folder;
}

void removeOwnFolder() {
    std::filesystem::path& folder = ownFolder();
    if (folder.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    if (ec) std::fprintf(stderr, "cannot remove %s: %s\n", folder.c_str(), systemErrorText(ec.value()).c_str());
    folder.clear();
}

}  // namespace

std::filesystem::path scratchFolder(const std::string& name) {
    std::filesystem::path& own = ownFolder();
    if (own.empty()) {
        const std::string pattern = (std::filesystem::temp_directory_path() / "korvane-bench-XXXXXX").string();
        std::string made = pattern;
        if (::mkdtemp(made.data()) == nullptr)
            throw std::runtime_error("cannot make a folder like " + pattern + ": " + systemErrorText(errno));
        own = made;
        // Also where a figure's child process ends with std::exit.
        std::atexit(removeOwnFolder);
    }
    const std::filesystem::path folder = own / name;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}
