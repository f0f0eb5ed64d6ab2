#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <sys/types.h>
#include <vector>

namespace tsh::test
{
/** Makes a named pipe at the path; throws when it cannot. */
void makeFifo (const std::filesystem::path&);

/** Makes a character device node (as root); throws when it cannot. */
void makeCharacterDevice (const std::filesystem::path&, unsigned major, unsigned minor);

/** Makes a file of the given size that takes no disk space (a hole); throws when it cannot. */
void makeSparseFile (const std::filesystem::path&, off_t size);

/**
    A child process that holds a named pipe open for writing and never writes, as a hostile
    program could, until this goes. Returns once the pipe is held.
*/
class FifoWriter
{
public:
    explicit FifoWriter (const std::filesystem::path& fifo);
    ~FifoWriter();

    FifoWriter (const FifoWriter&) = delete;
    FifoWriter& operator= (const FifoWriter&) = delete;

private:
    pid_t child = -1;
};

/**
    A child process that keeps cutting a file short and growing it back (to holes) until this goes:
    whoever reads the file meets it shrinking under them. Returns once the first cut is made.
*/
class ShrinkingFile
{
public:
    ShrinkingFile (const std::filesystem::path& file, off_t largest);
    ~ShrinkingFile();

    ShrinkingFile (const ShrinkingFile&) = delete;
    ShrinkingFile& operator= (const ShrinkingFile&) = delete;

private:
    pid_t child = -1;
};

/**
    A small tmpfs mounted on a fresh folder (as root), unmounted with everything in it when this
    goes: a disk that fills up for real.
*/
class SmallDisk
{
public:
    explicit SmallDisk (size_t bytes);
    ~SmallDisk();

    SmallDisk (const SmallDisk&) = delete;
    SmallDisk& operator= (const SmallDisk&) = delete;

    const std::filesystem::path& path() const { return root; }
    std::filesystem::path operator/ (const char* name) const { return root / name; }

    /** Writes a file named "filler" until the disk has no room left. */
    void fill() const;

private:
    std::filesystem::path root;
};

/**
    Runs the function in a child process that has dropped root for the "nobody" user, so that
    file modes count; returns the function's result as the child's exit status (or -1 when the
    child did not exit by itself).
*/
int runAsNobody (const std::function<int()>&);

/** A kind of thing in a file's place that a reader must neither wait for nor read without end. */
struct UnreadableFileKind
{
    const char* why;
    std::function<void (const std::filesystem::path&)> make;
    bool withWriter = false; // a process holds the pipe open for writing and never writes
};

/** Every kind the readers of the program's own files are tested with. */
std::vector<UnreadableFileKind> unreadableFileKinds();

/** One such thing made at a path, with its silent writer where it has one, while this lives. */
class UnreadableFile
{
public:
    UnreadableFile (const UnreadableFileKind&, const std::filesystem::path&);

private:
    std::optional<FifoWriter> writer;
};
} // namespace tsh::test
