// relam over a PostgreSQL server that the test starts itself (see testserver.h): tables read
// as PostgreSQL types and writes them, programs run on the server against relam's own answers,
// and the failures a user meets (a wrong password, a missing table, a server down or gone).
// When the server cannot start, every test fails and says why.
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "cli/commandline.h"
#include "cli/sourcequery.h"
#include "cli/workbench.h"
#include "evaluationrules.h"
#include "exception.h"
#include "postgres/testserver.h"
#include "randomprograms.h"
#include "relam/expression/program.h"
#include "relam/files/postgressource.h"
#include "relam/model/database.h"
#include "relam/model/decimal.h"

namespace relam {
namespace {

test::TestServer* theServer = nullptr;

// Stops the server after the last test, whatever the tests gave.
class ServerEnvironment : public ::testing::Environment {
  public:
    void TearDown() override {
        delete theServer;
        theServer = nullptr;
    }
};
const ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new ServerEnvironment);

// Runs `sql` as the tests' user; fails the test when it fails.
void execute(const std::string& conninfo, const std::string& sql) {
    PGconn* connection = PQconnectdb(conninfo.c_str());
    ASSERT_EQ(PQstatus(connection), CONNECTION_OK) << PQerrorMessage(connection);
    PQsetNoticeProcessor(
        connection, [](void*, const char*) {}, nullptr);
    PGresult* result = PQexec(connection, sql.c_str());
    ExecStatusType status = PQresultStatus(result);
    std::string error = PQresultErrorMessage(result);
    PQclear(result);
    PQfinish(connection);
    ASSERT_TRUE(status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) << error << "\n" << sql;
}

// The course's tables, as a teacher would keep them: typed columns, a view, a table in a
// schema of its own, a name made in capitals without quotes, a view that fails when read.
const char kCourse[] =
    "CREATE TABLE S (id integer, name text, city varchar(20));"
    "INSERT INTO S VALUES (1, 'Smith', 'London'), (2, 'Jones', 'Paris'), (3, 'Blake', 'Paris'),"
    " (4, 'Clark', NULL);"
    "CREATE TABLE P (pno integer, price numeric(10,2), weight double precision, heavy boolean,"
    " since date);"
    "INSERT INTO P VALUES (1, 12.5, 0.1, false, '2024-01-31'), (2, 7, 17.25, true, NULL);"
    "CREATE VIEW parisians AS SELECT name FROM S WHERE city = 'Paris';"
    "CREATE SCHEMA archive; CREATE TABLE archive.S (id integer, name text);"
    "INSERT INTO archive.S VALUES (9, 'Adams');"
    "CREATE TABLE Suppliers (sno text); INSERT INTO Suppliers VALUES ('S1');"
    "CREATE VIEW broken AS SELECT 1 / (SELECT count(*) - count(*) FROM S) AS x;"
    "CREATE VIEW slow AS SELECT 'late'::text AS a FROM pg_sleep(30);";

// The server, started and loaded on first use.
test::TestServer& server() {
    if (theServer == nullptr) {
        theServer = new test::TestServer;
        if (theServer->start()) {
            execute(theServer->conninfo("postgres"),
                    "CREATE DATABASE course TEMPLATE template0 LC_COLLATE 'C' LC_CTYPE 'C'");
            execute(theServer->conninfo("course"), kCourse);
        }
    }
    return *theServer;
}

#define REQUIRE_SERVER()                                                                        \
    ASSERT_TRUE(server().problem().empty())                                                     \
        << "The test PostgreSQL server could not start, so relam's database tests cannot run: " \
        << server().problem()

// A table's rows as lines "v1|v2", NULL written <NULL>, in the table's order.
std::vector<std::string> lines(const Table& table) {
    std::vector<std::string> rows;
    for (int i = 0; i < table.getRowNumber(); ++i) {
        std::string line;
        for (int c = 0; c < table.getColumnNumber(); ++c) {
            const Data& value = table.rowValues(i)[c];
            line += (c > 0 ? "|" : "") +
                    (value.isText() ? std::string(value.textValue()) : std::string("<NULL>"));
        }
        rows.push_back(line);
    }
    return rows;
}

std::string schemaText(const Table& table) {
    std::ostringstream o;
    o << table.schema();
    return o.str();
}

Table loadFrom(PostgresSource& source, const std::string& name) {
    std::optional<Table> table = source.load(name);
    if (!table) throw std::runtime_error("no table " + name);
    return *table;
}

TEST(PostgresSource, ReadsTablesTypedAndWrittenAsPostgresNamesAndCastsThem) {
    REQUIRE_SERVER();
    auto connection = std::make_shared<PostgresConnection>(server().conninfo("course"));
    PostgresSource source(connection, false);

    Table p = loadFrom(source, "P");
    EXPECT_EQ(schemaText(p),
              "(pno integer, price numeric(10,2), weight double_precision, heavy boolean, since "
              "date)");
    EXPECT_EQ(lines(p), (std::vector<std::string>{"1|12.50|0.1|false|2024-01-31",
                                                  "2|7.00|17.25|true|<NULL>"}));
    struct Case {
        const char* name;
        const char* schema;
        std::vector<std::string> rows;
    };
    // An unquoted name made in capitals is kept in lower case, and found either way; a schema
    // names its tables with a point; a view reads as a table.
    const Case cases[] = {
        {"S",
         "(id integer, name text, city character_varying(20))",
         {"1|Smith|London", "2|Jones|Paris", "3|Blake|Paris", "4|Clark|<NULL>"}},
        {"s",
         "(id integer, name text, city character_varying(20))",
         {"1|Smith|London", "2|Jones|Paris", "3|Blake|Paris", "4|Clark|<NULL>"}},
        {"archive.s", "(id integer, name text)", {"9|Adams"}},
        {"Suppliers", "(sno text)", {"S1"}},
        {"parisians", "(name text)", {"Jones", "Blake"}},
    };
    for (const Case& c : cases) {
        Table table = loadFrom(source, c.name);
        EXPECT_EQ(table.getName(), c.name);
        EXPECT_EQ(schemaText(table), c.schema) << c.name;
        EXPECT_EQ(lines(table), c.rows) << c.name;
    }
    // Names that the server has not, some of them SQL themselves: bound, never run.
    for (const char* missing : {"nothere", "S; DROP TABLE S", "S' OR '1'='1", "\"S\"", "public."})
        EXPECT_FALSE(source.holds(missing)) << missing;
    EXPECT_EQ(lines(loadFrom(source, "S")).size(), 4u);

    PostgresSource schemaOnly(connection, true);
    Table empty = loadFrom(schemaOnly, "P");
    EXPECT_EQ(schemaText(empty), schemaText(p));
    EXPECT_EQ(empty.getRowNumber(), 0);
}

TEST(PostgresSource, ReadsOnlyTheTablesAProgramNames) {
    REQUIRE_SERVER();
    // `broken` fails when read: a program that does not name it never reads it.
    Database db;
    db.addSource(std::make_shared<PostgresSource>(
        std::make_shared<PostgresConnection>(server().conninfo("course")), false));
    Table result = evaluateProgram(parseProgram("project[name](S)"), db);
    EXPECT_EQ(result.getRowNumber(), 4);
    EXPECT_EQ(db.getTableNumber(), 1);
    Exception e = test::raised([&] { evaluateProgram(parseProgram("broken"), db); });
    EXPECT_EQ(e.getSource(), "Postgres");
    EXPECT_NE(e.getMessage().find("division by zero"), std::string::npos) << e.getMessage();
}

// One run of the command line, as relam's main runs it, writing the result to a file.
struct Outcome {
    int status;
    std::string result;  // the -o file, or "<none>" when there is none
    std::string report;  // standard error
};

class Workbench : public ::testing::Test {
  protected:
    void SetUp() override {
        folder = std::filesystem::path(::testing::TempDir()) /
                 ("relam-pg-" +
                  std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    std::string path(const std::string& name) const { return (folder / name).string(); }

    Outcome run(std::vector<std::string> arguments) {
        const std::string out = path("out.txt");
        std::filesystem::remove(out);
        arguments.insert(arguments.begin(), {"-o", out});
        auto parsed = cli::parseCommandLine(arguments);
        if (!std::holds_alternative<cli::Invocation>(parsed))
            return {2, "<none>", std::get<cli::UsageError>(parsed).problem};
        std::ostringstream console;
        std::ostringstream err;
        Outcome r{cli::runWorkbench(std::get<cli::Invocation>(parsed), nullptr, console, err), "",
                  err.str()};
        std::ifstream in(out, std::ios::binary);
        if (!in) {
            r.result = "<none>";
        } else {
            std::ostringstream text;
            text << in.rdbuf();
            r.result = text.str();
        }
        return r;
    }

    std::filesystem::path folder;
};

TEST_F(Workbench, AnSqliteFileTheServerAndTheServerAloneGiveTheSameAnswer) {
    REQUIRE_SERVER();
    const std::string file = path("course.db");
    const std::string create =
        "sqlite3 " + file +
        " \"CREATE TABLE S (id INTEGER, name TEXT, city VARCHAR(20)); INSERT INTO S VALUES "
        "(1, 'Smith', 'London'), (2, 'Jones', 'Paris'), (3, 'Blake', 'Paris'), (4, 'Clark', "
        "NULL);\"";
    ASSERT_EQ(std::system(create.c_str()), 0) << "the sqlite3 shell is needed";
    const std::string program = "π[name](σ[city = 'Paris'](S))";
    // The rows as a set: only a sort fixes their order.
    const std::vector<std::string> expected = {"Blake", "Jones", "name"};
    const std::vector<std::vector<std::string>> forms = {
        {"--format", "csv", "-e", program, file},
        {"--format", "csv", "-e", program, "--db", server().url("course")},
        {"--format", "csv", "-e", program, "--db", server().url("course"), "--on-server"},
        {"--format", "csv", "-e", program, "--db", server().conninfo("course"), "--on-server"},
    };
    for (const auto& form : forms) {
        Outcome r = run(form);
        EXPECT_EQ(r.status, 0) << form[4] << "\n" << r.report;
        std::vector<std::string> got;
        std::istringstream in(r.result);
        for (std::string line; std::getline(in, line);) got.push_back(line);
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, expected) << form.back();
    }
    // Sorted on the server, in the order relam sorts; the attributes and their types as relam
    // gives them; a program that reads an assignment.
    const std::string sorted = "Q = project[id, name](S); sort[name desc](Q)";
    Outcome local = run({"--format", "relam", "-e", sorted, "--db", server().url("course")});
    Outcome remote =
        run({"--format", "relam", "-e", sorted, "--db", server().url("course"), "--on-server"});
    EXPECT_EQ(local.status, 0) << local.report;
    EXPECT_EQ(remote.status, 0) << remote.report;
    EXPECT_EQ(local.result,
              "select[](result)\n\nresult(id integer, name text)\n1,Smith\n2,Jones\n4,Clark\n"
              "3,Blake\n\n");
    EXPECT_EQ(remote.result, local.result);
}

TEST_F(Workbench, FailuresReportClearlyAndLeaveNoResult) {
    REQUIRE_SERVER();
    const std::string secret = test::TestServer::kPassword;
    std::string wrongPassword = server().conninfo("course", "not-the-password");
    // libpq repeats a URL that it cannot read in its message, password and all.
    std::string unreadableUrl = "postgresql://relam:" + secret + "@[::1/course";
    struct Case {
        std::vector<std::string> arguments;
        std::string expected;  // in the report
    };
    const std::string down = "host=" + path("") + " port=5432 user=relam password=" + secret;
    const Case cases[] = {
        {{"-e", "S", "--db", wrongPassword}, "password authentication failed"},
        {{"-e", "S", "--db", wrongPassword, "--on-server"}, "password authentication failed"},
        {{"-e", "project[a](nothere)", "--db", server().url("course")},
         "There is no table named: 'nothere'!"},
        {{"-e", "project[a](nothere)", "--db", server().url("course"), "--on-server"},
         "There is no table named: 'nothere'!"},
        {{"-e", "S", "--db", down}, "Can't connect to the database server"},
        {{"-e", "S", "--db", down, "--on-server"}, "Can't connect to the database server"},
        {{"-e", "S", "--db", unreadableUrl}, "Can't connect to the database server"},
        {{"-e", "broken", "--db", server().url("course"), "--on-server"}, "division by zero"},
        {{"-e", "project[nope](S)", "--db", server().url("course"), "--on-server"},
         "Unknown attribute"},
    };
    for (const Case& c : cases) {
        Outcome r = run(c.arguments);
        const std::string shown = c.arguments[0] + " " + c.arguments[1];
        EXPECT_EQ(r.status, 1) << shown << "\n" << r.report;
        EXPECT_NE(r.report.find(c.expected), std::string::npos) << shown << "\n" << r.report;
        EXPECT_EQ(r.report.find(secret), std::string::npos) << r.report;
        EXPECT_EQ(r.result, "<none>") << shown;
        // The report is relam's one line and its advice, whatever libpq wrote: every line
        // after the first is indented.
        EXPECT_EQ(r.report.rfind("relam: error: ", 0), 0u) << r.report;
        std::istringstream lines(r.report);
        std::string line;
        std::getline(lines, line);
        while (std::getline(lines, line)) EXPECT_EQ(line.rfind("  ", 0), 0u) << r.report;
    }
    // A table of a FILE cannot be sent to the server.
    std::ofstream(path("T.csv")) << "a\n1\n";
    Outcome r = run({"-e", "T", "--db", server().url("course"), "--on-server", path("T.csv")});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.report.find("Table 'T' is not on the database server"), std::string::npos)
        << r.report;
}

TEST_F(Workbench, AServerGoneMidQueryIsReported) {
    REQUIRE_SERVER();
    // `slow` answers after 30 seconds; its backend is ended well before.
    for (bool onServer : {true, false}) {
        std::atomic<bool> done{false};
        std::thread killer([&] {
            const std::string admin = server().conninfo("postgres");
            for (int i = 0; i < 200 && !done; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                PGconn* c = PQconnectdb(admin.c_str());
                PGresult* result =
                    PQexec(c,
                           "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE "
                           "application_name = 'relam' AND wait_event = 'PgSleep'");
                int ended = PQntuples(result);
                PQclear(result);
                PQfinish(c);
                if (ended > 0) break;
            }
        });
        std::vector<std::string> arguments = {"-e", "slow", "--db", server().url("course")};
        if (onServer) arguments.push_back("--on-server");
        Outcome r = run(arguments);
        done = true;
        killer.join();
        EXPECT_EQ(r.status, 1) << r.report;
        EXPECT_NE(r.report.find("The database server failed"), std::string::npos) << r.report;
        EXPECT_EQ(r.report.find(test::TestServer::kPassword), std::string::npos) << r.report;
        EXPECT_EQ(r.result, "<none>");
    }
}

TEST_F(Workbench, ThePasswordIsInNoTranslationNorTrace) {
    REQUIRE_SERVER();
    const std::string secret = test::TestServer::kPassword;
    Outcome sql = run({"--sql", "-e", "project[name](select[city = 'Paris'](S))", "--db",
                       server().url("course")});
    EXPECT_EQ(sql.status, 0) << sql.report;
    // The query alone, which reads the server's table as texts.
    EXPECT_EQ(sql.result.rfind("WITH\n  \"S\" AS (SELECT CAST(\"id\" AS TEXT) AS \"id\"", 0), 0u)
        << sql.result;
    EXPECT_EQ(sql.result.find("INSERT"), std::string::npos) << sql.result;
    EXPECT_EQ(sql.result.find(secret), std::string::npos);
    Outcome traced = run({"--trace", "-e", "project[name](select[city = 'Paris'](S))", "--db",
                          server().url("course")});
    EXPECT_EQ(traced.status, 0) << traced.report;
    EXPECT_NE(traced.report.find("Jones"), std::string::npos) << traced.report;
    EXPECT_EQ(traced.report.find(secret), std::string::npos);
    EXPECT_EQ(traced.result.find(secret), std::string::npos);
}

TEST(PostgresConnection, PasswordsAreFoundInEverySpelling) {
    struct Case {
        const char* conninfo;
        std::vector<std::string> secrets;  // each must be among those found
    };
    const Case cases[] = {
        {"postgresql://u:p%40ss@host/db", {"p%40ss", "p@ss"}},
        {"postgres://u:plain@[::1/db", {"plain"}},
        {"host=h password=kv-secret dbname=d", {"kv-secret"}},
        {"host=h password = 'with blank' dbname=d", {"with blank"}},
        {"postgresql://u@h/db?password=q%2Bsecret&sslmode=disable", {"q%2Bsecret", "q+secret"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> found = passwordsIn(c.conninfo);
        for (const std::string& secret : c.secrets)
            EXPECT_NE(std::find(found.begin(), found.end(), secret), found.end())
                << c.conninfo << " hides " << secret;
    }
}

// Names and values that SQL quotes, and a database that reads backslashes in quoted texts
// as escapes: what relam sends means what the program says.
TEST_F(Workbench, NamesAndValuesReachTheServerQuoted) {
    REQUIRE_SERVER();
    execute(server().conninfo("postgres"),
            "CREATE DATABASE legacy TEMPLATE template0 LC_COLLATE 'C' LC_CTYPE 'C'");
    execute(server().conninfo("postgres"),
            "ALTER DATABASE legacy SET standard_conforming_strings = off");
    execute(server().conninfo("legacy"),
            "CREATE TABLE \"we\"\"ird\" (\"c\"\"d\" text, w text);"
            "INSERT INTO \"we\"\"ird\" VALUES (E'back\\\\', 'x'), ('it''s', 'y'), ('--', 'z')");
    const std::string url = server().url("legacy");
    const std::vector<std::string> programs = {
        "project[w](select[c\"d = 'back\\'](we\"ird))",
        "select[w != 'x'](we\"ird)",
        "select[c\"d != '--'](we\"ird)",
    };
    for (const std::string& program : programs) {
        Outcome local = run({"--format", "csv", "-e", program, "--db", url});
        Outcome remote = run({"--format", "csv", "-e", program, "--db", url, "--on-server"});
        EXPECT_EQ(local.status, 0) << program << "\n" << local.report;
        EXPECT_EQ(remote.status, 0) << program << "\n" << remote.report;
        EXPECT_EQ(remote.result, local.result) << program;
        EXPECT_NE(local.result.find('\n'), local.result.rfind('\n')) << program << ": no rows";
    }
}

// Random programs over random tables: relam's evaluation of the tables it reads from the
// server, and the server's answer to the program's query, give the same rows.
// Random programs run by relam over the server's tables and on the server itself give the same
// rows; with `bags`, over tables that hold repeated rows, evaluated and translated under bags and
// compared as multisets.
void randomProgramsOnServer(bool bags) {
    REQUIRE_SERVER();
    EvaluationRules rules = evaluationRules();
    rules.bags = bags;
    ScopedEvaluationRules scope(rules);
    const std::string database = bags ? "randombags" : "random";
    execute(server().conninfo("postgres"),
            "CREATE DATABASE " + database + " TEMPLATE template0 LC_COLLATE 'C' LC_CTYPE 'C'");
    const std::string conninfo = server().conninfo(database);
    auto connection = std::make_shared<PostgresConnection>(conninfo);
    unsigned tableSets = 20;
    unsigned programsPerSet = 20;
    if (const char* n = std::getenv("RELAM_PROPERTY_TRIALS"))
        tableSets = std::max(1u, static_cast<unsigned>(std::strtoul(n, nullptr, 10)) / 50);
    std::size_t compared = 0;
    std::size_t refused = 0;
    int failures = 0;
    std::set<std::string> operatorsMet;
    for (unsigned set = 1; set <= tableSets; ++set) {
        test::Generator tableGenerator(1000 + set);
        std::vector<Table> tables = tableGenerator.tables(bags);
        // The numbers as numeric, a typed column the queries must read as text.
        std::string load = "DROP TABLE IF EXISTS \"R\", \"S\", \"T\", \"U\", \"N\";";
        for (const Table& t : tables) {
            const bool numbers = t.getName() == "N";
            load += "CREATE TABLE \"" + t.getName() + "\" (";
            for (int c = 0; c < t.getColumnNumber(); ++c) {
                load += (c > 0 ? ", \"" : "\"") + t.schema().at(c).getSecond() + "\" " +
                        (numbers && c == 1 ? "numeric" : "text");
            }
            load += ");";
            for (int i = 0; i < t.getRowNumber(); ++i) {
                load += "INSERT INTO \"" + t.getName() + "\" VALUES (";
                // The empty text stands for NULL, which an input table may now hold.
                for (int c = 0; c < t.getColumnNumber(); ++c) {
                    const std::string value(t.rowValues(i)[c].textValue());
                    load += (c > 0 ? ", " : "") +
                            (value.empty() ? std::string("NULL") : test::quotedText(value));
                }
                load += ");";
            }
        }
        execute(conninfo, load);
        if (::testing::Test::HasFatalFailure()) return;
        for (unsigned p = 0; p < programsPerSet; ++p) {
            const unsigned seed = set * 1000 + p;
            test::Generator generator(seed);
            test::Expr expr = generator.program(3);
            Table expected("", Attributes());
            try {
                Database db;
                db.addSource(std::make_shared<PostgresSource>(connection, false));
                expected = evaluateProgram(parseProgram(expr.text), db);
            } catch (const Exception&) {
                ++refused;
                continue;
            }
            Table answer("", Attributes());
            try {
                Database db;
                auto source = std::make_shared<PostgresSource>(connection, true);
                db.addSource(source);
                answer = cli::runOnServer(parseProgram(expr.text), db, *source);
            } catch (const Exception& e) {
                ADD_FAILURE() << "seed " << seed << ": " << expr.text << "\n" << e.getMessage();
                if (++failures > 3) return;
                continue;
            }
            ++compared;
            std::vector<std::string> want = lines(expected);
            std::vector<std::string> got = lines(answer);
            // A sort of every attribute orders the rows wholly where each key holds numbers
            // only or texts only (a mix is no one order, see the README): then the order must
            // match too.
            bool ordered = !expr.sortKeys.empty() && expr.sortKeys.size() == expr.attributes.size();
            for (const std::string& key : expr.sortKeys) {
                const int at = expected.schema().indexOf(key);
                std::set<bool> kinds;
                for (int i = 0; i < expected.getRowNumber() && at >= 0; ++i)
                    kinds.insert(readDecimal(expected.rowValues(i)[at].textValue()).has_value());
                ordered = ordered && at >= 0 && kinds.size() <= 1;
            }
            if (!ordered) {
                std::sort(want.begin(), want.end());
                std::sort(got.begin(), got.end());
            }
            std::vector<std::string> wantNames, gotNames;
            for (const Attribute& a : expected.schema().entries())
                wantNames.push_back(a.getSecond());
            for (const Attribute& a : answer.schema().entries()) gotNames.push_back(a.getSecond());
            if (want != got || wantNames != gotNames) {
                std::ostringstream o;
                o << "seed " << seed << ": " << expr.text << "\nrelam:\n";
                for (const std::string& l : lines(expected)) o << "  " << l << "\n";
                o << "server:\n";
                for (const std::string& l : lines(answer)) o << "  " << l << "\n";
                ADD_FAILURE() << o.str();
                if (++failures > 3) return;
            }
            for (const char* word : {"select[", "project[", "join[", "group[", "sort[", "divide[",
                                     "union[", "minus[", "leftjoin[", "product["}) {
                if (expr.text.find(word) != std::string::npos) operatorsMet.insert(word);
            }
        }
    }
    EXPECT_EQ(failures, 0);
    EXPECT_GE(compared * 10, (compared + refused) * 6) << compared << " compared";
    EXPECT_EQ(operatorsMet.size(), 10u);
    std::printf("compared %zu programs%s, %zu refused by relam\n", compared,
                bags ? " over bags" : "", refused);
}

TEST(OnServer, RandomProgramsGiveRelamsRows) {
    randomProgramsOnServer(false);
}

TEST(OnServer, RandomProgramsOverBagsGiveRelamsRows) {
    randomProgramsOnServer(true);
}

}  // namespace
}  // namespace relam
