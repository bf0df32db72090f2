/*
 * Tests ResultFile, which holds a result away from its target until commit: each test builds one
 * on paths in a fresh scratch folder, sometimes with ResultFileSeams that choose unnamed or
 * hidden-name staging, forbid new files beside the target, or replace the space reservation. The
 * test then checks listings, contents, modes and inodes before and after commit or abandon.
 * Expected failures are Exception reports from save, checked by expectReport. Tests that redirect
 * standard output, install signal handling or lower the file size limit run in a forked child that
 * ends with _exit and reports through its exit status.
 */
#include "relam/files/resultfile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "exception.h"
#include "relam/files/unfinishedfile.h"
#include "scratchfolder.h"

namespace fs = std::filesystem;

using relam::ResultFile;
using relam::ResultFileSeams;

namespace {

class ResultFileTest : public ::testing::Test, protected relam::test::ScratchFolder {
  protected:
    void SetUp() override { makeFolder("resultfile_test_"); }
    void TearDown() override { removeFolder(); }

    // lstat reads the bits of the path itself, not of what a link names. It returns 0 when the
    // path is missing, which no check below expects.
    static mode_t modeOf(const std::string& p) {
        struct stat file {};
        if (::lstat(p.c_str(), &file) != 0) return 0;
        return file.st_mode & 07777;
    }
    // An unchanged inode tells a file written in place from one replaced by a new file. Returns 0
    // when the path is missing.
    static ino_t inodeOf(const std::string& p) {
        struct stat file {};
        if (::lstat(p.c_str(), &file) != 0) return 0;
        return file.st_ino;
    }
    // The umask can only be read by setting it, so it is set to 0 and the old mask is put back at
    // once.
    static mode_t currentUmask() {
        mode_t mask = ::umask(0);
        ::umask(mask);
        return mask;
    }
    // The mode of every file this process holds open in the folder, named or not (an unnamed
    // temporary file shows in /proc as "<folder>/#<number> (deleted)").
    std::vector<mode_t> modesOfOpenFilesInFolder() const {
        std::vector<mode_t> modes;
        // canonical resolves the folder into the form /proc shows. The trailing slash keeps a
        // sibling folder that shares the prefix from matching.
        std::string prefix = fs::canonical(folder).string() + "/";
        // The iterator's own descriptor on /proc/self/fd points outside the folder, so the prefix
        // filter skips it.
        for (const fs::directory_entry& e : fs::directory_iterator("/proc/self/fd")) {
            std::error_code error;
            fs::path shown = fs::read_symlink(e.path(), error);
            if (error || shown.string().rfind(prefix, 0) != 0) continue;
            struct stat file {};
            // stat through /proc/self/fd/N follows the descriptor, so it still reaches a file
            // whose name is gone.
            if (::stat(e.path().c_str(), &file) == 0) modes.push_back(file.st_mode & 07777);
        }
        return modes;
    }

    // The action must throw an Exception from Scribe's save with exactly this message. Any other
    // exception type escapes to gtest, which fails the test.
    static void expectReport(const std::function<void()>& action, const std::string& reason) {
        try {
            action();
            ADD_FAILURE() << "no report, expected: " << reason;
        } catch (const Exception& e) {
            EXPECT_EQ(e.getSource(), "Scribe");
            EXPECT_EQ(e.getFunction(), "void save(std::string)");
            EXPECT_EQ(e.getMessage(), reason);
        }
    }
};

// Every way a file is staged beside its target: unnamed, or under a hidden name where the file
// system offers no unnamed files.
struct Staging {
    const char* label;
    bool unnamed;
};
// Each test that loops over kStagings runs once with unnamed staging and once with hidden-name
// staging.
const Staging kStagings[] = {{"unnamed", true}, {"named", false}};

TEST_F(ResultFileTest, CommitReplacesOrCreatesAndNothingShowsBeforeIt) {
    for (const Staging& staging : kStagings) {
        for (bool existed : {true, false}) {
            SCOPED_TRACE(std::string(staging.label) + (existed ? ", replacing" : ", creating"));
            // The folder is rebuilt for each of the four rounds, so no file from the last round
            // shows in the listing.
            fs::remove_all(folder);
            fs::create_directories(folder);
            if (existed) {
                writeFile(path("out.txt"), "an earlier and much longer result, to disappear\n");
                fs::permissions(path("out.txt"), static_cast<fs::perms>(0604));
            }
            ResultFileSeams seams;
            seams.unnamedTemporaries = staging.unnamed;
            ResultFile file(path("out.txt"), seams);
            ASSERT_TRUE(file.holdsBack());
            file.stream() << "new result\n";
            file.stream().flush();

            // Before commit, unnamed staging adds no name. Named staging adds one hidden name,
            // taken here as the listing's first entry, ahead of "out.txt".
            std::vector<std::string> during = listing();
            if (staging.unnamed) {
                EXPECT_EQ(during.size(), existed ? 1u : 0u);
            } else {
                ASSERT_EQ(during.size(), existed ? 2u : 1u);
                const std::string& hidden = during.front();
                // The hidden name is ".relam-" plus 12 characters, and its group and other
                // permission bits must be clear.
                EXPECT_EQ(hidden.size(), std::string(".relam-").size() + 12) << hidden;
                EXPECT_EQ(hidden.rfind(".relam-", 0), 0u) << hidden;
                EXPECT_EQ(modeOf(path(hidden)) & 077, 0u) << "readable by others: " << hidden;
            }
            if (existed) {
                EXPECT_EQ(readFile(path("out.txt")).substr(0, 9), "an earlie");
            }

            file.commit();
            EXPECT_EQ(readFile(path("out.txt")), "new result\n");
            // A replaced file keeps its 0604. A new one gets 0666 less the umask, e.g. 0644 under
            // umask 022.
            EXPECT_EQ(modeOf(path("out.txt")),
                      existed ? mode_t{0604} : static_cast<mode_t>(0666 & ~currentUmask()));
            EXPECT_EQ(listing(), (std::vector<std::string>{"out.txt"}));
        }
    }
}

TEST_F(ResultFileTest, StagedFileIsNeverReadableByOthers) {
    writeFile(path("out.txt"), "private\n");
    fs::permissions(path("out.txt"), static_cast<fs::perms>(0600));
    // With umask 0 nothing masks a new file's bits, so a 0600 staged file shows that ResultFile
    // itself restricts them.
    mode_t mask = ::umask(0);  // every bit a new file may get, it gets
    for (const Staging& staging : kStagings) {
        SCOPED_TRACE(staging.label);
        ResultFileSeams seams;
        seams.unnamedTemporaries = staging.unnamed;
        ResultFile file(path("out.txt"), seams);
        file.stream() << "still private\n";
        std::vector<mode_t> modes = modesOfOpenFilesInFolder();
        // Two descriptors are expected: the earlier out.txt, which ResultFile holds open, and the
        // staged file, named or not.
        EXPECT_EQ(modes.size(), 2u) << "the replaced file and the staged one";
        for (mode_t mode : modes) EXPECT_EQ(mode, 0600u);
        file.commit();
        EXPECT_EQ(modeOf(path("out.txt")), 0600u);
    }
    ::umask(mask);
}

TEST_F(ResultFileTest, AbandonLeavesTheEarlierFileAndNothingElse) {
    writeFile(path("old.txt"), "earlier result\n");
    for (const Staging& staging : kStagings) {
        SCOPED_TRACE(staging.label);
        ResultFileSeams seams;
        seams.unnamedTemporaries = staging.unnamed;
        {
            ResultFile replaced(path("old.txt"), seams);
            ResultFile created(path("new.txt"), seams);
            replaced.stream() << "unfinished\n";
            created.stream() << "unfinished\n";
            // One file is abandoned explicitly and the other is destroyed without commit. Both
            // must leave no staged file, and new.txt must never appear.
            replaced.abandon();
            // `created` is dropped without a word, as when a run fails.
        }
        EXPECT_EQ(readFile(path("old.txt")), "earlier result\n");
        EXPECT_EQ(listing(), (std::vector<std::string>{"old.txt"}));
    }
}

TEST_F(ResultFileTest, NamesAsLongAsTheFileSystemAllows) {
    // 255 bytes is the usual limit for a name, so the staging name cannot be built by lengthening
    // the target's. The first pass creates the file and the second replaces it.
    std::string longest(255, 'n');
    for (const Staging& staging : kStagings) {
        SCOPED_TRACE(staging.label);
        ResultFileSeams seams;
        seams.unnamedTemporaries = staging.unnamed;
        for (const char* text : {"created\n", "replaced\n"}) {
            ResultFile file(path(longest), seams);
            ASSERT_TRUE(file.holdsBack()) << text;
            file.stream() << text;
            file.commit();
            EXPECT_EQ(readFile(path(longest)), text);
        }
        EXPECT_EQ(listing(), (std::vector<std::string>{longest}));
        fs::remove(path(longest));
    }
}

TEST_F(ResultFileTest, SymbolicLinkStaysAndTheFileItNamesIsReplaced) {
    fs::create_directories(folder / "real");
    writeFile(path("real/out.txt"), "old\n");
    fs::create_symlink(folder / "real" / "out.txt", folder / "link.txt");
    // Default seams: the commit must go through the link to the file it names, not replace the
    // link.
    ResultFile file(path("link.txt"));
    file.stream() << "new\n";
    file.commit();
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(folder / "link.txt")));
    EXPECT_EQ(readFile(path("real/out.txt")), "new\n");
    // The link is still a link, and no staged file remains in either folder.
    EXPECT_EQ(listing(), (std::vector<std::string>{"link.txt", "real"}));
}

TEST_F(ResultFileTest, StandardOutputNamedAsAPathIsWrittenWhereItStands) {
    // In a child, whose standard output is a log opened for appending, as `>> log` opens it.
    writeFile(path("log"), "before\n");
    // Forking keeps the redirection of standard output inside the child.
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Opened with O_APPEND as the shell's >> opens it. The child exits with 2 if the
        // redirection can't be made.
        int log = ::open(path("log").c_str(), O_WRONLY | O_APPEND);
        if (log < 0 || ::dup2(log, STDOUT_FILENO) < 0) ::_exit(2);
        int status = 0;
        // Both names lead to the open standard output, "/dev/stdout" directly and the log path by
        // naming the same file. For each, ResultFile must write straight to std::cout without
        // holding back, else the status is 3.
        for (const std::string& name : {std::string("/dev/stdout"), path("log")}) {
            ResultFile file(name);
            if (file.holdsBack() || &file.stream() != &std::cout) status = 3;
            file.stream() << "result\n";
            file.commit();
        }
        // _exit skips the flush of streams at exit, and it keeps the child out of the parent's
        // test teardown.
        std::cout.flush();
        ::_exit(status);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // Both results are appended after "before" instead of replacing it, and nothing is staged
    // beside the log.
    EXPECT_EQ(readFile(path("log")), "before\nresult\nresult\n");
    EXPECT_EQ(listing(), (std::vector<std::string>{"log"}));
}

// A reservation that the test decides.
int reserveResult = 0;
// The reservation seam returns whatever the current case stored, 0 or an errno value.
int reserveAsTold(int, off_t) {
    return reserveResult;
}

TEST_F(ResultFileTest, InPlaceOnlyOnceTheSpaceIsReserved) {
    struct Case {
        const char* label;
        int reservation;  // what reserving returns
        const char* earlier;
        const char* written;
        bool replaced;
    };
    // Overwriting in place goes ahead when reservation returns 0, or on EOPNOTSUPP only when the
    // new text fits in the earlier size (4 bytes against 20). ENOSPC, EIO, and EOPNOTSUPP with a
    // longer result all refuse.
    const Case cases[] = {
        {"reserved, longer", 0, "old\n", "a longer new result\n", true},
        {"reserved, shorter", 0, "a longer old result\n", "new\n", true},
        {"disk full", ENOSPC, "a longer old result\n", "new\n", false},
        {"unsupported, fits", EOPNOTSUPP, "a longer old result\n", "new\n", true},
        {"unsupported, longer", EOPNOTSUPP, "old\n", "a longer new result\n", false},
        {"refused otherwise", EIO, "a longer old result\n", "new\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        writeFile(path("out.txt"), c.earlier);
        fs::permissions(path("out.txt"), static_cast<fs::perms>(0640));
        ino_t inode = inodeOf(path("out.txt"));
        reserveResult = c.reservation;
        ResultFileSeams seams;
        seams.reserve = reserveAsTold;
        // New files may not be made beside the target, so the result is held in the temporary
        // folder and written over out.txt at commit.
        seams.newFilesBeside = false;
        ResultFile file(path("out.txt"), seams);
        ASSERT_TRUE(file.holdsBack()) << "staged in the temporary folder";
        file.stream() << c.written;
        EXPECT_EQ(listing(), (std::vector<std::string>{"out.txt"}));
        if (c.replaced) {
            file.commit();
            EXPECT_EQ(readFile(path("out.txt")), c.written);
        } else {
            expectReport([&] { file.commit(); }, "Can't write file: '" + path("out.txt") + "'!");
            EXPECT_EQ(readFile(path("out.txt")), c.earlier);
        }
        // Whether replaced or refused, out.txt keeps its inode and its 0640 mode, so it was never
        // swapped for a new file.
        EXPECT_EQ(inodeOf(path("out.txt")), inode) << "written in place";
        EXPECT_EQ(modeOf(path("out.txt")), 0640u);
        EXPECT_EQ(listing(), (std::vector<std::string>{"out.txt"}));
    }
}

TEST_F(ResultFileTest, RealReservationCoversTheNewSize) {
    writeFile(path("out.txt"), "old\n");
    int fd = ::open(path("out.txt").c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    // Asks for 1 MiB on the descriptor. EOPNOTSUPP skips the test, and any other nonzero value
    // fails it.
    int refused = relam::reserveWithFallocate(fd, 1 << 20);
    struct stat file {};
    ::fstat(fd, &file);
    ::close(fd);
    if (refused == EOPNOTSUPP) GTEST_SKIP() << "this file system reserves nothing";
    EXPECT_EQ(refused, 0);
    EXPECT_EQ(file.st_size, 4) << "the size is kept";
    // st_blocks counts 512-byte units, so the allocation must reach 1 MiB while st_size stays at
    // the 4 bytes written.
    EXPECT_GE(file.st_blocks * 512, 1 << 20);
    EXPECT_EQ(readFile(path("out.txt")), "old\n");
}

TEST_F(ResultFileTest, CreatingWhereTheFolderRefusesIsAnOpenError) {
    ResultFileSeams seams;
    seams.newFilesBeside = false;
    // Creation fails three ways: new files beside are forbidden, the folder is missing, or the
    // name ends in a slash. Only the first case uses the restricted seams.
    for (const std::string& name :
         {path("new.txt"), path("missing/new.txt"), path("ends-in-a-slash/")}) {
        ResultFile file(name, name == path("new.txt") ? seams : ResultFileSeams());
        EXPECT_FALSE(file.holdsBack()) << name;
        // The error surfaces at the first call to stream(), not in the constructor.
        expectReport([&] { file.stream(); }, "Can't open file: '" + name + "'!");
    }
    EXPECT_TRUE(listing().empty());
}

TEST_F(ResultFileTest, HiddenNameSwappedForALinkIsNeitherFollowedNorTakenForTheResult) {
    writeFile(path("victim.txt"), "someone else's\n");
    fs::permissions(path("victim.txt"), static_cast<fs::perms>(0600));
    writeFile(path("out.txt"), "earlier\n");
    ResultFileSeams seams;
    seams.unnamedTemporaries = false;
    ResultFile file(path("out.txt"), seams);
    file.stream() << "result\n";
    std::string hidden;
    for (const std::string& name : listing())
        if (name[0] == '.') hidden = name;
    ASSERT_FALSE(hidden.empty());
    // After writing and before commit, the hidden staged name is swapped for a link to another
    // file.
    fs::remove(path(hidden));
    fs::create_symlink(path("victim.txt"), path(hidden));
    // Commit must refuse to write through the link or rename it over out.txt, and the linked file
    // keeps its mode and content.
    expectReport([&] { file.commit(); }, "Can't write file: '" + path("out.txt") + "'!");
    EXPECT_EQ(modeOf(path("victim.txt")), 0600u);
    EXPECT_EQ(readFile(path("victim.txt")), "someone else's\n");
}

TEST_F(ResultFileTest, HiddenNameRemovedDuringTheRunLosesNothingThatCanBeKept) {
    writeFile(path("out.txt"), "a longer earlier result\n");
    ino_t inode = inodeOf(path("out.txt"));
    ResultFileSeams seams;
    seams.unnamedTemporaries = false;
    ResultFile replaced(path("out.txt"), seams);
    replaced.stream() << "result\n";
    for (const std::string& name : listing())
        if (name[0] == '.') fs::remove(path(name));
    // The rename finds no file; the open one is written in place instead.
    replaced.commit();
    // The longer earlier text is entirely gone, so the in-place write also cuts the file to the
    // new length. The same inode shows no new file was made.
    EXPECT_EQ(readFile(path("out.txt")), "result\n");
    EXPECT_EQ(inodeOf(path("out.txt")), inode);

    ResultFile created(path("new.txt"), seams);
    created.stream() << "result\n";
    for (const std::string& name : listing())
        if (name[0] == '.') fs::remove(path(name));
    // A new file has no earlier file to write into, so commit reports an open error and new.txt
    // never appears.
    expectReport([&] { created.commit(); }, "Can't open file: '" + path("new.txt") + "'!");
    EXPECT_EQ(listing(), (std::vector<std::string>{"out.txt"}));
}

// In a child: the signal handling of a run, a hidden file being written, then `signal`.
TEST_F(ResultFileTest, EndingSignalsRemoveTheHiddenFile) {
    writeFile(path("out.txt"), "earlier\n");
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Signal handling is installed before the ResultFile exists, so it covers the hidden
            // file from its creation.
            relam::removeUnfinishedFileOnSignals();
            ResultFileSeams seams;
            seams.unnamedTemporaries = false;
            ResultFile file(path("out.txt"), seams);
            file.stream() << "unfinished\n";
            file.stream().flush();
            // The listing must hold out.txt and the hidden name, else exit 2.
            if (listing().size() != 2) ::_exit(2);  // no hidden file to remove
            ::raise(signal);
            ::_exit(3);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // The child must die by the signal itself: the handling removes the hidden file but does
        // not swallow the signal. Exit status 3 would mean raise returned.
        ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
        EXPECT_EQ(WTERMSIG(status), signal);
        EXPECT_EQ(readFile(path("out.txt")), "earlier\n");
        EXPECT_EQ(listing(), (std::vector<std::string>{"out.txt"}));
    }
}

TEST_F(ResultFileTest, ResultPastTheFileSizeLimitIsAWriteError) {
    writeFile(path("out.txt"), "earlier\n");
    for (const Staging& staging : kStagings) {
        SCOPED_TRACE(staging.label);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            relam::removeUnfinishedFileOnSignals();
            struct rlimit limit {};
            // The limit is set to 4096 bytes, soft and hard. Writing past it raises SIGXFSZ, whose
            // default action ends the process, yet the child must exit normally, so the overrun
            // has to come back as a write error from commit.
            limit.rlim_cur = limit.rlim_max = 4096;
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(2);
            ResultFileSeams seams;
            seams.unnamedTemporaries = staging.unnamed;
            for (const char* name : {"out.txt", "new.txt"}) {
                ResultFile file(path(name), seams);
                // Three MiB, far past the 4096-byte limit, for both the existing file and a new
                // one.
                file.stream() << std::string(3 << 20, 'x');
                try {
                    file.commit();
                    ::_exit(3);
                } catch (const Exception& e) {
                    // Exit codes: 2 means the limit could not be set, 3 means commit succeeded,
                    // and 4 means the report had the wrong message.
                    if (e.getMessage() != "Can't write file: '" + path(name) + "'!") ::_exit(4);
                }
            }
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 0);
        // The earlier out.txt is intact, new.txt was never created, and no staged file is left.
        EXPECT_EQ(readFile(path("out.txt")), "earlier\n");
        EXPECT_EQ(listing(), (std::vector<std::string>{"out.txt"}));
    }
}

}  // namespace
