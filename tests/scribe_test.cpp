/*
 * Tests Scribe. It loads an input file, or standard input for an empty name, into a Database
 * reached through a SafePointer share, and it keeps the expression read. save() writes the input
 * text as read, then the first table named "result", to a file, or to standard output for an empty
 * name. beginSave() may start the output file before load(), in which case the input is copied
 * into it as it is read, or after load(). On every path the test checks that a finished file is
 * the same, that permissions and symbolic links are kept, and that a failed or unfinished save
 * leaves an earlier file untouched and no extra file behind.
 */
#include "relam/files/scribe.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <sstream>
#include <streambuf>
#include <string>
#include <utility>
#include <vector>

#include "exception.h"
#include "relam/model/database.h"
#include "safepointer.h"
#include "scratchfolder.h"
#include "tablemaker.h"

namespace fs = std::filesystem;

using relam::Attribute;
using relam::Attributes;
using relam::Data;
using relam::Database;
using relam::Row;
using relam::Scribe;
using relam::Table;
using relam::test::expectRaises;

namespace {

using relam::test::show;

class ScribeTest : public ::testing::Test {
  protected:
    Database& db() { return handle.getData(); }

    // The members are built in declaration order and destroyed in reverse, so the handle outlives
    // the scribe that holds a share of it.
    SafePointer<Database> handle;  // declared first: the scribe returns its share on the way out
    Scribe scribe{&handle};
};

TEST_F(ScribeTest, HoldsOneShareForItsLife) {
    SafePointer<Database> shared;
    {
        Scribe s(&shared);
        // One share belongs to the SafePointer itself, and the other is the one the scribe takes.
        // It is given back when the scribe is destroyed.
        EXPECT_EQ(shared.getCount(), 2);
    }
    EXPECT_EQ(shared.getCount(), 1);
}

// load() and save() on real files, in a folder of the test's own.
class ScribeFileTest : public ScribeTest, protected relam::test::ScratchFolder {
  protected:
    void SetUp() override { makeFolder("scribe_test_"); }
    void TearDown() override { removeFolder(); }

    // Whether this process may write whatever the permission bits say (it runs as root).
    bool ignoresPermissions() {
        // The probe replaces the file's rights with owner_read only. If an append still opens,
        // permission bits are not enforced for this user.
        std::string p = path("probe");
        writeFile(p, "");
        fs::permissions(p, fs::perms::owner_read, fs::perm_options::replace);
        bool writable = std::ofstream(p, std::ios::app).is_open();
        fs::remove(p);
        return writable;
    }

    static mode_t currentUmask() {
        // umask can only be read by setting it, so the old mask is restored straight away.
        mode_t mask = ::umask(0);
        ::umask(mask);
        return mask;
    }

    // Points `stream` at another buffer for the life of the object.
    class Redirected {
      public:
        // Keeps the old buffer so the destructor can put it back. Copying is deleted so the old
        // buffer is restored only once.
        Redirected(std::ios& stream, std::streambuf* buffer)
            : stream(stream), saved(stream.rdbuf(buffer)) {}
        Redirected(const Redirected&) = delete;
        Redirected& operator=(const Redirected&) = delete;
        ~Redirected() { stream.rdbuf(saved); }

      private:
        std::ios& stream;
        std::streambuf* saved;
    };

    // What save() writes to standard output.
    static std::string saveToStandardOutput(Scribe& s) {
        std::ostringstream out;
        Redirected redirected(std::cout, out.rdbuf());
        // The empty name sends the output to the redirected std::cout.
        s.save("");
        return out.str();
    }

    // An input whose result table is named "result", so that save() has something to write.
    static constexpr const char* kInput = "e\n\nresult(v t)\na\n";
    // The input, then one empty line because the input ended with a line end, then the result
    // table, then an empty line.
    static constexpr const char* kWritten = "e\n\nresult(v t)\na\n\nresult(v t)\na\n\n";
};

TEST_F(ScribeFileTest, LoadReadsTheNamedFileAndKeepsItsTextForTheCopy) {
    writeFile(path("in.txt"), kInput);
    scribe.load(path("in.txt"));
    EXPECT_EQ(scribe.getExpression(), "e");
    EXPECT_NE(db().findTable("result"), nullptr);
    EXPECT_EQ(show(saveToStandardOutput(scribe)), show(kWritten));
}

// The writer: the copy of the input, then the first table named "result".
struct WriteCase {
    const char* what;
    std::string inputfile;
    std::string input;
    std::string written;
};

// The input copy is byte for byte, including \r\n. The table is written again with "\n" line ends
// and values joined by ", ". A table without rows is written as its header line and an empty line.
const WriteCase kWriteCases[] = {
    {"input ending with a line end gets one more, empty, line", "in.txt",
     "union(A,B)\n\nA(id int, colour string)\n1,red\n\nresult(id int, colour string)\n1, red\n",
     "union(A,B)\n\nA(id int, colour string)\n1,red\n\nresult(id int, colour string)\n1, red\n"
     "\nresult(id int, colour string)\n1,  red\n\n"},
    {"input without a final line end gets one", "in.txt", "e\n\nresult(v t)\na",
     "e\n\nresult(v t)\na\nresult(v t)\na\n\n"},
    {"standard input is not copied", "", "e\n\nresult(v t)\na\n", "result(v t)\na\n\n"},
    {"Windows line ends are copied as they were", "in.txt",
     "e\r\n\r\nresult(v t, w t)\r\na,b\r\nc,d",
     "e\r\n\r\nresult(v t, w t)\r\na,b\r\nc,d\nresult(v t, w t)\na, b\nc, d\n\n"},
    {"the first table named result is written, without rows", "in.txt",
     "e\n\nresult(v t)\n\nresult(w t)\nb\n",
     "e\n\nresult(v t)\n\nresult(w t)\nb\n\nresult(v t)\n\n"},
};

TEST_F(ScribeFileTest, WritesTheInputCopyThenTheResultTable) {
    for (const WriteCase& c : kWriteCases) {
        SafePointer<Database> fresh;
        Scribe s(&fresh);
        // An empty file name makes load() read std::cin, so the input is fed through a redirected
        // buffer.
        if (c.inputfile.empty()) {
            std::istringstream input(c.input);
            Redirected in(std::cin, input.rdbuf());
            s.load("");
        } else {
            writeFile(path(c.inputfile), c.input);
            s.load(path(c.inputfile));
        }
        EXPECT_EQ(show(saveToStandardOutput(s)), show(c.written)) << c.what;
    }
}

TEST_F(ScribeFileTest, WithoutAResultTableTheCopyIsWrittenAndTheLookupFails) {
    writeFile(path("in.txt"), "e\n\nA(x t)\n1\n");
    scribe.load(path("in.txt"));
    std::ostringstream out;
    {
        Redirected redirected(std::cout, out.rdbuf());
        expectRaises([&] { scribe.save(""); }, "Database",
                     "const Table& getTableNamed(std::string)",
                     "There is no table named: 'result'!");
    }
    EXPECT_EQ(show(out.str()), show("e\n\nA(x t)\n1\n\n"));
}

TEST_F(ScribeFileTest, LoadRefusesAMissingFileOrAFolder) {
    // A missing file and a folder are both refused, and no table is loaded either way.
    for (const std::string& name : {path("missing.txt"), folder.string()}) {
        SafePointer<Database> fresh;
        Scribe s(&fresh);
        expectRaises([&] { s.load(name); }, "Scribe", "void load(std::string)",
                     "Can't open file: '" + name + "'!");
        EXPECT_EQ(fresh.getData().getTableNumber(), 0);
    }
}

// When the result file is started: never, before load() (the input is copied into it as it is
// read), or after load() (the copy is written from the text).
enum class Start { Never, BeforeLoad, AfterLoad };

// save() on real files, for every way the file may have been started, as a run of the program
// starts it before load(): the files must come out the same every way.
class ScribeSaveTest : public ScribeFileTest, public ::testing::WithParamInterface<Start> {
  protected:
    // GetParam() decides whether beginSave() comes before load(), after it, or not at all.
    void load(const std::string& input, const std::string& output) {
        if (GetParam() == Start::BeforeLoad) scribe.beginSave(output);
        scribe.load(input);
        if (GetParam() == Start::AfterLoad) scribe.beginSave(output);
    }
};

std::string startName(const ::testing::TestParamInfo<Start>& info) {
    switch (info.param) {
        case Start::Never:
            return "Never";
        case Start::BeforeLoad:
            return "BeforeLoad";
        case Start::AfterLoad:
            return "AfterLoad";
    }
    // Every enumerator returns from the switch, and this return covers compilers that warn about
    // reaching the end of the function.
    return "";
}

INSTANTIATE_TEST_SUITE_P(EveryStart, ScribeSaveTest,
                         ::testing::Values(Start::Never, Start::BeforeLoad, Start::AfterLoad),
                         startName);

TEST_P(ScribeSaveTest, SaveCreatesANewFileWithTheUsualPermissions) {
    writeFile(path("in.txt"), kInput);
    load(path("in.txt"), path("out.txt"));
    scribe.save(path("out.txt"));
    EXPECT_EQ(show(readFile(path("out.txt"))), show(kWritten));
    // A new file gets 0666 minus the process umask.
    fs::perms expected = static_cast<fs::perms>(0666 & ~currentUmask());
    EXPECT_EQ(fs::status(path("out.txt")).permissions(), expected);
    // Only the input and the output remain, so no temporary file is left behind.
    EXPECT_EQ(listing(), (std::vector<std::string>{"in.txt", "out.txt"}));
}

TEST_P(ScribeSaveTest, SaveReplacesAnExistingFileKeepingItsPermissions) {
    writeFile(path("in.txt"), kInput);
    writeFile(path("out.txt"), "an older and much longer result that must disappear entirely\n");
    // These unusual bits make sure the replaced file keeps its old permissions.
    fs::permissions(path("out.txt"), static_cast<fs::perms>(0604), fs::perm_options::replace);
    load(path("in.txt"), path("out.txt"));
    scribe.save(path("out.txt"));
    EXPECT_EQ(show(readFile(path("out.txt"))), show(kWritten));
    EXPECT_EQ(fs::status(path("out.txt")).permissions(), static_cast<fs::perms>(0604));
    EXPECT_EQ(listing(), (std::vector<std::string>{"in.txt", "out.txt"}));
}

// The file is both read and written, yet the result still holds the whole input text ahead of the
// table.
TEST_P(ScribeSaveTest, SameFileAsInputAndResultKeepsTheInputText) {
    writeFile(path("both.txt"), kInput);
    load(path("both.txt"), path("both.txt"));
    scribe.save(path("both.txt"));
    EXPECT_EQ(show(readFile(path("both.txt"))), show(kWritten));
    EXPECT_EQ(listing(), (std::vector<std::string>{"both.txt"}));
}

TEST_P(ScribeSaveTest, SaveThroughASymbolicLinkReplacesTheFileItNames) {
    fs::create_directories(folder / "real");
    writeFile(path("in.txt"), kInput);
    writeFile(path("real/out.txt"), "old\n");
    fs::create_symlink(folder / "real" / "out.txt", folder / "link.txt");
    load(path("in.txt"), path("link.txt"));
    scribe.save(path("link.txt"));
    // The link stays a link, and the file it names gets the content. The folder "real" still holds
    // exactly one file.
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(folder / "link.txt")));
    EXPECT_EQ(show(readFile(path("real/out.txt"))), show(kWritten));
    EXPECT_EQ(listing(), (std::vector<std::string>{"in.txt", "link.txt", "real"}));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder / "real"), fs::directory_iterator()), 1);
}

TEST_P(ScribeSaveTest, FailedSaveLeavesAnEarlierFileAsItWasAndNothingElse) {
    writeFile(path("in.txt"), "e\n\nA(x t)\n1\n");  // no table named result
    writeFile(path("old.txt"), "earlier result\n");
    // An existing name and a new name are both tried. After the failure the old file keeps its
    // text, and the new name was never created.
    for (const char* name : {"old.txt", "new.txt"}) {
        SafePointer<Database> fresh;
        Scribe s(&fresh);
        if (GetParam() == Start::BeforeLoad) s.beginSave(path(name));
        s.load(path("in.txt"));
        if (GetParam() == Start::AfterLoad) s.beginSave(path(name));
        expectRaises([&] { s.save(path(name)); }, "Database",
                     "const Table& getTableNamed(std::string)",
                     "There is no table named: 'result'!");
    }
    EXPECT_EQ(readFile(path("old.txt")), "earlier result\n");
    EXPECT_EQ(listing(), (std::vector<std::string>{"in.txt", "old.txt"}));
}

TEST_P(ScribeSaveTest, SaveIntoAMissingFolderOrOntoAFolderCannotOpen) {
    writeFile(path("in.txt"), kInput);
    load(path("in.txt"), path("nowhere/out.txt"));
    fs::create_directories(folder / "sub");
    // A path in a folder that is not there, and a path that names a folder: both fail to open and
    // create nothing.
    for (const std::string& name : {path("nowhere/out.txt"), path("sub")}) {
        expectRaises([&] { scribe.save(name); }, "Scribe", "void save(std::string)",
                     "Can't open file: '" + name + "'!");
    }
    EXPECT_EQ(listing(), (std::vector<std::string>{"in.txt", "sub"}));
    EXPECT_TRUE(fs::is_empty(folder / "sub"));
}

TEST_P(ScribeSaveTest, SaveRefusesAReadOnlyFileAndAReadOnlyFolder) {
    // As root the refusals below would not happen.
    if (ignoresPermissions())
        GTEST_SKIP() << "this user may write whatever the permission bits say";
    writeFile(path("in.txt"), kInput);
    writeFile(path("locked.txt"), "keep me\n");
    fs::permissions(path("locked.txt"), fs::perms::owner_read, fs::perm_options::replace);
    load(path("in.txt"), path("locked.txt"));
    expectRaises([&] { scribe.save(path("locked.txt")); }, "Scribe", "void save(std::string)",
                 "Can't open file: '" + path("locked.txt") + "'!");
    EXPECT_EQ(readFile(path("locked.txt")), "keep me\n");

    fs::create_directories(folder / "shut");
    // Read and execute without write, so no file can be made in this folder.
    fs::permissions(folder / "shut", fs::perms::owner_read | fs::perms::owner_exec,
                    fs::perm_options::replace);
    expectRaises([&] { scribe.save(path("shut/out.txt")); }, "Scribe", "void save(std::string)",
                 "Can't open file: '" + path("shut/out.txt") + "'!");
    // Rights are given back so the folder can be checked and removed afterwards.
    fs::permissions(folder / "shut", fs::perms::owner_all, fs::perm_options::replace);
    EXPECT_TRUE(fs::is_empty(folder / "shut"));
    EXPECT_EQ(listing(), (std::vector<std::string>{"in.txt", "locked.txt", "shut"}));
}

// A folder without write rights cannot take a new file, yet save() still succeeds by writing the
// existing file in place. The folder keeps its one file.
TEST_P(ScribeSaveTest, WritableFileInAFolderThatRefusesNewFilesIsWrittenInPlace) {
    if (ignoresPermissions())
        GTEST_SKIP() << "this user may write whatever the permission bits say";
    writeFile(path("in.txt"), kInput);
    fs::create_directories(folder / "shut");
    writeFile(path("shut/out.txt"), "old\n");
    fs::permissions(folder / "shut", fs::perms::owner_read | fs::perms::owner_exec,
                    fs::perm_options::replace);
    load(path("in.txt"), path("shut/out.txt"));
    scribe.save(path("shut/out.txt"));
    fs::permissions(folder / "shut", fs::perms::owner_all, fs::perm_options::replace);
    EXPECT_EQ(show(readFile(path("shut/out.txt"))), show(kWritten));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder / "shut"), fs::directory_iterator()), 1);
}

TEST_P(ScribeSaveTest, FullDeviceIsACantWriteError) {
    // /dev/full opens but fails every write, which gives "Can't write" rather than "Can't open".
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    writeFile(path("in.txt"), kInput);
    load(path("in.txt"), "/dev/full");
    expectRaises([&] { scribe.save("/dev/full"); }, "Scribe", "void save(std::string)",
                 "Can't write file: '/dev/full'!");
}

// The file beginSave() starts, when the save that follows does not finish it.
TEST_F(ScribeFileTest, AStartedFileThatNoSaveFinishesIsRemoved) {
    writeFile(path("in.txt"), kInput);
    writeFile(path("bad.txt"), "e\n\nA(x t, y t)\n1\n");
    writeFile(path("out.txt"), "earlier result\n");
    // Started after a load and left (as when the evaluation fails), or before a load that fails.
    for (Start start : {Start::AfterLoad, Start::BeforeLoad}) {
        {
            SafePointer<Database> fresh;
            Scribe s(&fresh);
            if (start == Start::AfterLoad) {
                s.load(path("in.txt"));
                s.beginSave(path("out.txt"));
            } else {
                s.beginSave(path("out.txt"));
                // beginSave() has already started the file when this load() throws.
                EXPECT_THROW(s.load(path("bad.txt")), Exception);
            }
        }
        EXPECT_EQ(readFile(path("out.txt")), "earlier result\n");
        EXPECT_EQ(listing(), (std::vector<std::string>{"bad.txt", "in.txt", "out.txt"}));
    }
}

TEST_F(ScribeFileTest, SavingElsewhereThanStartedFindsNoCopyAndLeavesNothing) {
    writeFile(path("in.txt"), kInput);
    scribe.load(path("in.txt"));
    scribe.beginSave(path("first.txt"));
    // Saving to a name other than the started one fails with "Can't write", and neither file is
    // left behind.
    expectRaises([&] { scribe.save(path("second.txt")); }, "Scribe", "void save(std::string)",
                 "Can't write file: '" + path("second.txt") + "'!");
    EXPECT_EQ(listing(), (std::vector<std::string>{"in.txt"}));
}

// A started file frees the input text unless a value uses it; either way the values and the
// copy come out whole.
TEST_F(ScribeFileTest, AStartedFileWritesValuesWhetherOrNotTheyUseTheInputText) {
    // One value is short. The other is longer than eight bytes, and the comment below says its
    // text stays where it was read.
    const std::string inputs[] = {
        kInput,
        // The value's text stays where it was read.
        "e\n\nresult(v t)\na value longer than eight bytes\n",
    };
    for (const std::string& input : inputs) {
        writeFile(path("in.txt"), input);
        // The table as it appears in the input, which is also how save() writes it, followed by
        // one empty line.
        std::string table = input.substr(input.find("result("));
        {
            SafePointer<Database> fresh;
            Scribe s(&fresh);
            s.load(path("in.txt"));
            s.beginSave(path("out.txt"));
            s.save(path("out.txt"));
            EXPECT_EQ(show(readFile(path("out.txt"))), show(input + "\n" + table + "\n"));
        }
        {
            // Started first, the input is copied as it is read and never held whole.
            SafePointer<Database> fresh;
            Scribe s(&fresh);
            // Started first, the input is copied while it is read, and the file must still come
            // out the same.
            s.beginSave(path("out.txt"));
            s.load(path("in.txt"));
            s.save(path("out.txt"));
            EXPECT_EQ(show(readFile(path("out.txt"))), show(input + "\n" + table + "\n"));
        }
    }
}

}  // namespace
