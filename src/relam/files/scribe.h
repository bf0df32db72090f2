#pragma once

#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

#include "relam/model/database.h"
#include "safepointer.h"

namespace relam {

class ResultFile;
class TextCursor;

// The system's only contact with files: reads the input file into the shared database and
// writes the result file.
//
// The input is read in the text format (relam/files/textformat.h). The result: the text of the
// input file exactly as it was read, one more line end, then the first table of the database
// named "result".
//
// The Scribe holds one share of the database handle for its whole life.
class Scribe {
  public:
    explicit Scribe(SafePointer<Database>* d);
    ~Scribe();
    Scribe(const Scribe&) = delete;
    Scribe& operator=(const Scribe&) = delete;

    // Reads the named file, or standard input for an empty name: keeps line 1 as the expression
    // and adds every table block to the database, in file order. Raises "Can't open file:
    // '<name>'!" when the file cannot be opened, and the width error of Table::setRow for a row
    // line whose value count is not its table's, and the malformed-header report; the blocks
    // before the error stay in the database, and nothing after it is read.
    void load(std::string filename);

    std::string getExpression() const { return expression; }

    // Plans the result file that save(filename) will write (see ResultFile). Where it holds
    // what is written out of sight until it is complete (a regular file replaced or created),
    // the copy of the input goes there instead of staying in memory: called before load(), the
    // input is copied into it as it is read and never held whole; called after, the copy is
    // written from the text, which is then freed (values that point into it keep it). Raises
    // nothing: a target that cannot be written is reported by save(). A result file that
    // save() does not finish is dropped, at the latest with the Scribe, leaving an earlier file
    // as it was.
    void beginSave(std::string filename);

    // Writes the result to the named file, or to standard output for an empty name, the way
    // ResultFile plans it: a failed save leaves an earlier file as it was and creates none.
    // After beginSave(), `filename` must be the name it was given. Raises "Can't open file:
    // '<name>'!" when the target cannot be opened or created, "Can't write file: '<name>'!"
    // when writing fails (and when the copy of the input went into the file of another name),
    // and the database's lookup error when there is no table named "result".
    void save(std::string filename);

  private:
    // Reads the whole input and parses it; the text is kept for the copy in the result file.
    // `expectedSize` is room to reserve for the text, when its size is known.
    void read(std::istream& input, std::size_t expectedSize = 0);
    // Reads and parses the input a block at a time, appending every byte read to `copy` when it
    // is given; the input is read to its end only when parsing succeeds.
    void readInBlocks(std::istream& input, std::string* copy);
    // Reads and parses the input `blockBytes` at a time, writing every byte to `copy`; sets
    // `copied` to the bytes read. `expectedSize` is the input's size when it is a regular file,
    // else 0. A parsing error stops the read at once, so that an input that never ends is not
    // read on.
    void readCopying(std::istream& input, std::ostream& copy, std::size_t blockBytes,
                     std::size_t expectedSize, std::size_t& copied);
    // Ends the copy in the started file with its line end. A copy that did not all reach the
    // file leaves its stream failed, which save() reports.
    void endCopy(std::size_t copied);
    // The copy of the input (for a named input file) followed by the table named "result".
    void write(std::ostream& output);

    std::string inputfile;  // empty until load() runs, and for standard input
    std::string expression;
    SafePointer<Database>* database;
    // The input as read by load(), for the copy. Shared with the text arena, which keeps the
    // values' texts where they are in it.
    std::shared_ptr<const std::string> inputtext;
    // The result file planned by beginSave() or save(), and its name.
    std::unique_ptr<ResultFile> result;
    std::string resultname;
    // The result file while load() is to copy the input into it.
    struct StartedFile;
    std::unique_ptr<StartedFile> started;
    // The copy of the input is in `result` rather than in `inputtext`.
    bool copyInResult = false;
};

}  // namespace relam
