#pragma once

#include <sys/types.h>

#include <memory>
#include <ostream>
#include <string>

namespace relam {

class DescriptorBuffer;

// Reserves `size` bytes of disk for the open file `fd` without changing its size or its bytes;
// returns 0, or the errno value of the refusal.
using ReserveSpace = int (*)(int fd, off_t size);
// The reservation of the system: fallocate() that keeps the size.
int reserveWithFallocate(int fd, off_t size);

// What the tests replace to reach paths that a healthy system does not take.
struct ResultFileSeams {
    ReserveSpace reserve = reserveWithFallocate;
    // False acts as a file system without unnamed temporary files (O_TMPFILE).
    bool unnamedTemporaries = true;
    // False acts as a folder that refuses new files.
    bool newFilesBeside = true;
};

// The result file of one run, written so that a failed run leaves an earlier file byte for
// byte and creates no file. It is planned once, from what the name names when the run starts:
// - an empty name, or a name for the file that standard output already is: written to
//   standard output where it stands (appended to, never truncated or replaced);
// - an existing regular file (a symbolic link counts as the file it names): replaced, keeping
//   its mode and, where permitted, its owner and group;
// - nothing (not even a dangling link): created with the mode of a new file;
// - anything else (a device, a pipe, a dangling link): opened and written in place by
//   stream(), as an ordinary program would.
// A replaced or created file is written to a temporary file beside it, unnamed where the file
// system offers that and otherwise hidden as ".relam-<12 hex digits>" and mode 0600 (removed
// on SIGINT, SIGTERM and SIGHUP; see unfinishedfile.h), then given its final mode and renamed
// over the target by commit(). Where the folder refuses new files (or, at the end, the
// rename), an existing file is written in place by commit(), from the temporary file (kept
// elsewhere), only once the disk space for all of it is reserved. Every step after the plan works
// on open descriptors, never on the path again.
//
// Every failure is one of the reports of a save: "Can't open file: '<name>'!" when the target
// cannot be opened or created, "Can't write file: '<name>'!" when the bytes cannot all reach it.
class ResultFile {
  public:
    // Plans the writing of `name`. Raises nothing: a target that cannot be written is reported
    // by stream() or commit(), so that the failures of the run before them come first.
    explicit ResultFile(const std::string& name, ResultFileSeams seams = ResultFileSeams());
    // Abandons what was not committed.
    ~ResultFile();
    ResultFile(const ResultFile&) = delete;
    ResultFile& operator=(const ResultFile&) = delete;

    // Whether what is written stays out of sight until commit(): only then may the stream be
    // written before the run is known to succeed.
    bool holdsBack() const;

    // The stream that receives the result; raises "Can't open file" when the target cannot be
    // opened or created, and "Can't write file" for an existing file that has nowhere to be
    // written first.
    std::ostream& stream();

    // Makes what was written the result file; raises "Can't write file" when any byte did not
    // reach it (the earlier file is then as it was) and "Can't open file" when a new file could
    // not be put in place. Call at most once.
    void commit();

    // Drops what was written: the earlier file stays as it was and no file is left. A target
    // written in place keeps whatever reached it.
    void abandon() noexcept;

  private:
    enum class Way { StandardOutput, InPlace, Replace, Create };

    void planFile(const std::string& path);
    // The temporary file beside the target, else (for a file replaced) one in the temporary
    // folder, from which commit() writes the target in place.
    void stage();
    int openUnnamedIn(int folder) const;
    int openHiddenIn(int folder);
    // Gives the staged file its final mode and renames it over the target; false when the
    // folder refuses.
    bool putInPlace();
    bool linkHidden();
    // Copies the staged file over the target, once its space is reserved.
    void writeInPlace();

    std::string name;
    ResultFileSeams seams;
    Way way = Way::InPlace;
    bool openFailed = false;
    int folder = -1;   // the target's folder, for a file replaced or created
    std::string base;  // the target's name in it
    int target = -1;   // the file replaced, open for writing; a target written in place
    int staged = -1;   // the temporary file
    bool stagedBeside = false;
    std::string hidden;  // the staged file's name beside the target, while it has one
    mode_t finalMode = 0;
    uid_t owner = 0;
    gid_t group = 0;
    std::unique_ptr<DescriptorBuffer> buffer;
    std::unique_ptr<std::ostream> out;
};

}  // namespace relam
