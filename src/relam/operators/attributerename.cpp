/*
 * Parses rename parameters and applies them to tables. readRenaming picks the form: any arrow
 * means attribute renamings, read item by item by readRename; otherwise a colon or a closing
 * parenthesised list gives a new table name plus every attribute's new name; a single slash is
 * refused; and anything else is a new table name. renameAttributes and renamePositionally build a
 * new schema and pass every row position, in order, to rowsAt. SourceLocator turns character
 * offsets into the positions that errors are placed at.
 */
#include "relam/operators/attributerename.h"

#include <string_view>
#include <unordered_map>

#include "errors.h"
#include "relam/operators/parameterlist.h"
#include "relam/operators/rowpicking.h"
#include "relam/operators/tableaction.h"

namespace relam {

namespace {

// One spelling of an arrow. pointsRight is true when the old name stands on its left.
struct Arrow {
    std::string_view text;
    bool pointsRight;
};

const Arrow kArrows[] = {
    {"->", true}, {"\u2192", true}, {"<-", false}, {"\u2190", false}, {"\u27a1", true},
};

// Counts every occurrence of every spelling in the item and accepts only a total of exactly one.
// For example, "a <-> b" holds both "<-" and "->", so it counts 2 and is refused, as is "a -> b ->
// c".
AttributeRename readRename(const std::string& item) {
    const Arrow* found = nullptr;
    std::size_t at = std::string::npos;
    int arrows = 0;
    for (const Arrow& arrow : kArrows) {
        for (std::size_t p = item.find(arrow.text); p != std::string::npos;
             p = item.find(arrow.text, p + arrow.text.size())) {
            ++arrows;
            found = &arrow;
            at = p;
        }
    }
    std::string_view text(item);
    // When the count is not 1, both sides stay empty, so the throw below happens before `found`,
    // which is null when no arrow was seen, is read.
    std::string_view before = arrows == 1 ? trimBlanks(text.substr(0, at)) : std::string_view();
    std::string_view after =
        arrows == 1 ? trimBlanks(text.substr(at + found->text.size())) : std::string_view();
    if (before.empty() || after.empty()) throw errors::invalidRenaming(item);
    // "a -> b" and "b <- a" both give from a to b: for a left arrow, the text after it is the old
    // name.
    if (found->pointsRight) return {std::string(before), std::string(after), Position()};
    return {std::string(after), std::string(before), Position()};
}

std::vector<AttributeRename> readAttributeRenames(const std::string& parameter,
                                                  SourceLocator& locator) {
    // Each item keeps its offset in `parameter`, so that every renaming is placed at its own item.
    std::vector<ListItem> items = listItemsAt(parameter);
    if (items.empty()) throw errors::noAttributeToRename();
    std::vector<AttributeRename> renames;
    for (const ListItem& item : items) {
        renames.push_back(readRename(item.text));
        renames.back().at = locator.at(item.offset);
    }
    return renames;
}

}  // namespace

std::vector<AttributeRename> readAttributeRenames(const std::string& parameter) {
    // Positions are counted within the parameter text alone.
    SourceLocator locator(parameter);
    return readAttributeRenames(parameter, locator);
}

// A new table name, refused when it holds what the textbooks' renamings are written with.
std::string tableName(std::string_view name) {
    if (name.find_first_of("(),/") != std::string_view::npos)
        throw errors::invalidTableName(std::string(name));
    return std::string(name);
}

// The names of "x, y, z", none empty.
std::vector<std::string> positionalNames(std::string_view list, std::string_view whole) {
    // Each name is trimmed. A name holding ":" is refused as well, since it would look like radb's
    // form.
    std::vector<std::string> names;
    const std::vector<ListItem> items = listItemsAt(std::string(list));
    for (const ListItem& item : items) {
        const std::string_view name = trimBlanks(item.text);
        if (name.empty() || name.find_first_of("():/") != std::string_view::npos)
            throw errors::invalidTableName(std::string(whole));
        names.emplace_back(name);
    }
    // "T()" or a trailing "," names fewer attributes than written.
    if (names.empty() || trimBlanks(list).back() == ',')
        throw errors::invalidTableName(std::string(whole));
    return names;
}

Renaming readRenaming(const std::string& parameter, SourceLocator& locator) {
    // The whole renaming is placed at the parameter's first character. Its lists stay empty until
    // a branch fills them.
    Renaming renaming{parameter, locator.at(0), {}, {}, {}};
    // Arrows are tested first, so any parameter holding an arrow is read as attribute renamings,
    // even one with a colon or parentheses.
    if (renamesAttributes(parameter)) {
        renaming.attributes = readAttributeRenames(parameter, locator);
        return renaming;
    }
    const std::string_view text = trimBlanks(parameter);
    const std::size_t colon = text.find(':');
    const std::size_t open = text.find('(');
    const std::size_t slash = text.find('/');
    if (colon != std::string_view::npos) {
        // radb's "T: *" renames the table, "T: x, y" its attributes too.
        renaming.relation = tableName(trimBlanks(text.substr(0, colon)));
        const std::string_view rest = trimBlanks(text.substr(colon + 1));
        // "T: *" leaves `positional` empty, so only the table is renamed.
        if (rest != "*") renaming.positional = positionalNames(rest, text);
    } else if (open != std::string_view::npos && text.back() == ')') {
        renaming.relation = tableName(trimBlanks(text.substr(0, open)));
        // This is the text between "(" and the final ")". For example, in "T(x, y)", open is 1 and
        // the size is 7, so substr(2, 4) gives "x, y".
        renaming.positional = positionalNames(text.substr(open + 1, text.size() - open - 2), text);
    } else if (slash != std::string_view::npos &&
               text.find('/', slash + 1) == std::string_view::npos) {
        // Only a single "/" gets this report. Two or more fall through to tableName, which refuses
        // them.
        throw errors::renamingWithoutDirection(std::string(trimBlanks(text.substr(0, slash))),
                                               std::string(trimBlanks(text.substr(slash + 1))));
    } else {
        renaming.relation = tableName(text);
    }
    return renaming;
}

Table renamePositionally(const Table& t, const std::string& relation,
                         const std::vector<std::string>& names) {
    // The width is checked before any name, so a short list reports the width rather than a
    // duplicate.
    if (static_cast<int>(names.size()) != t.getColumnNumber())
        throw errors::positionalRenameWidth(names.size(), t.getColumnNumber());
    std::vector<Attribute> entries = t.schema().entries();
    std::unordered_map<std::string, int> uses;
    for (std::size_t p = 0; p < entries.size(); ++p) {
        if (++uses[names[p]] > 1) throw errors::duplicateAttributeName(names[p]);
        // Only the name part (second) is replaced; the first component of each attribute is kept.
        entries[p] = Attribute(entries[p].getFirst(), names[p]);
    }
    // All row positions in order, so rowsAt keeps every row in its place.
    std::vector<int> all(static_cast<std::size_t>(t.getRowNumber()));
    for (std::size_t i = 0; i < all.size(); ++i) all[i] = static_cast<int>(i);
    return rowsAt(t, all, relation, Attributes(std::move(entries)));
}

bool renamesAttributes(const std::string& parameter) {
    // Any spelling anywhere in the text counts, including one inside a quoted name.
    for (const Arrow& arrow : kArrows) {
        if (parameter.find(arrow.text) != std::string::npos) return true;
    }
    return false;
}

Table renameAttributes(const Table& t, std::string parameter, bool l) {
    // The arrows are read first, then the renamings are applied by the overload below.
    return renameAttributes(t, readAttributeRenames(parameter), l);
}

Table renameAttributes(const Table& t, const std::vector<AttributeRename>& renames, bool) {
    NameIndex names(t.schema());
    std::vector<Attribute> entries = t.schema().entries();
    // Every old name is looked up in t's schema, so the renamings happen at once: a -> b,
    // b -> a swaps the two.
    std::vector<bool> renamed(entries.size(), false);
    std::vector<int> positions;
    for (const AttributeRename& r : renames) {
        // The lookup raises at the renaming's own position when the old name is not in t's schema.
        int p = attributePosition(names, r.from, errors::signatures::kRenameAttributes, r.at);
        // The same attribute is named by two renamings. This is caught here, before anything is
        // renamed.
        if (renamed[static_cast<std::size_t>(p)])
            throw errors::attributeRenamedTwice(r.from).placedAt(r.at.line, r.at.column);
        renamed[static_cast<std::size_t>(p)] = true;
        positions.push_back(p);
    }
    for (std::size_t k = 0; k < renames.size(); ++k) {
        // The new names are given only after every lookup, so a later renaming never sees an
        // earlier one's result.
        Attribute& entry = entries[static_cast<std::size_t>(positions[k])];
        entry = Attribute(entry.getFirst(), renames[k].to);
    }
    // A new name may not be shared with any other attribute of the result; names the table
    // repeated before, and leaves alone, stay as they were.
    std::unordered_map<std::string, int> uses;
    // Names are counted after renaming, and only the new names are checked. For example, for
    // schema (a, b), the renaming a -> b counts b twice and raises.
    for (const Attribute& a : entries) ++uses[a.getSecond()];
    for (const AttributeRename& r : renames) {
        if (uses[r.to] > 1) throw errors::duplicateAttributeName(r.to);
    }

    // Every row is kept, in order, under the renamed schema and t's own name.
    std::vector<int> all(static_cast<std::size_t>(t.getRowNumber()));
    for (std::size_t i = 0; i < all.size(); ++i) all[i] = static_cast<int>(i);
    return rowsAt(t, all, t.getName(), Attributes(std::move(entries)));
}

}  // namespace relam
