// The DuckDB side of the benchmark: loads the CSV files that split.awk wrote, runs one query and
// writes its rows to a file, through DuckDB's Node API with its default settings (all cores).
//
//     node duckdb_job.mjs PEERS FOLDER QUERY_FILE OUTPUT
//
// PEERS is the folder where the bench installed the Node package (@duckdb/node-api), apart from
// the product and its tests.
// FOLDER holds load.sql (as split.awk writes it for sqlite3) and the tables' CSV files. Each
// table is read the way a DuckDB user reads a CSV file, with the types DuckDB detects; the
// generated values are plain numbers or words, never quoted, so the texts come back unchanged.
// The rows are written as relam and the sqlite3 job write them: values separated by ", ", NULL
// as NULL, in the query's order.

import { readFileSync, statSync } from "node:fs";
import { createRequire } from "node:module";
import { join } from "node:path";

const [peers, folder, queryFile, output] = process.argv.slice(2);
if (!output) {
    console.error("usage: node duckdb_job.mjs PEERS FOLDER QUERY_FILE OUTPUT");
    process.exit(2);
}
const { DuckDBInstance } = createRequire(join(peers, "package.json"))("@duckdb/node-api");

// Names come from the generated inputs, but are quoted as SQL names all the same.
const name = (text) => '"' + text.replaceAll('"', '""') + '"';
const literal = (text) => "'" + text.replaceAll("'", "''") + "'";

// load.sql pairs each CREATE TABLE "T"("a" TEXT, ...); with a line `.import FILE T`.
function loadStatements() {
    const statements = [];
    let columns = null;
    let table = null;
    for (const line of readFileSync(`${folder}/load.sql`, "utf8").split("\n")) {
        const create = line.match(/^CREATE TABLE "([^"]*)"\((.*)\);$/);
        if (create) {
            table = create[1];
            columns = [...create[2].matchAll(/"([^"]*)" TEXT/g)].map((m) => m[1]);
            continue;
        }
        const load = line.match(/^\.import (\S+) /);
        if (!load) continue;
        const file = load[1];
        if (statSync(file).size === 0) {
            const typed = columns.map((c) => `${name(c)} VARCHAR`).join(", ");
            statements.push(`CREATE TABLE ${name(table)}(${typed})`);
        } else {
            const names = columns.map(literal).join(", ");
            statements.push(
                `CREATE TABLE ${name(table)} AS SELECT * FROM read_csv(${literal(file)}, ` +
                    `header = false, delim = ',', quote = '', escape = '', names = [${names}])`,
            );
        }
    }
    return statements;
}

const instance = await DuckDBInstance.create(":memory:");
const connection = await instance.connect();
for (const statement of loadStatements()) await connection.run(statement);
const query = readFileSync(queryFile, "utf8").trim();
// DuckDB's CSV writer separates values with one character, so each row is joined into one text
// first: its values as texts, NULL as NULL, separated by ", ", and written without quoting.
const lines =
    `SELECT concat_ws(', ', *COLUMNS(*)) FROM ` +
    `(SELECT COALESCE(CAST(COLUMNS(*) AS VARCHAR), 'NULL') FROM (${query}))`;
await connection.run(`COPY (${lines}) TO ${literal(output)} (FORMAT csv, HEADER false, QUOTE '')`);
