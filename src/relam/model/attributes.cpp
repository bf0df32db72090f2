/*
 * Implements comparison and combination of schemas over the ordered entry vector: subset in order,
 * difference, union without repeats, and prefixing names for a joined schema, plus lookups by name
 * and two renderings. Difference tests membership with EntrySet and union with a hash set; both
 * hash entries with AttributeHash, so their cost grows linearly with schema width.
 */
#include "relam/model/attributes.h"

#include <algorithm>
#include <unordered_set>

#include "relam/model/keyedhash.h"

namespace relam {

namespace {

// Membership in a list of entries: a plain scan for the usual few entries, a hash set once
// schemas grow wide, so that the algebra stays linear in their width.
class EntrySet {
  public:
    explicit EntrySet(const std::vector<Attribute>& entries) : list(&entries) {
        // Up to kScanLimit entries the set stays empty. Only the list's address is kept, so the
        // list must outlive this object.
        if (entries.size() > kScanLimit) set.insert(entries.begin(), entries.end());
    }
    bool contains(const Attribute& a) const {
        // This uses the same size test as the constructor, so the set is consulted exactly when it
        // was filled.
        if (list->size() > kScanLimit) return set.count(a) > 0;
        return std::find(list->begin(), list->end(), a) != list->end();
    }

  private:
    static constexpr std::size_t kScanLimit = 16;
    const std::vector<Attribute>* list;
    std::unordered_set<Attribute, AttributeHash> set;
};

}  // namespace

std::size_t AttributeHash::operator()(const Attribute& a) const {
    // Each text is hashed on its own and written as one word, type first, so the pair's order
    // counts.
    KeyedHasher hasher(hashKey());
    hasher.writeWord(hashText(a.getFirst()));
    hasher.writeWord(hashText(a.getSecond()));
    return static_cast<std::size_t>(hasher.finish());
}

Attributes::Attributes(const std::list<Attribute>& l) : attributes(l.begin(), l.end()) {}

void Attributes::setAttributes(const std::list<Attribute>& l) {
    attributes.insert(attributes.end(), l.begin(), l.end());
}

std::list<Attribute> Attributes::getAttributes() const {
    return std::list<Attribute>(attributes.begin(), attributes.end());
}

int Attributes::indexOf(const std::string& s) const {
    for (std::size_t i = 0; i < attributes.size(); ++i) {
        if (attributes[i].getSecond() == s) return static_cast<int>(i);
    }
    return -1;
}

std::string Attributes::getAttributeType(std::string s) const {
    int i = indexOf(s);
    // The empty text means there is no entry, but an entry whose type is empty gives the same
    // result.
    return i < 0 ? std::string() : at(i).getFirst();
}

std::string Attributes::getAttributesAsString() const {
    std::string text;
    for (std::size_t i = 0; i < attributes.size(); ++i) {
        if (i > 0) text += ", ";
        text += attributes[i].getSecond();
        text += ' ';
        text += attributes[i].getFirst();
    }
    // For (int, id), (text, name) this gives "id int, name text)", without an opening parenthesis.
    return text + ")";
}

bool Attributes::operator<=(const Attributes& a) const {
    // A longer schema cannot occur in order within a shorter one.
    if (attributes.size() > a.attributes.size()) return false;
    std::size_t cursor = 0;
    // Greedy matching: each entry of a matches the next unmatched entry of this schema, and taking
    // the earliest match never loses. For example, [x, y] against [y, x, z, y] matches x at a's
    // second entry and y at its fourth, giving true.
    for (const Attribute& entry : a.attributes) {
        if (cursor == attributes.size()) break;
        if (entry == attributes[cursor]) ++cursor;
    }
    return cursor == attributes.size();
}

Attributes Attributes::operator-(const Attributes& a) const {
    EntrySet drop(a.attributes);
    std::vector<Attribute> kept;
    for (const Attribute& entry : attributes) {
        if (!drop.contains(entry)) kept.push_back(entry);
    }
    return Attributes(std::move(kept));
}

Attributes Attributes::operator+(const Attributes& a) const {
    std::vector<Attribute> merged = attributes;
    // present also receives the entries taken from a, so an entry repeated in a is added once,
    // while repeats already in this schema are kept.
    std::unordered_set<Attribute, AttributeHash> present(attributes.begin(), attributes.end());
    for (const Attribute& entry : a.attributes) {
        if (present.insert(entry).second) merged.push_back(entry);
    }
    return Attributes(std::move(merged));
}

void Attributes::append(std::string n1, std::string n2, const Attributes& a) {
    std::vector<Attribute> merged;
    merged.reserve(attributes.size() + a.attributes.size());
    for (const Attribute& entry : attributes) {
        // With n1 "r", the entry (int, id) becomes (int, r.id).
        merged.emplace_back(entry.getFirst(), n1 + "." + entry.getSecond());
    }
    for (const Attribute& entry : a.attributes) {
        merged.emplace_back(entry.getFirst(), n2 + "." + entry.getSecond());
    }
    // Building the entries aside before assigning them keeps the old entries readable when a is
    // this same schema.
    attributes = std::move(merged);
}

std::ostream& operator<<(std::ostream& o, const Attributes& a) {
    o << '(';
    for (std::size_t i = 0; i < a.attributes.size(); ++i) {
        if (i > 0) o << ", ";
        o << a.attributes[i].getSecond() << ' ' << a.attributes[i].getFirst();
    }
    return o << ')';
}

}  // namespace relam
