#pragma once

#include <cstddef>
#include <list>
#include <string>
#include <string_view>
#include <vector>

#include "relam/model/attributes.h"
#include "relam/model/table.h"

// How results are named after their operands: the spelling of generated table names
// ("join(A, B)", "projection(R, a,b)") and of qualified attribute names ("A.x"), and the bounds
// on their length. Generated names nest their operands' names, so without a bound a short
// expression could make names of gigabytes.
namespace relam {

// The longest table or attribute name that relam makes from other names, in bytes.
constexpr std::size_t kLongestGeneratedName = 64 * 1024;
// The most bytes that the qualified attribute names of one table may take together.
constexpr std::size_t kLongestQualifiedNames = 1024 * 1024;

// The heads of generated table names, one for each operator that names its result after its
// operands.
namespace heads {
inline constexpr const char* kProjection = "projection";
inline constexpr const char* kSelect = "select";
inline constexpr const char* kProduct = "product";
inline constexpr const char* kJoin = "join";
inline constexpr const char* kUnion = "union";
inline constexpr const char* kMinus = "minus";
inline constexpr const char* kCut = "cut";
inline constexpr const char* kDivide = "divide";
inline constexpr const char* kSemijoin = "semijoin";
inline constexpr const char* kRightsemijoin = "rightsemijoin";
inline constexpr const char* kAntijoin = "antijoin";
inline constexpr const char* kLeftjoin = "leftjoin";
inline constexpr const char* kRightjoin = "rightjoin";
inline constexpr const char* kFulljoin = "fulljoin";
inline constexpr const char* kGroup = "group";
}  // namespace heads

// head + "(" + first + ", " + second + ")".
std::string callName(std::string_view head, std::string_view first, std::string_view second);
// The names separated by ",".
std::string nameList(const std::list<std::string>& names);

// t1's entries named t1's name + "." + name, then t2's named t2's name + "." + name; types are
// kept and nothing is merged. Raises, before building any name, when one of them would be
// longer than kLongestGeneratedName or all of them longer than kLongestQualifiedNames together.
Attributes qualifiedSchema(const Table& t1, const Table& t2);

// Whether some attribute of `a` equals one of `b` in type and name: what makes a natural join
// match rows, and name its attributes as they are, instead of forming the product.
bool shareAnAttribute(const Attributes& a, const Attributes& b);

// The names of the tables an evaluation passes around, kept as recipes and spelled out only
// when read. A result's name nests its operands' names ("join(A, join(B, C))"), so in a chain
// of n operands the names add up to some n^2/2 characters: built eagerly, they alone would cost
// seconds for 100,000 operands. A recipe costs a few bytes and knows its length, and spelling
// one costs its length.
//
// Recipes are numbered from 0 in the order they are made; they stay valid with the object.
class ResultNames {
  public:
    // A name given as text.
    int text(std::string name);
    // callName(head, the name `first`, the name `second`).
    int call(std::string head, int first, int second);
    // callName(head, the name `first`, tail).
    int call(std::string head, int first, std::string tail);

    // The length of the name spelled out, without spelling it; lengths past what memory could
    // hold are all the largest std::size_t.
    std::size_t length(int name) const;
    // The name spelled out. Raises when it is longer than kLongestGeneratedName, before any of
    // it is written. Iterative, so recipes may nest to any depth.
    std::string spell(int name) const;
    // The name spelled out when it is at most `limit` bytes long; otherwise its first `limit`
    // bytes followed by "...". Costs at most some `limit` steps, whatever the name's length.
    std::string abbreviated(int name, std::size_t limit) const;

  private:
    // A text when `first` is negative, else a call whose second part is `second`, or `tail`
    // when `second` is negative.
    struct Recipe {
        std::string head;
        int first;
        int second;
        std::string tail;
        std::size_t length;
    };
    int add(Recipe recipe);
    // Writes the name into `out` until it holds `limit` bytes or the name is written whole.
    void write(int name, std::size_t limit, std::string& out) const;

    std::vector<Recipe> recipes;
};

}  // namespace relam
