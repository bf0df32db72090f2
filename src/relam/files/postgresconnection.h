#pragma once

#include <functional>
#include <string>
#include <vector>

struct pg_conn;

namespace relam {

// One connection to a PostgreSQL server (or one that speaks its protocol), for reading only.
//
// The session is read-only, writes strings as the SQL standard does whatever the server's
// default (standard_conforming_strings, so that a quoted text means what it says), and writes
// doubles with 15 significant digits, as relam rounds an average. The password of the
// connection is never part of a report: libpq's messages, which may repeat the connection
// string, are cleaned of it.
class PostgresConnection {
  public:
    // Connects with `conninfo`, a libpq connection string or a postgresql:// URL. Raises
    // serverUnreachable when the server cannot be reached or refuses the login. Gives up on a
    // server that does not answer within 10 seconds, unless `conninfo` or PGCONNECT_TIMEOUT
    // says otherwise.
    explicit PostgresConnection(const std::string& conninfo);
    ~PostgresConnection();
    PostgresConnection(const PostgresConnection&) = delete;
    PostgresConnection& operator=(const PostgresConnection&) = delete;

    // The values of one row of an answer; a null pointer for SQL NULL.
    using RowHandler = std::function<void(const std::vector<const char*>& values,
                                          const std::vector<int>& lengths)>;

    // Runs the one statement `sql`, with `parameters` bound to $1, $2, ... (never written into
    // its text), and hands each row of the answer to `row` as it arrives, so that an answer
    // is never held twice. Returns the number of columns of the answer. Raises serverFailed
    // when the statement fails or the connection is lost; an exception of `row` cancels the
    // statement and passes on.
    int query(const std::string& sql, const std::vector<std::string>& parameters,
              const RowHandler& row);

    // `message` without the password of the connection.
    std::string scrub(std::string message) const;

  private:
    [[noreturn]] void failed(const std::string& message) const;

    pg_conn* connection = nullptr;
    // Every spelling of the password found in the connection string.
    std::vector<std::string> secrets;
};

// The spellings of the password that `conninfo` holds, as written and as libpq reads it.
std::vector<std::string> passwordsIn(const std::string& conninfo);

}  // namespace relam
