/*
 * Writes a result to standard output or to a named file, so that a created or replaced file
 * changes only once the whole result is written. The constructor picks a Way: StandardOutput for
 * an empty name or a name that is standard output itself, Replace for an existing regular file and
 * Create for a name that does not exist, even as a dangling link. For Replace and Create, planFile
 * opens the folder and stage opens a staging file, which stream returns. commit must come after
 * writing: it flushes, then renames the staged file over the name or, for Replace, copies it into
 * the original file. abandon, also run by the destructor, closes everything and removes any hidden
 * file, so an uncommitted result never appears.
 */
#include "relam/files/resultfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <random>

#include "errors.h"
#include "exception.h"
#include "relam/files/descriptorbuffer.h"
#include "relam/files/signalblock.h"
#include "relam/files/unfinishedfile.h"

namespace relam {

namespace {

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool isStandardOutput(const struct stat& file) {
    struct stat out {};
    return ::fstat(STDOUT_FILENO, &out) == 0 && sameFile(out, file);
}

// The umask can only be read by setting it, so it is set to 0 and restored at once. A mask of 022
// gives 0644.
mode_t newFileMode() {
    mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// A name of fixed length, whatever the result's name: the result's name may be as long as the
// file system allows.
std::string hiddenName() {
    // Seeded once per process from random_device mixed with the clock.
    static std::mt19937_64 random(
        std::random_device{}() ^
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    // ".relam-" plus 12 hex digits and the NUL is 20 bytes, within the 24. The mask keeps 48 bits,
    // exactly 12 hex digits.
    char text[24];
    std::snprintf(text, sizeof text, ".relam-%012llx",
                  static_cast<unsigned long long>(random() & 0xffffffffffffULL));
    return text;
}

// Splits `path` into its folder and its last name; the folder of a bare name is ".".
void split(const std::string& path, std::string& folder, std::string& last) {
    // "/a" splits into "/" and "a". "dir/" gives an empty last name, which planFile refuses.
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        folder = ".";
        last = path;
        return;
    }
    folder = slash == 0 ? "/" : path.substr(0, slash);
    last = path.substr(slash + 1);
}

int openFolder(const char* path) {
    // O_PATH opens the folder only as an anchor for the *at calls, so no read permission on it is
    // needed.
    return ::open(path, O_PATH | O_DIRECTORY | O_CLOEXEC);
}

const char* temporaryFolder() {
    const char* folder = std::getenv("TMPDIR");
    // Only an absolute TMPDIR is used.
    return folder != nullptr && folder[0] == '/' ? folder : "/tmp";
}

std::string descriptorPath(int fd) {
    // Through this path an unnamed file can be stat'ed and linked to a name.
    return "/proc/self/fd/" + std::to_string(fd);
}

void closeAndForget(int& fd) noexcept {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

constexpr std::size_t kCopyBytes = 1 << 20;

}  // namespace

// FALLOC_FL_KEEP_SIZE reserves blocks without changing the file's size. The call is retried on
// EINTR, and any other failure returns its errno.
int reserveWithFallocate(int fd, off_t size) {
    if (size <= 0) return 0;
    while (::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, size) != 0) {
        if (errno != EINTR) return errno;
    }
    return 0;
}

ResultFile::ResultFile(const std::string& name, ResultFileSeams seams) : name(name), seams(seams) {
    if (name.empty()) {
        way = Way::StandardOutput;
        return;
    }
    struct stat file {};
    // stat follows links, so a link to standard output or to a regular file is judged by its
    // target.
    if (::stat(name.c_str(), &file) == 0) {
        if (isStandardOutput(file)) {
            way = Way::StandardOutput;
        } else if (S_ISREG(file.st_mode)) {
            way = Way::Replace;
            planFile(name);
        }
        return;
    }
    struct stat link {};
    // A dangling symbolic link passes stat's ENOENT but not lstat's, so it is never taken as
    // Create.
    if (errno == ENOENT && ::lstat(name.c_str(), &link) != 0 && errno == ENOENT) {
        way = Way::Create;
        planFile(name);
    }
}

void ResultFile::planFile(const std::string& path) {
    std::string where = path;
    if (way == Way::Replace) {
        // Refused as an ordinary open would refuse it, even where the folder would let us
        // replace it. Never blocks: the name may have become a pipe since it was looked at.
        target = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        struct stat file {};
        if (target < 0) {
            openFailed = true;
            return;
        }
        // A name that is no longer a regular file is written in place, like any ordinary open.
        if (::fstat(target, &file) != 0 || !S_ISREG(file.st_mode)) {
            closeAndForget(target);
            way = Way::InPlace;
            return;
        }
        // The permission bits, owner and group are kept so that putInPlace can give them to the
        // staged file.
        finalMode = file.st_mode & 07777;
        owner = file.st_uid;
        group = file.st_gid;
        // A symbolic link stays; the file it names is replaced.
        if (char* real = ::realpath(path.c_str(), nullptr)) {
            where = real;
            std::free(real);
        }
    } else {
        finalMode = newFileMode();
    }
    std::string folderPath;
    split(where, folderPath, base);
    // Names such as "dir/", "." or ".." cannot be renamed onto.
    if (base.empty() || base == "." || base == "..") {
        openFailed = true;
        return;
    }
    folder = openFolder(folderPath.c_str());
    stage();
    // Replace can still fall back to writing in place, but Create has no other way.
    if (staged < 0 && way == Way::Create) openFailed = true;
}

// A staging file beside the target comes first, because only such a file can be renamed into
// place. Replace then falls back to the temporary folder, whose file is copied back by
// writeInPlace.
void ResultFile::stage() {
    if (folder >= 0 && seams.newFilesBeside) {
        staged = openUnnamedIn(folder);
        if (staged < 0) staged = openHiddenIn(folder);
        stagedBeside = staged >= 0;
    }
    if (staged < 0 && way == Way::Replace) {
        int elsewhere = openFolder(temporaryFolder());
        if (elsewhere >= 0) {
            staged = openUnnamedIn(elsewhere);
            if (staged < 0) {
                staged = openHiddenIn(elsewhere);
                // Never renamed into place, so it needs no name at all.
                if (staged >= 0) {
                    SignalBlock block;
                    ::unlinkat(elsewhere, hidden.c_str(), 0);
                    forgetUnfinishedFile();
                    hidden.clear();
                }
            }
            ::close(elsewhere);
        }
    }
    if (staged >= 0) {
        buffer = std::make_unique<DescriptorBuffer>(staged);
        out = std::make_unique<std::ostream>(buffer.get());
    }
}

int ResultFile::openUnnamedIn(int where) const {
    if (!seams.unnamedTemporaries) return -1;
    // O_TMPFILE creates a file with no name on the folder's file system, here relative to `where`.
    int fd = ::openat(where, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) return -1;
    // It is named at the end through /proc; where that does not show it, a named file is used
    // from the start rather than a result found unnameable at the end.
    struct stat shown {};
    struct stat file {};
    if (::stat(descriptorPath(fd).c_str(), &shown) != 0 || ::fstat(fd, &file) != 0 ||
        !sameFile(shown, file)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

int ResultFile::openHiddenIn(int where) {
    // Up to 100 random names are tried. O_EXCL with O_NOFOLLOW never reuses an existing file or
    // link, and the signal block keeps a signal from landing between the create and
    // rememberUnfinishedFile.
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string candidate = hiddenName();
        SignalBlock block;
        int fd = ::openat(where, candidate.c_str(),
                          O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            hidden = candidate;
            rememberUnfinishedFile(where, hidden.c_str());
            return fd;
        }
        // Only a name clash is worth another try.
        if (errno != EEXIST) return -1;
    }
    return -1;
}

bool ResultFile::holdsBack() const {
    // True while output goes to a staged file rather than to the name itself.
    return (way == Way::Replace || way == Way::Create) && !openFailed && out != nullptr;
}

std::ostream& ResultFile::stream() {
    switch (way) {
        case Way::StandardOutput:
            return std::cout;
        case Way::InPlace:
            if (!out) {
                // Opened lazily, so the target is truncated only when the result is first written.
                target = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
                if (target < 0) throw errors::cantOpenResult(name);
                buffer = std::make_unique<DescriptorBuffer>(target);
                out = std::make_unique<std::ostream>(buffer.get());
            }
            return *out;
        case Way::Replace:
        case Way::Create:
            break;
    }
    if (openFailed) throw errors::cantOpenResult(name);
    if (!out) throw errors::cantWriteFile(name);
    return *out;
}

void ResultFile::commit() {
    std::ostream& written = stream();
    // A failed flush abandons the staging file, leaving the target untouched.
    if (!written.flush()) {
        abandon();
        throw errors::cantWriteFile(name);
    }
    switch (way) {
        case Way::StandardOutput:
            break;
        case Way::InPlace: {
            out.reset();
            buffer.reset();
            int fd = target;
            target = -1;
            // Write errors can show only at close, so its result is checked.
            if (::close(fd) != 0) throw errors::cantWriteFile(name);
            break;
        }
        case Way::Replace:
        case Way::Create:
            // A file staged in the temporary folder cannot be renamed across file systems, so for
            // Replace it is copied in. A Create without a file beside the target fails.
            if (!(stagedBeside && putInPlace())) {
                if (way == Way::Create) {
                    abandon();
                    throw errors::cantOpenResult(name);
                }
                writeInPlace();
            }
            break;
    }
    abandon();  // only closes what is left open
}

bool ResultFile::putInPlace() {
    // fchown restores the replaced file's owner and group. Where that is refused, only the group
    // is set.
    if (way == Way::Replace && ::fchown(staged, owner, group) != 0) {
        // As `sed -i` does: another user's file keeps at least its group where we are in it.
        static_cast<void>(::fchown(staged, static_cast<uid_t>(-1), group));
    }
    // After the owner: a change of owner clears the set-user-ID bit.
    static_cast<void>(::fchmod(staged, finalMode));
    SignalBlock block;
    // An unnamed file needs a hidden link before it can be renamed. The signal block also covers
    // linkHidden.
    if (hidden.empty() && !linkHidden()) return false;
    // renameat replaces the target in one step, and on failure the hidden link is removed.
    bool renamed = ::renameat(folder, hidden.c_str(), folder, base.c_str()) == 0;
    if (!renamed) ::unlinkat(folder, hidden.c_str(), 0);
    forgetUnfinishedFile();
    hidden.clear();
    if (!renamed) return false;
    // Whoever may write in the folder could have put something else under the hidden name.
    struct stat placed {};
    struct stat ours {};
    if (::fstatat(folder, base.c_str(), &placed, AT_SYMLINK_NOFOLLOW) != 0 ||
        ::fstat(staged, &ours) != 0 || !sameFile(placed, ours)) {
        throw errors::cantWriteFile(name);
    }
    return true;
}

// The name is remembered before linkat, so a file linked just before a signal is still known to be
// unfinished. It is forgotten again when the link fails.
bool ResultFile::linkHidden() {
    std::string shown = descriptorPath(staged);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string candidate = hiddenName();
        rememberUnfinishedFile(folder, candidate.c_str());
        // AT_SYMLINK_FOLLOW makes linkat link the file that the /proc entry stands for, not the
        // entry itself.
        if (::linkat(AT_FDCWD, shown.c_str(), folder, candidate.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            hidden = candidate;
            return true;
        }
        forgetUnfinishedFile();
        if (errno != EEXIST) return false;
    }
    return false;
}

void ResultFile::writeInPlace() {
    struct stat from {};
    struct stat to {};
    if (target < 0 || ::fstat(staged, &from) != 0 || ::fstat(target, &to) != 0)
        throw errors::cantWriteFile(name);
    off_t size = from.st_size;
    int refused = seams.reserve(target, size);
    if (refused != 0) {
        // Where space cannot be reserved, only bytes that overwrite blocks the file holds
        // already are sure to fit: no more than its size, and no holes in it.
        bool unsupported = refused == EOPNOTSUPP || refused == ENOSYS;
        // A 1000-byte result into a 4096-byte file holding 8 blocks (8 × 512 = 4096) fits. A
        // sparse file with fewer blocks than its size does not.
        bool fits = size <= to.st_size && to.st_blocks * 512 >= to.st_size;
        if (!(unsupported && fits)) throw errors::cantWriteFile(name);
    }
    std::unique_ptr<char[]> block(new char[kCopyBytes]);
    // Short reads and writes continue from where they stopped, and EINTR retries. A read of 0
    // before `size` means the staged file shrank.
    for (off_t at = 0; at < size;) {
        ssize_t got = ::pread(staged, block.get(), kCopyBytes, at);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) throw errors::cantWriteFile(name);
        for (ssize_t put = 0; put < got;) {
            ssize_t wrote =
                ::pwrite(target, block.get() + put, static_cast<std::size_t>(got - put), at + put);
            if (wrote < 0 && errno == EINTR) continue;
            if (wrote <= 0) throw errors::cantWriteFile(name);
            put += wrote;
        }
        at += got;
    }
    // Cuts off the old tail when the new result is shorter than the file it overwrites.
    if (::ftruncate(target, size) != 0) throw errors::cantWriteFile(name);
    int fd = target;
    target = -1;
    if (::close(fd) != 0) throw errors::cantWriteFile(name);
}

// Safe to call more than once: each descriptor is set to -1 and the hidden name cleared as it is
// released.
void ResultFile::abandon() noexcept {
    if (!hidden.empty()) {
        SignalBlock block;
        ::unlinkat(folder, hidden.c_str(), 0);
        forgetUnfinishedFile();
        hidden.clear();
    }
    out.reset();
    buffer.reset();
    closeAndForget(staged);
    closeAndForget(target);
    closeAndForget(folder);
}

ResultFile::~ResultFile() {
    abandon();
}

}  // namespace relam
