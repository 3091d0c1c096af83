/*
 * Builds repository paths from the source folder, hands out fresh scratch folders under the build
 * folder (one reached through a symbolic link), reads whole files as bytes and places kept output
 * in a chosen folder. Paths are compared by the file or folder they name, and a mismatch reports
 * both as they resolve.
 */
#include "tests/support/TestPaths.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

std::string sourcePath(const std::string& relative) {
    return (fs::path(KORVANE_SOURCE_DIR) / relative).string();
}

std::string scratchDir(const std::string& testName) {
    // Process id and counter keep names distinct across programs and calls, e.g. "x-4711-0" then
    // "x-4711-1".
    static std::atomic<int> counter{0};
    const fs::path dir = fs::path(KORVANE_BINARY_DIR) / "test-scratch" /
                         (testName + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    // Clears anything left by an earlier process with the same id, so the folder starts empty.
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir.string();
}

std::string scratchDirThroughLink(const std::string& testName) {
    const fs::path dir = scratchDir(testName);
    const fs::path link = dir.string() + "-link";
    fs::remove(link);
    // The target is the bare folder name, so the link resolves beside itself.
    fs::create_directory_symlink(dir.filename(), link);
    return link.string();
}

std::string fileContents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::string testOutputPath(const std::string& fileName) {
    const char* env = std::getenv("KORVANE_TEST_OUTPUT");
    // An unset or empty variable falls back to test-output under the build folder.
    const fs::path dir = env && *env ? fs::path(env) : fs::path(KORVANE_BINARY_DIR) / "test-output";
    fs::create_directories(dir);
    return (dir / fileName).string();
}

::testing::AssertionResult sameFileOrFolder(const std::string& a, const std::string& b) {
    std::error_code ec;
    // A missing path sets ec and gives false, so even two missing paths differ; ec's message ends
    // the failure.
    if (fs::equivalent(a, b, ec)) return ::testing::AssertionSuccess();
    auto resolved = [](const std::string& path) {
        std::error_code why;
        const fs::path r = fs::weakly_canonical(path, why);
        return why ? "(" + why.message() + ")" : r.string();
    };
    return ::testing::AssertionFailure() << "\"" << a << "\" (" << resolved(a) << ") and \"" << b << "\" ("
                                         << resolved(b) << ") are not the same file or folder"
                                         << (ec ? ": " + ec.message() : std::string());
}
