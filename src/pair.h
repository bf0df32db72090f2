#pragma once

#include <utility>

// A record of two values. As a schema entry, `first` is the attribute's type and `second` its
// name.
template <typename F, typename S>
class Pair {
  public:
    Pair(F f, S s) : first(std::move(f)), second(std::move(s)) {}

    F getFirst() const { return first; }
    S getSecond() const { return second; }

    bool operator==(const Pair& p) const { return first == p.first && second == p.second; }
    bool operator!=(const Pair& p) const { return !(*this == p); }

  private:
    F first;
    S second;
};
