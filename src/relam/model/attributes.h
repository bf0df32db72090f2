#pragma once

#include <initializer_list>
#include <list>
#include <ostream>
#include <string>
#include <vector>

#include "pair.h"

namespace relam {

// A schema entry: first is the attribute's type, second its name.
using Attribute = Pair<std::string, std::string>;

// Hashes schema entries for the standard unordered containers, keyed as names are (see
// keyedhash.h): an input chooses them.
struct AttributeHash {
    std::size_t operator()(const Attribute& a) const;
};

// The schema of a table: its (type, name) entries in order. Entries may repeat; lookups by
// name take the first entry of that name. Entries are compared as whole pairs, exactly.
class Attributes {
  public:
    Attributes() = default;
    explicit Attributes(const std::list<Attribute>& l);
    explicit Attributes(std::vector<Attribute> entries) : attributes(std::move(entries)) {}
    Attributes(std::initializer_list<Attribute> entries) : attributes(entries) {}

    // Appends copies of the entries of l after the existing ones.
    void setAttributes(const std::list<Attribute>& l);
    std::list<Attribute> getAttributes() const;
    int getSize() const { return static_cast<int>(attributes.size()); }

    // The type of the first entry named s; the empty text when there is none.
    std::string getAttributeType(std::string s) const;
    // The position of the first entry named s; -1 when there is none.
    int indexOf(const std::string& s) const;

    // "name type, name type)": an attribute list as a header writes it after its "(".
    std::string getAttributesAsString() const;

    // Same entries in the same order.
    bool operator==(const Attributes& a) const { return attributes == a.attributes; }
    bool operator!=(const Attributes& a) const { return !(*this == a); }
    // Every entry of this schema occurs in a, in the same relative order.
    bool operator<=(const Attributes& a) const;
    // The entries of this schema, in order, except those equal to an entry of a.
    Attributes operator-(const Attributes& a) const;
    // This schema, then each entry of a that the schema being built lacks, in a's order.
    Attributes operator+(const Attributes& a) const;
    // Replaces the entries by this schema's entries named n1 + "." + name, followed by t's
    // entries named n2 + "." + name; types are kept and nothing is merged.
    void append(std::string n1, std::string n2, const Attributes& a);

    // The entries without a copy.
    const std::vector<Attribute>& entries() const { return attributes; }
    const Attribute& at(int i) const { return attributes[static_cast<std::size_t>(i)]; }
    void push(Attribute entry) { attributes.push_back(std::move(entry)); }

    // "(name type, name type)"; "()" for a schema without entries.
    friend std::ostream& operator<<(std::ostream& o, const Attributes& a);

  private:
    std::vector<Attribute> attributes;
};

}  // namespace relam
