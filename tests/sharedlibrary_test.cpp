/*
 * Checks SharedLibrary, which is given candidate library names, binds named functions to function
 * pointers and reports through loaded() and reason() whether the library and each requested
 * function were found.
 */
#include "relam/files/sharedlibrary.h"

#include <gtest/gtest.h>

#include <cstring>

namespace relam {
namespace {

TEST(SharedLibrary, BindsTheFunctionsOfTheFirstLibraryThatLoads) {
    // The first name cannot be found, so the second, the C library, serves; its strlen must return
    // 5 for "relam".
    SharedLibrary library{"librelam-no-such-library.so.9", "libc.so.6"};
    decltype(&std::strlen) length = nullptr;
    library.bind(length, "strlen");
    ASSERT_TRUE(library.loaded()) << library.reason();
    ASSERT_NE(length, nullptr);
    EXPECT_EQ(length("relam"), 5u);
}

TEST(SharedLibrary, AMissingLibraryOrFunctionSaysWhich) {
    SharedLibrary missing{"librelam-no-such-library.so.9"};
    // The pointer starts non-null, so the expected nullptr shows that bind clears it when no
    // library loaded.
    decltype(&std::strlen) length = &std::strlen;
    missing.bind(length, "strlen");
    EXPECT_FALSE(missing.loaded());
    EXPECT_EQ(length, nullptr);
    EXPECT_NE(missing.reason().find("librelam-no-such-library.so.9"), std::string::npos)
        << missing.reason();

    SharedLibrary libc{"libc.so.6"};
    decltype(&std::strlen) absent = nullptr;
    libc.bind(absent, "relam_no_such_function");
    // The library itself is found here, as in the first test, yet one missing function makes
    // loaded() false.
    EXPECT_FALSE(libc.loaded());
    EXPECT_NE(libc.reason().find("relam_no_such_function"), std::string::npos) << libc.reason();
}

}  // namespace
}  // namespace relam
