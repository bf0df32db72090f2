#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "csvtext.h"
#include "exception.h"
#include "relam/files/csv.h"
#include "tablemaker.h"
#include "trialseeds.h"

namespace relam {
namespace {

using test::makeTable;
using test::readCsvText;
using test::rowsOf;
using test::schemaOf;
using test::writeCsvText;

// What the writer makes, the reader reads back as the same table, and input written the way the
// writer writes comes back byte for byte.
TEST(CsvRoundTripTest, RoundTripsThroughTheWriter) {
    struct Case {
        const char* what;
        std::string canonical;
    };
    const Case cases[] = {
        {"plain", "a,b\n1,2\n3,4\n"},
        {"quoting", "a,\"b,c\"\n\"x,y\",\"q\"\"q\"\n\"line\nbreak\",\"cr\r\nlf\"\n"},
        {"blanks and empty fields", "\" a \",b\n, \n x ,\n"},
        {"one column with an empty value", "a\n\"\"\nz\n"},
        {"bytes that are not UTF-8", "a\n\xff\xfe\x80\n"},
        {"a first attribute name starting with a byte-order mark",
         "\"\xEF\xBB\xBF"
         "a\",b\n1,2\n"},
        {"header only", "a,b,c\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Table first = readCsvText(c.canonical);
        std::string written = writeCsvText(first);
        EXPECT_EQ(written, c.canonical);
        Table second = readCsvText(written);
        EXPECT_EQ(schemaOf(second), schemaOf(first));
        EXPECT_EQ(rowsOf(second), rowsOf(first));
    }
}

// The bytes that matter to the format, as pieces of random texts.
const std::string kPieces[] = {",", "\"", "\"\"", "\r",   "\n",          "\r\n",
                               " ", "a",  "b",    "\xff", "\xEF\xBB\xBF"};

std::string randomText(std::mt19937& random, int mostPieces) {
    std::string text;
    int pieces = static_cast<int>(random() % static_cast<unsigned>(mostPieces + 1));
    for (int i = 0; i < pieces; ++i) text += kPieces[random() % std::size(kPieces)];
    return text;
}

// Random tables of awkward names and values read back as written.
TEST(CsvRoundTripTest, RandomTablesRoundTrip) {
    for (unsigned seed : test::trialSeeds()) {
        std::mt19937 random(seed);
        std::vector<std::string> entries;
        int columns = 1 + static_cast<int>(random() % 3);
        for (int c = 0; c < columns; ++c) {
            // Different and not empty, but free to hold anything after the first byte.
            entries.push_back(std::string(1, static_cast<char>('a' + c)) + randomText(random, 3) +
                              " string");
        }
        test::Rows rows;
        int count = static_cast<int>(random() % 5);
        for (int r = 0; r < count; ++r) {
            rows.emplace_back();
            for (int c = 0; c < columns; ++c) rows.back().push_back(randomText(random, 4));
        }
        Table table = makeTable("T", entries, rows);
        std::string written = writeCsvText(table);
        SCOPED_TRACE("seed " + std::to_string(seed) + ", written '" + written + "'");
        Table back = readCsvText(written);
        EXPECT_EQ(schemaOf(back), schemaOf(table));
        EXPECT_EQ(rowsOf(back), rowsOf(table));
    }
}

// Whatever random input the reader accepts, the writer writes so that it reads back as the
// same table, and what the writer wrote it writes again unchanged.
TEST(CsvRoundTripTest, RandomInputThatReadsRoundTrips) {
    for (unsigned seed : test::trialSeeds()) {
        std::mt19937 random(seed);
        std::string input = randomText(random, 24);
        SCOPED_TRACE("seed " + std::to_string(seed) + ", input '" + input + "'");
        Table first("T", Attributes());
        try {
            first = readCsvText(input);
        } catch (const Exception& e) {
            EXPECT_EQ(e.getSource(), "Csv");
            continue;
        }
        std::string written = writeCsvText(first);
        Table second = readCsvText(written);
        EXPECT_EQ(schemaOf(second), schemaOf(first));
        EXPECT_EQ(rowsOf(second), rowsOf(first));
        EXPECT_EQ(writeCsvText(second), written);
    }
}

TEST(CsvRoundTripTest, WritesOtherInputInTheCanonicalForm) {
    std::string input = "\xEF\xBB\xBF\"a\",b\r\n\"1\",2\r\n\r\n1,2\r\n\"\",\"x\"";
    EXPECT_EQ(writeCsvText(readCsvText(input)), "a,b\n1,2\n\"\",x\n");
}

}  // namespace
}  // namespace relam
