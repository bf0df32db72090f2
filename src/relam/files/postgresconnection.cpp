/*
 * Wraps one PostgreSQL connection, calling libpq through functions looked up at run time in a
 * shared library, so the program runs without libpq until a connection is actually made. Before
 * connecting, the constructor collects every spelling of the password in the connection string,
 * and each error text then goes through scrub before it is raised. query sends one statement with
 * bound parameters and switches to single-row mode. It hands each row to the caller's handler and
 * drains every remaining result before raising the first error seen. An exception from the handler
 * cancels the statement on the server, drains the results and passes on.
 */
#include "relam/files/postgresconnection.h"

#include <libpq-fe.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <memory>
#include <new>

#include "errors.h"
#include "relam/files/sharedlibrary.h"

namespace relam {

namespace {

// The functions of libpq that a connection calls, from the library opened on first use (see
// sharedlibrary.h).
struct Libpq {
    SharedLibrary library{"libpq.so.5"};
    decltype(&PQcancel) cancel = nullptr;
    decltype(&PQclear) clear = nullptr;
    decltype(&PQconnectdbParams) connectdbParams = nullptr;
    decltype(&PQconninfoFree) conninfoFree = nullptr;
    decltype(&PQconninfoParse) conninfoParse = nullptr;
    decltype(&PQerrorMessage) errorMessage = nullptr;
    decltype(&PQexec) exec = nullptr;
    decltype(&PQfinish) finish = nullptr;
    decltype(&PQfreeCancel) freeCancel = nullptr;
    decltype(&PQfreemem) freemem = nullptr;
    decltype(&PQgetCancel) getCancel = nullptr;
    decltype(&PQgetResult) getResult = nullptr;
    decltype(&PQgetisnull) getisnull = nullptr;
    decltype(&PQgetlength) getlength = nullptr;
    decltype(&PQgetvalue) getvalue = nullptr;
    decltype(&PQnfields) nfields = nullptr;
    decltype(&PQresultErrorField) resultErrorField = nullptr;
    decltype(&PQresultErrorMessage) resultErrorMessage = nullptr;
    decltype(&PQresultStatus) resultStatus = nullptr;
    decltype(&PQsendQueryParams) sendQueryParams = nullptr;
    decltype(&PQsetNoticeProcessor) setNoticeProcessor = nullptr;
    decltype(&PQsetSingleRowMode) setSingleRowMode = nullptr;
    decltype(&PQstatus) status = nullptr;

    // Each pointer is bound by its libpq symbol name. In the code shown, passwordsIn and the
    // constructor check library.loaded() before calling any of them.
    Libpq() {
        library.bind(cancel, "PQcancel");
        library.bind(clear, "PQclear");
        library.bind(connectdbParams, "PQconnectdbParams");
        library.bind(conninfoFree, "PQconninfoFree");
        library.bind(conninfoParse, "PQconninfoParse");
        library.bind(errorMessage, "PQerrorMessage");
        library.bind(exec, "PQexec");
        library.bind(finish, "PQfinish");
        library.bind(freeCancel, "PQfreeCancel");
        library.bind(freemem, "PQfreemem");
        library.bind(getCancel, "PQgetCancel");
        library.bind(getResult, "PQgetResult");
        library.bind(getisnull, "PQgetisnull");
        library.bind(getlength, "PQgetlength");
        library.bind(getvalue, "PQgetvalue");
        library.bind(nfields, "PQnfields");
        library.bind(resultErrorField, "PQresultErrorField");
        library.bind(resultErrorMessage, "PQresultErrorMessage");
        library.bind(resultStatus, "PQresultStatus");
        library.bind(sendQueryParams, "PQsendQueryParams");
        library.bind(setNoticeProcessor, "PQsetNoticeProcessor");
        library.bind(setSingleRowMode, "PQsetSingleRowMode");
        library.bind(status, "PQstatus");
    }
};

// A function-local static is built on the first call, and C++ makes that initialisation
// thread-safe. Every later call shares the one library handle and its bound functions.
const Libpq& pq() {
    static const Libpq opened;
    return opened;
}

// A deleter, so that a Result frees its PGresult through the PQclear looked up at run time.
struct ResultClearer {
    void operator()(PGresult* result) const { pq().clear(result); }
};
using Result = std::unique_ptr<PGresult, ResultClearer>;

// Installed as the notice processor so that server notices, which libpq prints to standard error
// by default, are dropped.
void ignoreNotice(void*, const char*) {}

// Set for every session; the texts are fixed, nothing of the user's is in them.
const char kSessionSettings[] =
    "SET standard_conforming_strings = on; SET extra_float_digits = 0; "
    "SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY";

// Decodes each %XX hex escape and keeps every other character. "p%40ss" becomes "p@ss", while a
// '%' not followed by two hex digits, as in "50%", stays as written.
std::string percentDecoded(const std::string& text) {
    std::string decoded;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() &&
            std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            decoded += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            decoded += text[i];
        }
    }
    return decoded;
}

// A report's reason on one line: libpq ends its messages with a line end and indents the
// lines after the first.
std::string oneLine(const std::string& message) {
    std::string line;
    bool blank = false;
    // Runs of blanks, tabs and line ends become one space. Leading and trailing ones are dropped,
    // so "FATAL:  no\n\tDETAIL" gives "FATAL: no DETAIL".
    for (char c : message) {
        if (c == '\n' || c == '\r' || c == '\t' || c == ' ') {
            blank = true;
            continue;
        }
        if (blank && !line.empty()) line += ' ';
        blank = false;
        line += c;
    }
    return line;
}

}  // namespace

// Collects distinct, non-empty spellings. libpq's own parse is used only when the library loaded,
// and the textual scans below run in every case.
std::vector<std::string> passwordsIn(const std::string& conninfo) {
    std::vector<std::string> found;
    auto add = [&found](const std::string& secret) {
        if (!secret.empty() && std::find(found.begin(), found.end(), secret) == found.end())
            found.push_back(secret);
    };
    if (pq().library.loaded()) {
        char* error = nullptr;
        if (PQconninfoOption* options = pq().conninfoParse(conninfo.c_str(), &error)) {
            for (PQconninfoOption* option = options; option->keyword != nullptr; ++option) {
                if (std::string(option->keyword) == "password" && option->val != nullptr)
                    add(option->val);
            }
            pq().conninfoFree(options);
        }
        pq().freemem(error);
    }
    // As written, also where libpq cannot read the string (and may repeat it in its message):
    // the user information of a URL, and every "password=" value.
    std::size_t scheme = conninfo.find("://");
    std::size_t at = conninfo.rfind('@');
    if (scheme != std::string::npos && at != std::string::npos && at > scheme) {
        std::string user = conninfo.substr(scheme + 3, at - scheme - 3);
        // Only the first colon splits the user from the password, so a password may also hold ':'.
        std::size_t colon = user.find(':');
        if (colon != std::string::npos) {
            add(user.substr(colon + 1));
            // Both forms are kept, since a message may repeat the escaped text "p%40ss" or the
            // decoded "p@ss".
            add(percentDecoded(user.substr(colon + 1)));
        }
    }
    for (std::size_t key = conninfo.find("password"); key != std::string::npos;
         key = conninfo.find("password", key + 1)) {
        // Skips the eight letters of "password" and any blanks. An occurrence not followed by '='
        // is some other word and is passed over.
        std::size_t value = conninfo.find_first_not_of(" \t", key + 8);
        if (value == std::string::npos || conninfo[value] != '=') continue;
        value = conninfo.find_first_not_of(" \t", value + 1);
        if (value == std::string::npos) continue;
        // A value ends at a blank, a tab or the '&' that separates URL query parameters.
        std::size_t end = conninfo.find_first_of(" \t&", value);
        std::string raw = conninfo.substr(value, end == std::string::npos ? end : end - value);
        add(raw);
        add(percentDecoded(raw));
        // For a quoted keyword value such as password='a b', raw is only "'a", so the text between
        // the quotes, "a b", is added as well.
        if (raw.size() >= 2 && raw.front() == '\'') {
            std::size_t close = conninfo.find('\'', value + 1);
            add(conninfo.substr(value + 1, close == std::string::npos ? close : close - value - 1));
        }
    }
    // The longest first, so that no part of a longer spelling is left behind.
    std::sort(found.begin(), found.end(),
              [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    return found;
}

PostgresConnection::PostgresConnection(const std::string& conninfo)
    : secrets(passwordsIn(conninfo)) {
    if (!pq().library.loaded())
        throw errors::serverUnreachable("libpq, the PostgreSQL client library, is not installed (" +
                                        pq().library.reason() + ")");
    // Later keywords win, so what the connection string says comes last.
    std::vector<const char*> keywords;
    std::vector<const char*> values;
    // With the variable set, no connect_timeout is passed, so libpq's default taken from
    // PGCONNECT_TIMEOUT applies.
    if (std::getenv("PGCONNECT_TIMEOUT") == nullptr) {
        keywords.push_back("connect_timeout");
        values.push_back("10");
    }
    keywords.push_back("application_name");
    values.push_back("relam");
    // The last argument of PQconnectdbParams, 1, makes libpq expand this dbname value as a whole
    // connection string or URL. Its keywords then override the ones before it.
    keywords.push_back("dbname");
    values.push_back(conninfo.c_str());
    // Both arrays end with a null entry, as PQconnectdbParams requires.
    keywords.push_back(nullptr);
    values.push_back(nullptr);
    connection = pq().connectdbParams(keywords.data(), values.data(), 1);
    // libpq returns a null connection only when it cannot allocate one.
    if (connection == nullptr) throw std::bad_alloc();
    if (pq().status(connection) != CONNECTION_OK) {
        // The message belongs to the connection, so it is copied and scrubbed before finish frees
        // it.
        std::string reason = scrub(oneLine(pq().errorMessage(connection)));
        pq().finish(connection);
        connection = nullptr;
        throw errors::serverUnreachable(reason);
    }
    pq().setNoticeProcessor(connection, ignoreNotice, nullptr);
    // PQexec runs the three statements of the string in order and returns the last result, or the
    // result of the first statement that fails.
    Result settings(pq().exec(connection, kSessionSettings));
    if (!settings || pq().resultStatus(settings.get()) != PGRES_COMMAND_OK) {
        std::string reason = scrub(oneLine(pq().errorMessage(connection)));
        pq().finish(connection);
        connection = nullptr;
        throw errors::serverUnreachable(reason);
    }
}

// This runs only for a fully constructed object, whose connection the constructor left open.
PostgresConnection::~PostgresConnection() {
    pq().finish(connection);
}

std::string PostgresConnection::scrub(std::string message) const {
    // secrets is sorted longest first by passwordsIn. Each match is masked with eight asterisks,
    // and the search resumes after the mask.
    for (const std::string& secret : secrets) {
        for (std::size_t at = message.find(secret); at != std::string::npos;
             at = message.find(secret, at)) {
            message.replace(at, secret.size(), "********");
            at += 8;
        }
    }
    return message;
}

void PostgresConnection::failed(const std::string& message) const {
    throw errors::serverFailed(scrub(oneLine(message)));
}

// values points into `parameters`, which outlive the call. Null type and format arrays let the
// server infer the parameter types and request text results.
int PostgresConnection::query(const std::string& sql, const std::vector<std::string>& parameters,
                              const RowHandler& row) {
    std::vector<const char*> values;
    for (const std::string& parameter : parameters) values.push_back(parameter.c_str());
    // A zero return means the statement could not be sent at all.
    if (pq().sendQueryParams(connection, sql.c_str(), static_cast<int>(values.size()), nullptr,
                             values.data(), nullptr, nullptr, 0) == 0)
        failed(pq().errorMessage(connection));
    // Row by row, so that an answer of many rows is not held by libpq as a whole first.
    pq().setSingleRowMode(connection);
    int columns = 0;
    std::string error;
    std::vector<const char*> fields;
    std::vector<int> lengths;
    // The loop runs until getResult returns null, which libpq requires before the connection can
    // take another command.
    while (PGresult* raw = pq().getResult(connection)) {
        Result result(raw);
        ExecStatusType status = pq().resultStatus(raw);
        if (status == PGRES_SINGLE_TUPLE || status == PGRES_TUPLES_OK) {
            columns = pq().nfields(raw);
            // In single-row mode the closing PGRES_TUPLES_OK holds no row, only the column count,
            // so an empty answer still reports its columns. Once an error is recorded, later rows
            // are drained without reaching the handler.
            if (status == PGRES_TUPLES_OK || !error.empty()) continue;
            // Both vectors are reset for each row, so a NULL cell stays a null pointer and length
            // 0.
            fields.assign(static_cast<std::size_t>(columns), nullptr);
            lengths.assign(static_cast<std::size_t>(columns), 0);
            for (int c = 0; c < columns; ++c) {
                if (pq().getisnull(raw, 0, c)) continue;
                fields[static_cast<std::size_t>(c)] = pq().getvalue(raw, 0, c);
                lengths[static_cast<std::size_t>(c)] = pq().getlength(raw, 0, c);
            }
            try {
                row(fields, lengths);
            } catch (...) {
                // A failed cancel request is ignored; draining below still waits for the server to
                // finish.
                if (PGcancel* cancel = pq().getCancel(connection)) {
                    char ignored[256];
                    pq().cancel(cancel, ignored, sizeof ignored);
                    pq().freeCancel(cancel);
                }
                // The current result is freed first, and every remaining one is drained so the
                // connection can be used again.
                result.reset();
                while (PGresult* rest = pq().getResult(connection)) pq().clear(rest);
                throw;
            }
        } else if (status != PGRES_COMMAND_OK && error.empty()) {
            // The primary message is preferred because it holds no SQLSTATE or context lines. The
            // full result message and then the connection's message are the fallbacks, and only
            // the first error is kept.
            const char* primary = pq().resultErrorField(raw, PG_DIAG_MESSAGE_PRIMARY);
            error = primary != nullptr ? primary : pq().resultErrorMessage(raw);
            if (error.empty()) error = pq().errorMessage(connection);
        }
    }
    // A connection lost without any error result would otherwise pass as success.
    if (error.empty() && pq().status(connection) != CONNECTION_OK)
        error = pq().errorMessage(connection);
    if (!error.empty()) failed(error);
    return columns;
}

}  // namespace relam
