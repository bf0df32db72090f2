#pragma once

// Running SQL scripts through the sqlite3 shell, for the tests of the SQL translation.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>

namespace relam::test {

inline bool sqliteAvailable() {
    return std::system("sqlite3 -version > /dev/null 2>&1") == 0;
}

inline std::string readWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream o;
    o << in.rdbuf();
    return o.str();
}

// What the sqlite3 shell writes for `script` on `database` (by default an empty one in
// memory), in quote mode with headers (texts in single quotes, NULL bare, values separated by
// ","), and what it reports.
inline std::pair<std::string, std::string> runSqlite(const std::string& script,
                                                     const std::string& database = ":memory:") {
    char folder[] = "/tmp/relam-sql-XXXXXX";
    if (mkdtemp(folder) == nullptr) return {"", "mkdtemp failed"};
    const std::string dir = folder;
    {
        std::ofstream out(dir + "/script.sql", std::ios::binary);
        out << script;
    }
    const std::string command = "sqlite3 -batch -quote -header '" + database + "' < " + dir +
                                "/script.sql > " + dir + "/out.txt 2> " + dir + "/err.txt";
    int status = std::system(command.c_str());
    std::pair<std::string, std::string> result{readWholeFile(dir + "/out.txt"),
                                               readWholeFile(dir + "/err.txt")};
    if (status != 0 && result.second.empty()) result.second = "sqlite3 failed to run";
    std::remove((dir + "/script.sql").c_str());
    std::remove((dir + "/out.txt").c_str());
    std::remove((dir + "/err.txt").c_str());
    rmdir(dir.c_str());
    return result;
}

}  // namespace relam::test
