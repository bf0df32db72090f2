# The first step of the sqlite3 side of the benchmark: splits a relam input file into one
# CSV file per table (t1.csv, t2.csv, ... in dir) and writes dir/load.sql, a sqlite3 script
# that creates each table with its attribute names and imports its file.
#
#     awk -v dir=DIR -f split.awk INPUT
#
# Columns are TEXT because relam compares values as exact texts ("7" and "07" differ).
# The importing script must set `.mode ascii` and `.separator "," "\n"` first, so that .import
# splits at every comma and takes values as they stand, without CSV quoting.

NR <= 2 { next }  # the expression and the line after it

!in_block {
    if ($0 == "") next  # blank lines between blocks
    open = index($0, "(")
    name = substr($0, 1, open - 1)
    attributes = substr($0, open + 1)
    sub(/\)$/, "", attributes)
    count = split(attributes, entries, ", ")
    columns = ""
    for (i = 1; i <= count; i++) {
        split(entries[i], words, " ")
        columns = columns (i > 1 ? ", " : "") "\"" words[1] "\" TEXT"
    }
    tables++
    csv = dir "/t" tables ".csv"
    printf "CREATE TABLE \"%s\"(%s);\n.import %s %s\n", name, columns, csv, name > (dir "/load.sql")
    printf "" > csv  # a table without rows still gets its (empty) file
    in_block = 1
    next
}

$0 == "" {
    close(csv)
    in_block = 0
    next
}

{ print > csv }
