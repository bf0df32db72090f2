#pragma once

#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

#include "relam/database.h"
#include "safepointer.h"

namespace relam {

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

    // Starts the result file that save(filename) will write, when the result replaces a regular
    // file (or creates one) through a temporary file, so that the copy of the input goes there
    // instead of staying in memory: called before load(), the input is copied into the file as
    // it is read and never held whole; called after, the copy is written from the text, which is
    // then freed (values that point into it keep it). Does nothing for standard output, for a
    // target written in place, or after a load() of standard input; raises nothing, and a failure
    // to start leaves save() to work as without it. A started file that save() does not finish
    // is removed, at the latest with the Scribe.
    void beginSave(std::string filename);

    // Writes the result to the named file, or to standard output for an empty name. A regular
    // file is written to a temporary file beside it and renamed over it only when complete, so a
    // failed save leaves an earlier file as it was; other targets (devices, pipes) are written
    // directly, and so is a file whose folder does not let us create the temporary file beside
    // it. Raises "Can't open file: '<name>'!" when the target cannot be opened or created,
    // "Can't write file: '<name>'!" when writing fails, and the database's lookup error when
    // there is no table named "result".
    void save(std::string filename);

  private:
    // Reads the whole input and parses it; the text is kept for the copy in the result file.
    // `expectedSize` is room to reserve for the text, when its size is known.
    void read(std::istream& input, std::size_t expectedSize = 0);
    // Reads and parses the input a block at a time, appending every byte read to `copy` when it
    // is given; the input is read to its end only when parsing succeeds.
    void readInBlocks(std::istream& input, std::string* copy);
    // Reads and parses the input `blockBytes` at a time, writing every byte to `copy`; sets
    // `copied` to the bytes read. A parsing error stops the read at once, so that an input
    // that never ends is not read on.
    void readCopying(std::istream& input, std::ostream& copy, std::size_t blockBytes,
                     std::size_t& copied);
    // Ends the copy in the started file with its line end; a copy that did not reach the file
    // is lost, which save() reports.
    void endCopy(std::size_t copied);
    // The copy of the input (for a named input file) followed by the table named "result".
    void write(std::ostream& output);
    void writeDirectly(const std::string& filename);
    // Writes the result to a temporary file beside `target` and renames it over the target once
    // it is complete. Returns false, leaving no file behind, when the folder lets us create no
    // file there or not rename it; raises, leaving no file behind either, when writing fails.
    // `filename` is the name the reports give.
    bool replaceFile(const std::string& target, bool existed, const std::string& filename);
    // Takes the copy of the input back from the file beginSave() started and removes that file,
    // for a save that cannot finish it. Does nothing when no file was started.
    void restoreCopy();
    // restoreCopy(), then raises "Can't write file: '<filename>'!" when the copy is lost.
    void takeBackCopy(const std::string& filename);

    std::string inputfile;  // empty until load() runs, and for standard input
    std::string expression;
    SafePointer<Database>* database;
    // The input as read by load(), for the copy. Shared with the text arena, which keeps the
    // values' texts where they are in it.
    std::shared_ptr<const std::string> inputtext;
    // The result file beginSave() started, holding the copy of the input in place of
    // `inputtext`.
    struct StartedFile;
    std::unique_ptr<StartedFile> started;
    // The copy of the input was in a started file that could not be read back.
    bool copyLost = false;
};

}  // namespace relam
