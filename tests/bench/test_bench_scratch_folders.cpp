// The scratch folders of the benchmark figures: two benchmark processes run
// at once, each figure naming its folder as it always does, and each writes
// in a folder of its own, where the other never removes or replaces a file.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/ScratchFolder.h"
#include "tests/support/TestPaths.h"

namespace fs = std::filesystem;

namespace {

// A benchmark process of its own, forked, as far as its scratch folder:
// its figure asks for the folder "export" and writes its name in a file
// there, says the folder's path, and waits until it is told to go on (its
// pipe closed). It then ends with 0 when that file is still alone in the
// folder and still holds its name, 1 when not, 2 when the folder could not
// be made. It ends at once, without the program's end, which would remove
// the folder the test still looks into.
struct BenchProcess {
    pid_t pid = -1;
    int said = -1;  // where it says its folder's path
    int goOn = -1;  // closed to tell it to go on
};

BenchProcess startBenchProcess(const std::string& name, const std::vector<int>& notItsOwn) {
    int said[2], goOn[2];
    if (::pipe(said) != 0 || ::pipe(goOn) != 0) return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The ends of the other processes' pipes that this one holds as a
        // copy would keep them waiting.
        for (int fd : notItsOwn) ::close(fd);
        ::close(said[0]);
        ::close(goOn[1]);
        int status = 2;
        try {
            const fs::path folder = scratchFolder("export");
            std::ofstream(folder / "owner") << name;
            const std::string path = folder.string() + "\n";
            const bool told = ::write(said[1], path.data(), path.size()) == static_cast<ssize_t>(path.size());
            ::close(said[1]);
            char c;
            while (::read(goOn[0], &c, 1) > 0) {
            }
            std::ifstream in(folder / "owner");
            const std::string owner((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            const auto files = std::distance(fs::directory_iterator(folder), fs::directory_iterator());
            status = told && owner == name && files == 1 ? 0 : 1;
        } catch (...) {
        }
        ::_exit(status);
    }
    ::close(said[1]);
    ::close(goOn[0]);
    return {pid, said[0], goOn[1]};
}

// The path the process says, once it has made its folder and its file.
std::string folderOf(const BenchProcess& p) {
    std::string path;
    char c;
    while (::read(p.said, &c, 1) == 1 && c != '\n') path += c;
    ::close(p.said);
    return path;
}

// How the process ended: its exit status, or -1.
int endOf(const BenchProcess& p) {
    if (p.pid <= 0) return -1;
    int status = 0;
    if (::waitpid(p.pid, &status, 0) != p.pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

TEST(BenchScratchFolders, TwoBenchmarkProcessesAtOnceNeverShareOne) {
    // The temporary folder both processes find, this test's own.
    const std::string temporary = scratchDir("bench-scratch-folders");
    const char* was = std::getenv("TMPDIR");
    const std::string before = was ? was : "";
    ::setenv("TMPDIR", temporary.c_str(), 1);
    const BenchProcess first = startBenchProcess("first", {});
    const std::string firstFolder = folderOf(first);
    // The second starts while the first still works in its folder.
    const BenchProcess second = startBenchProcess("second", {first.goOn});
    const std::string secondFolder = folderOf(second);
    if (was) ::setenv("TMPDIR", before.c_str(), 1);
    else ::unsetenv("TMPDIR");
    ::close(first.goOn);
    ::close(second.goOn);
    ASSERT_GT(first.pid, 0);
    ASSERT_GT(second.pid, 0);
    EXPECT_EQ(endOf(first), 0) << "the first process's file was removed or replaced";
    EXPECT_EQ(endOf(second), 0) << "the second process's file was removed or replaced";

    ASSERT_FALSE(firstFolder.empty());
    ASSERT_FALSE(secondFolder.empty());
    EXPECT_FALSE(sameFileOrFolder(firstFolder, secondFolder)) << "both write in " << firstFolder;
    // Each in a folder of its own, made in the temporary folder.
    const fs::path firstOwn = fs::path(firstFolder).parent_path(), secondOwn = fs::path(secondFolder).parent_path();
    EXPECT_FALSE(sameFileOrFolder(firstOwn.string(), secondOwn.string()));
    for (const fs::path& own : {firstOwn, secondOwn}) {
        SCOPED_TRACE(own.string());
        EXPECT_TRUE(sameFileOrFolder(own.parent_path().string(), temporary));
        EXPECT_EQ(own.filename().string().rfind("korvane-bench-", 0), 0u);
    }
}

}  // namespace
