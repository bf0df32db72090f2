#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

namespace relam::test {

// A folder of the running test's own, for tests of code that reads and writes files: a fixture
// calls makeFolder() in SetUp() and removeFolder() in TearDown(), and finds its files through
// path(). The folder is named after `prefix` and the test, so that tests never share files.
class ScratchFolder {
  protected:
    void makeFolder(const std::string& prefix) {
        // A parameterized test's name ends in "/<index>".
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(name.begin(), name.end(), '/', '_');
        folder = std::filesystem::path(::testing::TempDir()) / (prefix + name);
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    // Removes the folder and all in it, giving back the rights a test may have taken from it.
    void removeFolder() {
        std::error_code ignored;
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(folder, ignored);
    }

    std::string path(const std::string& name) const { return (folder / name).string(); }

    static void writeFile(const std::string& p, const std::string& text) {
        std::ofstream(p, std::ios::binary) << text;
    }
    static std::string readFile(const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // The names in the folder, sorted, so that a file left behind shows.
    std::vector<std::string> listing() const {
        std::vector<std::string> names;
        for (const std::filesystem::directory_entry& e :
             std::filesystem::directory_iterator(folder))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    std::filesystem::path folder;
};

}  // namespace relam::test
