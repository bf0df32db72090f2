#pragma once

#include <cstring>
#include <initializer_list>
#include <string>

namespace relam {

// A client library opened when a run first needs it rather than when the program starts: the
// SQLite library, libpq and libedit serve only the runs that read a database or run the shell,
// and linking them made every run load them and all they depend on (libpq alone pulls in
// about thirty libraries: TLS, Kerberos, LDAP), some 20 ms of every start, more than a run of
// thousands of rows takes.
//
// A library once opened stays loaded until the process ends: libraries such as OpenSSL, which
// libpq loads, register exit handlers that must find their code still mapped.
class SharedLibrary {
  public:
    // Opens the first of the `sonames` (searched as the dynamic linker searches for the
    // libraries a program links) that loads.
    explicit SharedLibrary(std::initializer_list<const char*> sonames);
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    // Sets `function` to the library's function `name`; a library without it counts as not
    // loaded, with `name` as the reason.
    template <typename Function>
    void bind(Function& function, const char* name) {
        void* symbol = find(name);
        static_assert(sizeof function == sizeof symbol, "a function's address fits a pointer");
        // dlsym gives an object pointer; POSIX guarantees that it holds a function's address.
        std::memcpy(&function, &symbol, sizeof function);
    }

    // Whether the library and every function bound so far were found.
    bool loaded() const { return failure.empty(); }
    // Why not: the dynamic linker's report.
    const std::string& reason() const { return failure; }

  private:
    void* find(const char* name);

    void* handle = nullptr;
    std::string failure;
};

}  // namespace relam
