/*
 * Tests loadTableFile and loadInputFile, which read table files into a Database. A .csv file
 * becomes one table named after its base name, while other files are read as blocks, each a
 * heading line and comma-separated rows, after two skipped lines. Each test works in a fresh
 * folder under the test temp directory and writes its input with write before loading. The checks
 * cover clashes with names already loaded, paths that can't be opened, errors passed on from the
 * readers, and a dash read as a file when the options say so.
 */
#include "relam/files/tablefiles.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "exception.h"
#include "tablemaker.h"

namespace relam::cli {
namespace {

namespace fs = std::filesystem;
using test::raised;
using test::Rows;
using test::rowsOf;
using test::schemaOf;

// A folder of its own for each test, removed after it.
class TableFilesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id and test name keep folders apart between tests and between runs at the
        // same time, and removing the folder first clears anything left by an earlier run.
        folder = fs::path(::testing::TempDir()) /
                 ("tablefiles_test_" + std::to_string(getpid()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    std::string write(const std::string& name, const std::string& text) {
        std::string path = (folder / name).string();
        // Binary mode writes the text byte for byte, so CRLF and the byte-order mark reach the
        // reader unchanged; the temporary stream is flushed and closed before the path is
        // returned.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    fs::path folder;
    // Default options unless a test changes them.
    TableFileOptions options;
};

TEST_F(TableFilesTest, RelamFileSkipsItsFirstTwoLinesAndLoadsEveryBlock) {
    // The first two lines are skipped whatever they hold, so "A(not a header" is never parsed; a
    // blank line ends table A, and B has a heading but no rows.
    std::string file = write("tables.txt",
                             "union(A,B)\nA(not a header\nA(id int, c string)\n1,red\n2,blue\n\n"
                             "B(x string)\n");
    Database db;
    loadTableFile(file, options, db);
    ASSERT_EQ(db.getTableNumber(), 2);
    EXPECT_EQ(db.tableAt(0).getName(), "A");
    EXPECT_EQ(schemaOf(db.tableAt(0)), "(id int, c string)");
    EXPECT_EQ(rowsOf(db.tableAt(0)), (Rows{{"1", "red"}, {"2", "blue"}}));
    EXPECT_EQ(db.tableAt(1).getName(), "B");
    EXPECT_EQ(db.tableAt(1).getRowNumber(), 0);
}

// One tricky record each: quoted commas, doubled quotes, a line break, CRLF, a byte-order mark,
// blanks kept, an empty field, and a repeated record kept once.
TEST_F(TableFilesTest, CsvFileIsOneTableNamedAfterItsBaseName) {
    fs::create_directories(folder / "data");
    // The byte-order mark is dropped from the heading, quoted fields keep their commas, doubled
    // quotes and line break, the blank before London stays, and the last record equals the first,
    // so only one of them is kept.
    std::string file = write("data/suppliers.csv",
                             "\xEF\xBB\xBF"
                             "name,city\r\n"
                             "\"Smith, J.\",Paris\r\n"
                             "\"say \"\"hi\"\"\", London\r\n"
                             "\"two\nlines\",\n"
                             "\"Smith, J.\",Paris\n");
    Database db;
    loadTableFile(file, options, db);
    ASSERT_EQ(db.getTableNumber(), 1);
    const Table& table = db.tableAt(0);
    EXPECT_EQ(table.getName(), "suppliers");
    EXPECT_EQ(schemaOf(table), "(name string, city string)");
    EXPECT_EQ(rowsOf(table),
              (Rows{{"Smith, J.", "Paris"}, {"say \"hi\"", " London"}, {"two\nlines", ""}}));
}

TEST_F(TableFilesTest, CsvTableNames) {
    EXPECT_EQ(csvTableName("suppliers.csv"), "suppliers");
    EXPECT_EQ(csvTableName("a/b.c/parts.csv"), "parts");
    EXPECT_EQ(csvTableName("x.csv.csv"), "x.csv");
    // Only the extension goes, so ".csv" gives the empty name, which loading then refuses.
    EXPECT_EQ(csvTableName(".csv"), "");
    // Blanks at the ends would give a name that no program can write.
    EXPECT_EQ(csvTableName("dir/ \tparts of it\t .csv"), "parts of it");
    Database db;
    std::string unnamed = write(".csv", "a\n1\n");
    EXPECT_EQ(raised([&] { loadTableFile(unnamed, options, db); }).getMessage(),
              "Can't name a table after file: '" + unnamed + "'!");
    std::string blanks = write("  .csv", "a\n1\n");
    EXPECT_EQ(raised([&] { loadTableFile(blanks, options, db); }).getMessage(),
              "Can't name a table after file: '" + blanks + "'!");
    // Blanks around the base name are trimmed, so " parts .csv" loads as parts.
    std::string padded = write(" parts .csv", "a\n1\n");
    loadTableFile(padded, options, db);
    ASSERT_EQ(db.getTableNumber(), 1);
    EXPECT_EQ(db.tableAt(0).getName(), "parts");
}

TEST_F(TableFilesTest, LaterFilesTableOfATakenNameIsReportedAndNothingOfItLoaded) {
    std::string first = write("A.csv", "id\n1\n");
    // B comes before the clashing A, yet the count stays 1, so when one of a file's tables
    // clashes, none of that file's tables is kept.
    std::string second = write("more.txt", "x\n\nB(y t)\nb\n\nA(id int)\n2\n");
    Database db;
    loadTableFile(first, options, db);
    Exception e = raised([&] { loadTableFile(second, options, db); });
    EXPECT_EQ(e.getMessage(),
              "Table 'A' of file '" + second + "' has the name of a table already loaded!");
    ASSERT_EQ(db.getTableNumber(), 1);
    EXPECT_EQ(rowsOf(db.tableAt(0)), (Rows{{"1"}}));
}

TEST_F(TableFilesTest, MissingFileAndFolderCannotBeOpened) {
    Database db;
    // A missing csv file, a folder and a missing non-csv file all give the same error.
    for (const std::string& name :
         {(folder / "missing.csv").string(), folder.string(), (folder / "missing.txt").string()}) {
        Exception e = raised([&] { loadTableFile(name, options, db); });
        EXPECT_EQ(e.getMessage(), "Can't open file: '" + name + "'!") << name;
    }
    EXPECT_EQ(db.getTableNumber(), 0);
}

TEST_F(TableFilesTest, MalformedFilesKeepTheirReaderReports) {
    Database db;
    std::string csv = write("bad.csv", "a,b\n1\n");
    // Each reader's error reaches the caller with its source intact: Csv for a short record,
    // Scribe for an unclosed heading.
    EXPECT_EQ(raised([&] { loadTableFile(csv, options, db); }).getSource(), "Csv");
    std::string relam = write("bad.txt", "x\n\nA(a t\n");
    EXPECT_EQ(raised([&] { loadTableFile(relam, options, db); }).getSource(), "Scribe");
    EXPECT_EQ(db.getTableNumber(), 0);
}

TEST_F(TableFilesTest, DashIsAFileWhereStandardInputIsTaken) {
    fs::path previous = fs::current_path();
    // Working inside the folder lets the relative path "-" name the file written there; with
    // dashIsStandardInput off it is opened as a file, and the old directory is restored before any
    // assertion can end the test.
    fs::current_path(folder);
    write("-", "x\n\nD(d t)\n1\n");
    Database db;
    options.dashIsStandardInput = false;
    loadTableFile("-", options, db);
    fs::current_path(previous);
    ASSERT_EQ(db.getTableNumber(), 1);
    EXPECT_EQ(db.tableAt(0).getName(), "D");
}

TEST_F(TableFilesTest, InputFileGivesItsFirstLineAsTheProgram) {
    // The first line comes back as the program and the second is skipped, so the table starts on
    // the third line.
    std::string file = write("in.txt", "project[a](A)\nignored\nA(a t, b t)\n1,2\n");
    Database db;
    EXPECT_EQ(loadInputFile(file, options, db), "project[a](A)");
    ASSERT_EQ(db.getTableNumber(), 1);
    EXPECT_EQ(rowsOf(db.tableAt(0)), (Rows{{"1", "2"}}));
}

}  // namespace
}  // namespace relam::cli
