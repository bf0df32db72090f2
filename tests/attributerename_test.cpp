/*
 * Tests how attribute renamings are read and applied. readAttributeRenames turns a comma-separated
 * parameter into from/to pairs, renamesAttributes tells a renaming text from a table name, and
 * renameAttributes applies every pair to a table at once. Each refusal is checked through
 * expectRaises with the source "TableAction", the operator's signature and the exact message. kR
 * is shared by the cases, and its schema is checked afterwards to be unchanged.
 */
#include "relam/operators/attributerename.h"

#include <gtest/gtest.h>

#include <string>

#include "relam/operators/tableaction.h"
#include "tablemaker.h"

namespace relam {
namespace {

using test::expectRaises;
using test::makeTable;
using test::rowsOf;
using test::schemaOf;

// Every refusal carries this signature, so a change to renameAttributes' parameters must change
// this text as well.
const char* const kSignature = "Table renameAttributes(const Table&, std::string, bool = true)";

const Table kR = makeTable("R", {"a int", "b string", "c int"}, {{"1", "x", "2"}, {"3", "y", "4"}});

TEST(ReadAttributeRenames, ReadsEveryArrow) {
    // Both arrow directions and their single-character forms are read: "e <- f" renames f to e.
    // Spaces around items and arrows are trimmed, and "i-j" stays one name because a lone hyphen
    // is no arrow.
    std::vector<AttributeRename> renames =
        readAttributeRenames(" a->b , c \u2192 d, e <- f,g\u2190h, i-j -> k ");
    std::vector<std::pair<std::string, std::string>> read;
    for (const AttributeRename& r : renames) read.emplace_back(r.from, r.to);
    EXPECT_EQ(read, (std::vector<std::pair<std::string, std::string>>{
                        {"a", "b"}, {"c", "d"}, {"f", "e"}, {"h", "g"}, {"i-j", "k"}}));
}

TEST(ReadAttributeRenames, TellsRenamingsFromTableNames) {
    // "a -> b -> c" counts as a renaming here even though readAttributeRenames refuses it below,
    // so telling the two apart needs only an arrow somewhere in the text.
    for (const char* text : {"a -> b", "b <- a", "a\u2192b", "b\u2190a", "a -> b -> c"})
        EXPECT_TRUE(renamesAttributes(text)) << text;
    // A space inside the arrow ("- >") or a bare "<" or ">" leaves no arrow, so such text reads as
    // a table name.
    for (const char* text : {"", "Emp", "E-1", "a > b", "a < b", "a - > b"})
        EXPECT_FALSE(renamesAttributes(text)) << text;
}

TEST(ReadAttributeRenames, ReportsItemsThatAreNotOneRenaming) {
    const std::string invalid = "Invalid renaming, expected 'old -> new' or 'new <- old': ";
    struct Case {
        const char* parameter;
        std::string reason;
    };
    // Each message quotes the offending item trimmed: "a -> " is reported as 'a ->', and a
    // trailing comma yields the empty item ''.
    const Case kCases[] = {
        {"", "No attribute to rename!"},     {"a b", invalid + "'a b'!"},
        {"a -> b,", invalid + "''!"},        {"a -> ", invalid + "'a ->'!"},
        {"<- a", invalid + "'<- a'!"},       {"a -> b -> c", invalid + "'a -> b -> c'!"},
        {"a <-> b", invalid + "'a <-> b'!"},
    };
    for (const Case& c : kCases) {
        expectRaises([&] { readAttributeRenames(c.parameter); }, "TableAction", kSignature,
                     c.reason);
    }
}

TEST(RenameAttributes, RenamesAllAtOnceAndKeepsTypesRowsAndName) {
    struct Case {
        const char* parameter;
        const char* schema;
    };
    static const Case kCases[] = {
        {"a -> id", "(id int, b string, c int)"},
        {"id <- a, c \u2192 z", "(id int, b string, z int)"},
        // All at once: swaps and rotations need no spare name.
        {"a -> b, b -> a", "(b int, a string, c int)"},
        {"a -> b, b -> c, c -> a", "(b int, c string, a int)"},
        {"a -> a", "(a int, b string, c int)"},
    };
    for (const Case& c : kCases) {
        Table result = renameAttributes(kR, c.parameter, true);
        EXPECT_EQ(schemaOf(result), c.schema) << c.parameter;
        // Only names change: the rows and their order must equal kR's.
        EXPECT_EQ(rowsOf(result), rowsOf(kR)) << c.parameter;
        EXPECT_EQ(result.getName(), "R") << c.parameter;
    }
    // The renames above leave kR itself untouched, so each call builds a new table.
    EXPECT_EQ(schemaOf(kR), "(a int, b string, c int)");
}

TEST(RenameAttributes, ReportsUnknownRepeatedAndCollidingNames) {
    struct Case {
        Table t;
        const char* parameter;
        const char* reason;
    };
    // "a -> b" collides because b keeps its name, whereas "a -> b, b -> a" passes because the
    // check looks at the names after every renaming at once.
    const Case kCases[] = {
        {kR, "x -> y", "Unknown attribute: 'x'!"},
        {kR, "a -> y, a -> z", "Attribute renamed twice: 'a'!"},
        {kR, "y <- a, z <- a", "Attribute renamed twice: 'a'!"},
        {kR, "a -> b", "Duplicate attribute name: 'b'!"},
        {kR, "a -> z, b -> z", "Duplicate attribute name: 'z'!"},
        // A name the table repeats may stay repeated, but nothing may join it.
        {makeTable("T", {"a int", "a string", "b int"}), "b -> a",
         "Duplicate attribute name: 'a'!"},
    };
    for (const Case& c : kCases) {
        expectRaises([&] { renameAttributes(c.t, c.parameter, true); }, "TableAction", kSignature,
                     c.reason);
    }
    // The first of repeated names is renamed; the others are left alone.
    EXPECT_EQ(schemaOf(renameAttributes(makeTable("T", {"a int", "a string"}), "a -> b", true)),
              "(b int, a string)");
}

}  // namespace
}  // namespace relam
