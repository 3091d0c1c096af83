// Text files: CR LF line ends, whole-file writes that fail cleanly, and
// reading lines with any line end.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <new>
#include <set>

#include "platform/Error.h"
#include "platform/TextFile.h"
#include "tests/support/AllocationLimit.h"
#include "tests/support/TestPaths.h"
#include "tests/support/Unprivileged.h"

namespace fs = std::filesystem;

namespace {
// Reads in binary mode so CR LF pairs come back byte for byte. A file that cannot be opened gives
// an empty string rather than an error, so a check of contents is no check that the file exists.
std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
// Binary mode with truncation writes exactly `text`, with no line-end translation, over any
// earlier content. It sets up files without going through the code under test.
void putContents(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}
// True only when the folder holds exactly one entry, of any kind, and that entry has the given
// name. For example, {adir} with "adir" gives n = 1 and found, so true; {adir, out.txt.tmp} gives
// n = 2, so false, and that catches any leftover file.
bool onlyFile(const std::string& dir, const std::string& name) {
    int n = 0;
    bool found = false;
    for (const auto& e : fs::directory_iterator(dir)) {
        ++n;
        found = found || e.path().filename() == name;
    }
    return n == 1 && found;
}
}  // namespace

// Print adds no line end and PrintLine adds CR LF, so "a", "b" and then PrintLine("") make the
// single line "ab". The non-ASCII letter reaches the file as the same UTF-8 bytes its literal
// holds.
TEST(TextFileWriterTest, LinesEndInCrLf) {
    const std::string path = scratchDir("crlf") + "/out.txt";
    TextFileWriter w(path);
    w.PrintLine("ID,X,Y");
    w.Print("a");
    w.Print("b");
    w.PrintLine("");
    w.PrintLine("Zürich,1.5,-2");
    w.Close();
    EXPECT_EQ(contents(path), "ID,X,Y\r\nab\r\nZ\xC3\xBCrich,1.5,-2\r\n");
}

TEST(TextFileWriterTest, NothingIsWrittenBeforeClose) {
    const std::string path = scratchDir("lazy") + "/out.txt";
    {
        // The writer is destroyed at the closing brace without Close, and that must leave no file,
        // so destruction does not save.
        TextFileWriter w(path);
        w.PrintLine("x");
    }
    EXPECT_FALSE(fs::exists(path));
}

// Each target cannot be written. Close must raise error 75 with the path in its description, and
// afterwards dir must still hold only adir, with keep.txt unchanged.
TEST(TextFileWriterTest, UnwritableTargetsRaiseAndLeaveNoHalfFile) {
    struct Case {
        const char* name;
        std::string path;
    };
    const std::string dir = scratchDir("unwritable");
    fs::create_directory(dir + "/adir");
    putContents(dir + "/adir/keep.txt", "kept");
    // The third case targets an existing folder: the save must neither replace nor empty it.
    const Case cases[] = {
        {"missing folder", dir + "/no/such/out.txt"},
        {"a folder that refuses files", "/proc/korvane-test.txt"},
        {"target is a folder", dir + "/adir"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TextFileWriter w(c.path);
        w.PrintLine("line");
        try {
            w.Close();
            // Reached only when Close returns normally, which the test counts as a failure.
            ADD_FAILURE() << "Close succeeded";
        } catch (const AppError& e) {
            EXPECT_EQ(e.number(), 75);
            EXPECT_NE(e.description().find(c.path), std::string::npos);
        }
    }
    // No case may leave a temporary or half-written file in dir.
    EXPECT_TRUE(onlyFile(dir, "adir"));
    EXPECT_EQ(contents(dir + "/adir/keep.txt"), "kept");
}

// The earlier text is 17 bytes and the new one is 5 ("new\r\n"). An exact match shows the old tail
// is gone, not merely overwritten at the front, and onlyFile shows nothing was left beside it.
TEST(TextFileWriterTest, ReplacesAnEarlierFileWhole) {
    const std::string dir = scratchDir("replace");
    putContents(dir + "/r.txt", "old old old old\r\n");
    writeTextFileLines(dir + "/r.txt", {"new"});
    EXPECT_EQ(contents(dir + "/r.txt"), "new\r\n");
    EXPECT_TRUE(onlyFile(dir, "r.txt"));
}

namespace {

// A sorted set of the names directly in the folder, compared before and after a save to show that
// no entry appeared or vanished. It does not look into subfolders.
std::set<std::string> entriesOf(const std::string& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
}

// stat follows symbolic links, so for a link this reports the file the link leads to. A failed
// stat is recorded as a test failure and a zeroed struct is returned.
struct stat statOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st;
}

// Saves `text` (one line) to `path`; the error number, 0 when it saved.
std::int32_t save(const std::string& path, const std::string& text, std::string* description = nullptr) {
    // Turns an AppError into its number so tables of cases can compare numbers. Any other
    // exception passes on to the test.
    try {
        writeTextFileLines(path, {text});
    } catch (const AppError& e) {
        if (description) *description = e.description();
        return e.number();
    }
    return 0;
}

// Sets and restores the file-size limit of the test program.
class FileSizeLimit {
public:
    // Keeps the old limit and ignores SIGXFSZ first, because that signal's default action ends the
    // process when a write passes the limit. Ignored, the signal no longer stops the process and
    // the write fails with an error instead. Only the soft limit is lowered; the hard limit stays
    // as it was.
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &old_);
        handler_ = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = old_;
        small.rlim_cur = bytes;
        EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    }
    // Puts back both the limit and the earlier handler, so later tests write without the limit.
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, handler_);
    }

private:
    // The full limit, soft and hard, as it was at construction.
    struct rlimit old_ {};
    // The SIGXFSZ disposition in place before construction, put back by the destructor.
    void (*handler_)(int) = nullptr;
};

}  // namespace

// For each mode, the save must give 75 with the path and "read-only" in its reason. The file must
// keep its text and mode, and the folder must gain no entry. Through the link, the reason names
// the link's path, while r.txt is what is checked.
TEST(TextFileWriterTest, AReadOnlyTargetIsRefusedAndKept) {
    // Read-only by its mode: refused whoever saves, the superuser too.
    struct Case {
        const char* name;
        mode_t mode;
        bool throughLink;
    } cases[] = {
        {"read-only for all", 0444, false},
        {"no permission at all", 0000, false},
        {"read-only, reached through a link", 0444, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dir = scratchDir("readonly-target");
        putContents(dir + "/r.txt", "earlier\r\n");
        ASSERT_EQ(::chmod((dir + "/r.txt").c_str(), c.mode), 0);
        // The relative target "r.txt" is resolved against the link's own folder, dir.
        if (c.throughLink) fs::create_symlink("r.txt", dir + "/link.txt");
        const std::string path = dir + (c.throughLink ? "/link.txt" : "/r.txt");
        const auto before = entriesOf(dir);
        std::string why;
        EXPECT_EQ(save(path, "new", &why), 75);
        EXPECT_NE(why.find(path), std::string::npos) << why;
        EXPECT_NE(why.find("read-only"), std::string::npos) << why;
        EXPECT_EQ(contents(dir + "/r.txt"), "earlier\r\n");
        // Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the
        // file-type bits, so 0444 compares with 0444.
        EXPECT_EQ(statOf(dir + "/r.txt").st_mode & 07777, c.mode);
        EXPECT_EQ(entriesOf(dir), before);
    }
}

// Saving through out.txt must write the file at the end of the chain, leave every link a link with
// its stored target unchanged, and add a name in real only when that file did not exist yet.
TEST(TextFileWriterTest, ALinkStaysALinkAndItsFileGetsTheText) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> links;  // name -> what it points at, made in order
        std::string written;                                      // the file that gets the text, under dir
    } cases[] = {
        {"absolute link", {{"out.txt", "@/real/data.txt"}}, "real/data.txt"},
        {"relative link", {{"out.txt", "real/data.txt"}}, "real/data.txt"},
        {"link to a link", {{"mid.txt", "real/data.txt"}, {"out.txt", "mid.txt"}}, "real/data.txt"},
        {"link relative to its own folder", {{"real/mid.txt", "data.txt"}, {"out.txt", "real/mid.txt"}}, "real/data.txt"},
        {"link to a file not there yet", {{"out.txt", "real/new.txt"}}, "real/new.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dir = scratchDir("link-target");
        fs::create_directory(dir + "/real");
        putContents(dir + "/real/data.txt", "earlier\r\n");
        // A leading '@' marks an absolute target: it is replaced by dir, so "@/real/data.txt"
        // becomes dir + "/real/data.txt". Links are made in the listed order, so a link's target
        // may be an earlier link.
        for (const auto& [name, to] : c.links)
            fs::create_symlink(to.front() == '@' ? dir + to.substr(1) : to, dir + "/" + name);
        const auto top = entriesOf(dir);
        // The expected entries of real add the written file's name. That name is new.txt for the
        // case whose file is not there yet; for the others it is data.txt, which the set already
        // holds.
        auto inner = entriesOf(dir + "/real");
        inner.insert(fs::path(c.written).filename().string());
        EXPECT_EQ(save(dir + "/out.txt", "new"), 0);
        EXPECT_EQ(contents(dir + "/" + c.written), "new\r\n");
        for (const auto& [name, to] : c.links) {
            EXPECT_TRUE(fs::is_symlink(dir + "/" + name)) << name;
            // read_symlink returns the stored target text, so a link rewritten to a resolved or
            // absolute path would fail here.
            EXPECT_EQ(fs::read_symlink(dir + "/" + name).string(), to.front() == '@' ? dir + to.substr(1) : to);
        }
        EXPECT_EQ(entriesOf(dir), top);
        EXPECT_EQ(entriesOf(dir + "/real"), inner);
    }
}

// The save runs three times in a row. Files named like possible temporaries must keep their text,
// and the folder's names must not change, so the save neither reuses nor removes them and leaves
// none of its own.
TEST(TextFileWriterTest, NoOtherFileIsTouched) {
    // Files whose names look like a temporary file of the save.
    const std::string dir = scratchDir("neighbours");
    const std::vector<std::string> others = {"r.txt.korvane-tmp", "r.txt.tmp", ".r.txt.tmp", "r.txt~", ".r.txt"};
    for (const auto& n : others) putContents(dir + "/" + n, "unrelated " + n);
    putContents(dir + "/r.txt", "earlier\r\n");
    const auto before = entriesOf(dir);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(save(dir + "/r.txt", "new " + std::to_string(i)), 0);
    // Only the last save's text, "new 2", remains.
    EXPECT_EQ(contents(dir + "/r.txt"), "new 2\r\n");
    EXPECT_EQ(entriesOf(dir), before);
    for (const auto& n : others) EXPECT_EQ(contents(dir + "/" + n), "unrelated " + n) << n;
}

// Each mode is set on an existing file and must survive the save. 0200 gives the owner no read
// permission, which is why 0644 is set again before the contents are read.
TEST(TextFileWriterTest, TheTargetKeepsItsModeAndOwner) {
    const std::string dir = scratchDir("mode-owner");
    for (const mode_t mode : {0600, 0640, 0604, 0660, 0755, 0200}) {
        SCOPED_TRACE(mode);
        putContents(dir + "/m.txt", "earlier\r\n");
        ASSERT_EQ(::chmod((dir + "/m.txt").c_str(), mode), 0);
        EXPECT_EQ(save(dir + "/m.txt", "new"), 0);
        EXPECT_EQ(statOf(dir + "/m.txt").st_mode & 07777, mode);
        // Without read permission, contents would quietly return an empty string for a process
        // that is not the superuser.
        ASSERT_EQ(::chmod((dir + "/m.txt").c_str(), 0644), 0);
        EXPECT_EQ(contents(dir + "/m.txt"), "new\r\n");
    }
    // A new file gets the usual mode of new files.
    const mode_t mask = ::umask(022);
    ::umask(mask);
    // The mask was read just above by setting a value and putting the old one back, since umask
    // reads only by replacing. With a mask of 022, the expected mode is 0666 & ~022 = 0644.
    EXPECT_EQ(save(dir + "/fresh.txt", "new"), 0);
    EXPECT_EQ(statOf(dir + "/fresh.txt").st_mode & 07777, 0666 & ~mask);

    // Only the superuser can give a file to another user; as anyone else
    // the owner part cannot be set up and is left out.
    if (::geteuid() == 0) {
        putContents(dir + "/o.txt", "earlier\r\n");
        // The file is given a fixed other uid and gid, and the save must keep both, along with the
        // new text.
        ASSERT_EQ(::chown((dir + "/o.txt").c_str(), 65534, 65534), 0);
        EXPECT_EQ(save(dir + "/o.txt", "new"), 0);
        const struct stat st = statOf(dir + "/o.txt");
        EXPECT_EQ(st.st_uid, 65534u);
        EXPECT_EQ(st.st_gid, 65534u);
        EXPECT_EQ(contents(dir + "/o.txt"), "new\r\n");
    } else {
        std::cout << "[ NOTE ] owner part left out: the suite does not run as the superuser\n";
    }
}

// Both names must read the new text. The inode must stay the same and the link count must stay 2.
// The first text is shorter than the earlier one, to show the old tail is cut off; the second is
// 5000 bytes, longer than it.
TEST(TextFileWriterTest, AFileWithASecondNameIsWrittenInPlaceSoBothNamesReadTheNewText) {
    struct Case {
        const char* name;
        std::string second;  // the other name of the file, under dir
        bool throughLink;    // saved through a symbolic link to the file
    } cases[] = {
        {"second name beside it", "other.txt", false},
        {"second name in another folder", "elsewhere/other.txt", false},
        {"saved through a symbolic link", "elsewhere/other.txt", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dir = scratchDir("hard-link");
        fs::create_directory(dir + "/elsewhere");
        putContents(dir + "/r.txt", "an earlier text longer than the new\r\n");
        fs::create_hard_link(dir + "/r.txt", dir + "/" + c.second);
        if (c.throughLink) fs::create_symlink("r.txt", dir + "/link.txt");
        // A save that put a new file under r.txt would give it another inode and leave the second
        // name on the old text.
        const ino_t inode = statOf(dir + "/r.txt").st_ino;
        const auto before = entriesOf(dir);
        for (const std::string& text : {std::string("new"), std::string(5000, 'x')}) {
            EXPECT_EQ(save(dir + (c.throughLink ? "/link.txt" : "/r.txt"), text), 0);
            EXPECT_EQ(contents(dir + "/r.txt"), text + "\r\n");
            EXPECT_EQ(contents(dir + "/" + c.second), text + "\r\n");
            EXPECT_EQ(statOf(dir + "/r.txt").st_ino, inode);
            EXPECT_EQ(statOf(dir + "/r.txt").st_nlink, 2u);
        }
        EXPECT_EQ(entriesOf(dir), before);
    }
}

// With the folder at 0555, the writable t.txt is still saved in place, keeping its inode. Creating
// new.txt and writing the 0444 locked.txt both give 75, and the folder gains no entry.
TEST(TextFileWriterTest, InAFolderThatTakesNoNewFileAWritableTargetIsWrittenInPlace) {
    // Read-only by its mode: the folder takes no new file whoever saves.
    const std::string dir = scratchDir("readonly-folder");
    putContents(dir + "/t.txt", "an earlier text longer than the new\r\n");
    putContents(dir + "/locked.txt", "locked\r\n");
    ASSERT_EQ(::chmod((dir + "/locked.txt").c_str(), 0444), 0);
    ASSERT_EQ(::chmod(dir.c_str(), 0555), 0);
    const ino_t inode = statOf(dir + "/t.txt").st_ino;
    const auto before = entriesOf(dir);
    for (const std::string& text : {std::string("new"), std::string(5000, 'x')}) {
        EXPECT_EQ(save(dir + "/t.txt", text), 0);
        EXPECT_EQ(contents(dir + "/t.txt"), text + "\r\n");
        EXPECT_EQ(statOf(dir + "/t.txt").st_ino, inode);
    }
    std::string why;
    EXPECT_EQ(save(dir + "/new.txt", "new", &why), 75);
    EXPECT_NE(why.find("read-only"), std::string::npos) << why;
    EXPECT_EQ(save(dir + "/locked.txt", "new"), 75);
    EXPECT_EQ(contents(dir + "/locked.txt"), "locked\r\n");
    EXPECT_EQ(entriesOf(dir), before);
    // The folder is made writable again once its checks are done.
    ASSERT_EQ(::chmod(dir.c_str(), 0755), 0);

    // The same by the system's own refusal: a folder of another user that
    // an ordinary user may not add to, holding a file all may write.
    const OpenScratchDir open("others-folder");
    const std::string shared = open.path();
    putContents(shared + "/t.txt", "earlier\r\n");
    ASSERT_EQ(::chmod((shared + "/t.txt").c_str(), 0666), 0);
    const struct stat was = statOf(shared + "/t.txt");
    // Only the superuser can act as another user here. Without that, the test ends after its
    // setup.
    if (::geteuid() != 0) GTEST_SKIP() << "needs a folder of another user";
    // Starting at -1 means a lambda that never ran cannot pass as a save that returned 0.
    std::int32_t number = -1;
    std::string cannot;
    // runUnprivileged reports false with its reason in `cannot` when it cannot run the save, and
    // the test is then skipped with that reason.
    if (!runUnprivileged([&] { number = save(shared + "/t.txt", "new"); }, &cannot)) GTEST_SKIP() << cannot;
    EXPECT_EQ(number, 0);
    EXPECT_EQ(contents(shared + "/t.txt"), "new\r\n");
    const struct stat now = statOf(shared + "/t.txt");
    EXPECT_EQ(now.st_ino, was.st_ino);
    // A replacement created by the unprivileged user would be owned by that user, so an unchanged
    // uid, together with the unchanged inode, shows an in-place write.
    EXPECT_EQ(now.st_uid, was.st_uid);
    EXPECT_EQ(entriesOf(shared), std::set<std::string>{"t.txt"});
}

// The 64-byte size limit makes every write of the 1002-byte text (1000 'y' plus CR LF) fail. In
// each case the save must give 75, both names must keep "earlier\r\n", and the folder's names must
// not change. In the creating case, that means no f.txt appears.
TEST(TextFileWriterTest, AFailedSaveLeavesTheEarlierFileAndNoTemporary) {
    struct Case {
        const char* name;
        bool readOnlyFolder;  // written in place
        bool targetExists;
        bool secondName;      // a hard link: written in place
    } cases[] = {
        {"replacing", false, true, false},
        {"creating", false, false, false},
        {"written in place", true, true, false},
        {"written in place for its second name", false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dir = scratchDir("failed-save");
        if (c.targetExists) putContents(dir + "/f.txt", "earlier\r\n");
        if (c.secondName) fs::create_hard_link(dir + "/f.txt", dir + "/g.txt");
        if (c.readOnlyFolder) {
            ASSERT_EQ(::chmod(dir.c_str(), 0555), 0);
        }
        const auto before = entriesOf(dir);
        std::int32_t number = 0;
        {
            // The limit is lifted at the end of the block, so nothing after the save runs under
            // it.
            FileSizeLimit limit(64);  // far below the text
            number = save(dir + "/f.txt", std::string(1000, 'y'));
        }
        EXPECT_EQ(number, 75);
        if (c.targetExists) {
            EXPECT_EQ(contents(dir + "/f.txt"), "earlier\r\n");
        }
        if (c.secondName) {
            EXPECT_EQ(contents(dir + "/g.txt"), "earlier\r\n");
        }
        EXPECT_EQ(entriesOf(dir), before);
        // Every case ends with the folder writable again, whether or not it was made read-only.
        ASSERT_EQ(::chmod(dir.c_str(), 0755), 0);
    }
}

// Memory that runs out while the text is collected is the program's own
// error 7 naming the file; the earlier file stays and nothing else appears.
TEST(TextFileWriterTest, MemoryRunningOutNamesTheFileAndLeavesTheEarlierOne) {
    // The lines come to 100 × (100 + 2) = 10,200 bytes with their line ends, more than the 4 *
    // 1024 = 4096 given to AllocationLimit.
    const std::string dir = scratchDir("textfile-write-memory");
    const std::string path = dir + "/f.txt";
    putContents(path, "earlier\r\n");
    const std::vector<std::string> lines(100, std::string(100, 'y'));
    const auto before = entriesOf(dir);
    try {
        // The limit lives inside the try, so it ends during unwinding, before the catch body and
        // the later checks run.
        const AllocationLimit limit(4 * 1024);
        writeTextFileLines(path, lines);
        ADD_FAILURE() << "written";
    } catch (const AppError& e) {
        EXPECT_EQ(e.number(), 7);
        EXPECT_EQ(e.description(), "There is not enough memory left to write the file \"" + path + "\".");
    }
    EXPECT_EQ(contents(path), "earlier\r\n");
    EXPECT_EQ(entriesOf(dir), before);
}

// CR LF, LF and CR each end a line. A last line without an end still counts, and an empty file has
// no lines. CRs just before an LF make one end, but "a\r\rb\r" gives a, "" and b because no LF
// follows. A byte order mark is dropped only at the very start.
TEST(ReadTextFileLinesTest, AnyLineEnd) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"CR LF", "a,b\r\nc\r\n", {"a,b", "c"}},
        {"LF", "a,b\nc\n", {"a,b", "c"}},
        {"CR", "a,b\rc\r", {"a,b", "c"}},
        {"mixed", "1\r\n2\n3\r4", {"1", "2", "3", "4"}},
        {"no final line end", "last", {"last"}},
        {"empty lines kept", "a\r\n\r\nb\r\n", {"a", "", "b"}},
        {"empty file", "", {}},
        // A CR LF file written again in text mode doubles its CRs.
        {"CR CR LF", "a,b\r\r\nc\r\r\n", {"a,b", "c"}},
        {"CR CR LF twice over", "a\r\r\r\nb", {"a", "b"}},
        {"CR CR without LF", "a\r\rb\r", {"a", "", "b"}},
        {"empty line between CR CR LF ends", "a\r\r\n\r\r\nb\r\r\n", {"a", "", "b"}},
        // What a spreadsheet's "CSV UTF-8" puts first.
        {"byte order mark", "\xEF\xBB\xBF" "a,b\r\nc\r\n", {"a,b", "c"}},
        {"byte order mark alone", "\xEF\xBB\xBF", {}},
        {"byte order mark not at the start", "a\r\n\xEF\xBB\xBF" "b", {"a", "\xEF\xBB\xBF" "b"}},
    };
    const std::string dir = scratchDir("read");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        putContents(dir + "/in.txt", c.text);
        EXPECT_EQ(readTextFileLines(dir + "/in.txt"), c.lines);
    }
    // A missing file raises 53, and reading must not create it.
    try {
        readTextFileLines(dir + "/missing.txt");
        ADD_FAILURE();
    } catch (const AppError& e) {
        EXPECT_EQ(e.number(), 53);
    }
    EXPECT_FALSE(fs::exists(dir + "/missing.txt"));
}

// Every byte of a text file is read as written: the whole file as UTF-8
// when it is UTF-8, as UTF-16 after its byte order mark, else as
// Windows-1252, and handed on in UTF-8.
TEST(ReadTextFileLinesTest, EveryByteReadInTheFilesEncoding) {
    using namespace std::string_literals;
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> lines;
    };
    const std::string ascii16 = "abcdefghijklmnop";
    // Some cases put the first non-ASCII byte at, or just past, a multiple of eight or sixteen
    // bytes. One is all ASCII, exactly 64 bytes, with no line end. One byte that is not UTF-8
    // anywhere makes the whole file Windows-1252, re-reading even lines that were valid.
    const Case cases[] = {
        {"UTF-8 as it is", "9262Z\xC3\xA9,1,2\r\n\xD0\x96,\xE2\x82\xAC,\xF0\x9F\x98\x80\r\n",
         {"9262Z\xC3\xA9,1,2", "\xD0\x96,\xE2\x82\xAC,\xF0\x9F\x98\x80"}},
        {"UTF-8 with its mark", "\xEF\xBB\xBF" "Z\xC3\xA9\r\n", {"Z\xC3\xA9"}},
        {"UTF-8 after a run of ASCII", ascii16 + "\xC3\xA9" + ascii16 + "\r\n",
         {ascii16 + "\xC3\xA9" + ascii16}},
        {"ASCII of a whole number of blocks", ascii16 + ascii16 + ascii16 + ascii16,
         {ascii16 + ascii16 + ascii16 + ascii16}},
        {"Latin-1 letters", "9262Z\xE9,1,2\r\n9262Z\xE8,3,4\r\n", {"9262Z\xC3\xA9,1,2", "9262Z\xC3\xA8,3,4"}},
        {"a stray byte makes the whole file Windows-1252", "Z\xC3\xA9\r\nZ\xE9\r\n",
         {"Z\xC3\x83\xC2\xA9", "Z\xC3\xA9"}},
        {"a stray byte at the end of a block of eight", "abcdefg\xE9", {"abcdefg\xC3\xA9"}},
        {"a stray byte after a block of eight", "abcdefgh\xE9", {"abcdefgh\xC3\xA9"}},
        {"a stray byte after a long run", ascii16 + ascii16 + "\xE9" + "z", {ascii16 + ascii16 + "\xC3\xA9" "z"}},
        {"Windows-1252 signs", "\x80\x8A\x9F\x85", {"\xE2\x82\xAC\xC5\xA0\xC5\xB8\xE2\x80\xA6"}},
        {"the five unassigned bytes keep their value", "\x81\x8D\x8F\x90\x9D",
         {"\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D"}},
        {"the top of the code page", "\xA0\xFF", {"\xC2\xA0\xC3\xBF"}},
        {"an overlong form is not UTF-8", "\xC0\xAF", {"\xC3\x80\xC2\xAF"}},
        {"a surrogate is not UTF-8", "\xED\xA0\x80", {"\xC3\xAD\xC2\xA0\xE2\x82\xAC"}},
        {"past U+10FFFF is not UTF-8", "\xF4\x90\x80\x80",
         {"\xC3\xB4\xC2\x90\xE2\x82\xAC\xE2\x82\xAC"}},
        {"a character cut off at the end", "a\xC3", {"a\xC3\x83"}},
        {"a character cut off by a line end", "\xC3\r\na", {"\xC3\x83", "a"}},
        {"UTF-16 LE", "\xFF\xFE" "a\0,\0\xE9\0\r\0\n\0b\0"s, {"a,\xC3\xA9", "b"}},
        {"UTF-16 BE", "\xFE\xFF" "\0a\0,\0\xE9\0\r\0\n\0b"s, {"a,\xC3\xA9", "b"}},
        {"UTF-16 beyond the first plane", "\xFF\xFE" "\x3D\xD8\x00\xDE" "\x16\x04"s, {"\xF0\x9F\x98\x80\xD0\x96"}},
        {"UTF-16 CR CR LF", "\xFF\xFE" "a\0\r\0\r\0\n\0b\0"s, {"a", "b"}},
        {"UTF-16 mark alone", "\xFF\xFE", {}},
    };
    const std::string dir = scratchDir("read-encodings");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        putContents(dir + "/in.txt", c.text);
        EXPECT_EQ(readTextFileLines(dir + "/in.txt"), c.lines);
    }
}

// What cannot be read as text is refused naming the file, the line and
// the cause, never quoted.
TEST(ReadTextFileLinesTest, WhatIsNoTextIsRefusedByItsLine) {
    using namespace std::string_literals;
    struct Case {
        const char* name;
        std::string text;
        std::string why;
    };
    const std::string nul = "holds a NUL byte on line ";
    const std::string notText = ": it is not a text file (or a UTF-16 text without its byte order mark).";
    const std::string utf16 = "starts with the byte order mark of a UTF-16 text, but ";
    const Case cases[] = {
        {"a NUL byte", "1,2\r\n3,4\r\n5,\0" "6\r\n"s, nul + "3" + notText},
        {"a NUL byte first", "\0"s, nul + "1" + notText},
        {"a NUL byte after a run of ASCII", "abcdefghijklmnop\nabcdefghij\0"s, nul + "2" + notText},
        {"a NUL byte after CR CR LF and CR ends", "a\r\r\nb\rc\r\r\0"s, nul + "5" + notText},
        {"a NUL byte after a byte that is not UTF-8", "\xE9\r\n\0"s, nul + "2" + notText},
        {"a NUL byte after the UTF-8 mark", "\xEF\xBB\xBF" "a\n\0"s, nul + "2" + notText},
        {"UTF-16 without its mark", "2\0" "5\0" "7\0" "1\0" "\r\0\n\0"s, nul + "1" + notText},
        {"UTF-16 of an odd length", "\xFF\xFE" "a\0\r\0\n\0b"s,
         utf16 + "ends on line 2 in half a character (its length is an odd number of bytes)."},
        {"UTF-16 with a first half alone", "\xFF\xFE" "a\0\n\0\x3D\xD8" "b\0"s,
         utf16 + "line 2 holds half of a surrogate pair without its other half (code unit D83D), which is no "
                 "character."},
        {"UTF-16 with a second half alone", "\xFE\xFF" "\xDC\x00"s,
         utf16 + "line 1 holds half of a surrogate pair without its other half (code unit DC00), which is no "
                 "character."},
        {"UTF-16 ending in a first half", "\xFF\xFE" "a\0\r\0\x3D\xD8"s,
         utf16 + "line 2 holds half of a surrogate pair without its other half (code unit D83D), which is no "
                 "character."},
        {"UTF-16 with a NUL", "\xFF\xFE" "a\0\n\0\0\0"s, "holds a NUL character on line 2: it is not a text file."},
        {"UTF-8 mark over bytes that are not UTF-8", "\xEF\xBB\xBF" "a\r\nb\xE9\r\n"s,
         "starts with the byte order mark of a UTF-8 text, but line 2 holds the byte E9, which is no part of a "
         "UTF-8 character."},
    };
    const std::string path = scratchDir("read-no-text") + "/in.txt";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        putContents(path, c.text);
        // Both readers must refuse each case with the same number 5 and the same description.
        for (auto read : {readTextFileLines, readTextFileRows}) {
            try {
                read(path);
                ADD_FAILURE() << "read";
            } catch (const AppError& e) {
                EXPECT_EQ(e.number(), 5);
                EXPECT_EQ(e.description(), "The file \"" + path + "\" " + c.why);
            }
        }
    }
}

// The rows of a file as editors and spreadsheets write it: the empty lines
// and lines of blanks at its end are only line ends; one among the rows
// stays for its reader to refuse by number.
TEST(ReadTextFileRowsTest, BlankLinesAtTheEndAreOnlyLineEnds) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> rows;
    };
    // Empty lines and lines of only blanks and tabs are dropped from the end. The same lines among
    // the rows, and an empty first line, are kept as they are. A file of nothing but such lines
    // gives no rows.
    const Case cases[] = {
        {"one empty line, CR LF", "a\r\nb\r\n\r\n", {"a", "b"}},
        {"empty lines, LF", "a\nb\n\n\n", {"a", "b"}},
        {"lines of blanks and tabs", "a\r\nb\r\n   \r\n\t \r\n", {"a", "b"}},
        {"a last line of blanks without a line end", "a\nb\n  ", {"a", "b"}},
        {"spreadsheet CSV UTF-8", "\xEF\xBB\xBF" "a,1\r\nb,2\r\n\r\n", {"a,1", "b,2"}},
        {"CR CR LF", "a\r\r\nb\r\r\n\r\r\n", {"a", "b"}},
        {"a blank line among the rows stays", "a\r\n\r\nb\r\n\r\n", {"a", "", "b"}},
        {"a line of blanks among the rows stays", "a\n  \nb\n", {"a", "  ", "b"}},
        {"nothing but blank lines", "\r\n \r\n\r\n", {}},
        {"an empty first line stays", "\r\na\r\n", {"", "a"}},
    };
    const std::string dir = scratchDir("read-rows");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        putContents(dir + "/in.txt", c.text);
        EXPECT_EQ(readTextFileRows(dir + "/in.txt"), c.rows);
    }
}

// Memory that runs out while a file is read raises std::bad_alloc, for the
// reader to name; it never hands on a text cut short.
TEST(ReadTextFileLinesTest, MemoryRunningOutRaisesInsteadOfCuttingTheText) {
    // A single line of 1 MiB plus CR LF, four times the 256 KiB the limit allows.
    const std::string path = scratchDir("textfile-memory") + "/wide.txt";
    {
        std::ofstream out(path, std::ios::binary);
        out << std::string(1024 * 1024, '1') << "\r\n";
    }
    // The limit lasts to the end of the test. The read must throw std::bad_alloc, not an AppError
    // and not a shortened result.
    const AllocationLimit limit(256 * 1024);
    EXPECT_THROW(readTextFileLines(path), std::bad_alloc);
}

TEST(SplitCommasTest, Table) {
    struct Case {
        const char* line;
        std::vector<std::string> fields;
    };
    // Every comma splits, spaces are kept, an empty line is one empty piece, and a trailing comma
    // adds an empty last piece, so n commas always give n + 1 pieces.
    const Case cases[] = {
        {"a,b,c", {"a", "b", "c"}},
        {"a,,c", {"a", "", "c"}},
        {"", {""}},
        {"a,", {"a", ""}},
        {" 1 , 2", {" 1 ", " 2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(splitCommas(c.line), c.fields);
        // Counted without the split, the pieces are as many.
        EXPECT_EQ(commaPieceCount(c.line), c.fields.size());
    }
}

// "." plus the extension is added unless the name already ends in it, ignoring ASCII case.
// "/d/csm" gets ".csm", since without its dot the name does not end in ".csm", and "out.txt" keeps
// ".txt" and gains ".csm" after it.
TEST(WithExtensionTest, AddedUnlessTheNameEndsInIt) {
    EXPECT_EQ(withExtension("/d/run", "csm"), "/d/run.csm");
    EXPECT_EQ(withExtension("/d/run.csm", "csm"), "/d/run.csm");
    EXPECT_EQ(withExtension("/d/run.CSM", "csm"), "/d/run.CSM");
    EXPECT_EQ(withExtension("/d/out.txt", "csm"), "/d/out.txt.csm");
    EXPECT_EQ(withExtension("/d/csm", "csm"), "/d/csm.csm");
}
