/*
 * Puts in a file's place what a reader may choke on: pipes, devices, a large hole, a file that
 * keeps shrinking, a disk that fills up. The helpers report a failed system call by throwing
 * through fail, which reads errno. FifoWriter and ShrinkingFile each fork a child, wait on a pipe
 * for its first byte before the constructor returns, and kill and reap it in the destructor. The
 * table of kinds pairs a label with a maker, which UnreadableFile runs before it starts a writer.
 */
#include "HostileFiles.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <stdexcept>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace tsh::test
{
namespace
{
    // Reads errno at the time of the call, so a cleanup step between the failed call and this one
    // can change the reported reason.
    [[noreturn]] void fail (const std::string& what)
    {
        throw std::runtime_error (what + ": " + std::strerror (errno));
    }

    // Gives the exit status, 0 to 255: a child that ends with _exit (3) gives 3, one ended by
    // SIGKILL gives -1. A wait cut short by a signal is taken up again, since the child is still
    // to be reaped.
    int waitFor (pid_t child)
    {
        int status = 0;
        while (::waitpid (child, &status, 0) < 0)
            if (errno != EINTR)
                return -1;
        return WIFEXITED (status) ? WEXITSTATUS (status) : -1;
    }
} // namespace

void makeFifo (const std::filesystem::path& path)
{
    if (::mkfifo (path.c_str(), 0644) != 0)
        fail ("mkfifo " + path.string());
}

void makeCharacterDevice (const std::filesystem::path& path, unsigned major, unsigned minor)
{
    if (::mknod (path.c_str(), S_IFCHR | 0644, makedev (major, minor)) != 0)
        fail ("mknod " + path.string());
}

void makeSparseFile (const std::filesystem::path& path, off_t size)
{
    int fd = ::open (path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        fail ("open " + path.string());
    // Growing the empty file by ftruncate writes no data, so the whole length is a hole that reads
    // as zeros.
    const bool sized = ::ftruncate (fd, size) == 0;
    ::close (fd);
    if (! sized)
        fail ("truncate " + path.string());
}

FifoWriter::FifoWriter (const std::filesystem::path& fifo)
{
    // The child reports over this pipe: one byte says how its open went, and end of file says it
    // died first.
    int ready[2];
    if (::pipe2 (ready, O_CLOEXEC) != 0)
        fail ("pipe");
    child = ::fork();
    if (child == 0)
    {
        // Read-write: a writer that never waits for a reader, and never writes.
        int held = ::open (fifo.c_str(), O_RDWR);
        char answer = held >= 0 ? 'y' : 'n';
        (void)::write (ready[1], &answer, 1);
        // pause returns after a handled signal, so the loop keeps the descriptor open until the
        // kill.
        for (;;)
            ::pause();
    }
    ::close (ready[1]);
    char answer = 'n';
    // The parent has closed its own write end, so this read returns 0 instead of waiting forever
    // when the child is gone. A failed fork takes the same way, as nobody is left to write.
    const bool told = ::read (ready[0], &answer, 1) == 1;
    ::close (ready[0]);
    if (child < 0 || ! told || answer != 'y')
        throw std::runtime_error ("no writer holds " + fifo.string());
}

FifoWriter::~FifoWriter()
{
    // A pid of -1 would make kill signal every process this one may reach.
    if (child > 0)
    {
        ::kill (child, SIGKILL);
        waitFor (child);
    }
}

ShrinkingFile::ShrinkingFile (const std::filesystem::path& file, off_t largest)
{
    int ready[2];
    if (::pipe2 (ready, O_CLOEXEC) != 0)
        fail ("pipe");
    child = ::fork();
    if (child == 0)
    {
        int fd = ::open (file.c_str(), O_WRONLY | O_CLOEXEC);
        bool told = false;
        // A largest of 100 gives the lengths 100, 50, 25, 12, 6, 3, 1 and then 100 again, without
        // a pause between them.
        for (off_t size = largest;; size = size > 1 ? size / 2 : largest)
        {
            // Leaving closes the write end, so a failure before the first report ends the parent's
            // read with nothing and the constructor throws.
            if (fd < 0 || ::ftruncate (fd, size) != 0)
                ::_exit (1);
            // The byte goes out after the first successful resize, and once only: the parent
            // closes its read end after taking it.
            if (! told)
            {
                const char answer = 'y';
                told = ::write (ready[1], &answer, 1) == 1;
            }
        }
    }
    ::close (ready[1]);
    char answer = 'n';
    const bool told = ::read (ready[0], &answer, 1) == 1;
    ::close (ready[0]);
    if (child < 0 || ! told)
        throw std::runtime_error ("nothing shrinks " + file.string());
}

ShrinkingFile::~ShrinkingFile()
{
    if (child > 0)
    {
        ::kill (child, SIGKILL);
        waitFor (child);
    }
}

SmallDisk::SmallDisk (size_t bytes)
{
    // mkdtemp writes the chosen name over the X's, so it needs a string of its own to change.
    auto pattern = (std::filesystem::temp_directory_path() / "tsh-disk-XXXXXX").string();
    if (::mkdtemp (pattern.data()) == nullptr)
        fail ("mkdtemp");
    root = pattern;
    const auto options = "size=" + std::to_string (bytes) + ",mode=0700";
    if (::mount ("tmpfs", root.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0)
    {
        // The destructor does not run when the constructor throws, so the folder is removed here.
        // rmdir may change errno, and the mount's own error is the one to report.
        const int error = errno;
        ::rmdir (root.c_str());
        errno = error;
        fail ("mount tmpfs on " + root.string());
    }
}

SmallDisk::~SmallDisk()
{
    ::umount2 (root.c_str(), MNT_DETACH);
    ::rmdir (root.c_str());
}

void SmallDisk::fill() const
{
    int fd = ::open ((root / "filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        fail ("open filler");
    const std::vector<char> block (4096, 'f');
    // Ends at the first write that takes nothing, normally because the disk is full.
    while (::write (fd, block.data(), block.size()) > 0)
    {
    }
    // Whatever part of a page is left takes a byte at a time.
    while (::write (fd, block.data(), 1) > 0)
    {
    }
    ::close (fd);
}

int runAsNobody (const std::function<int()>& work)
{
    pid_t child = ::fork();
    if (child < 0)
        fail ("fork");
    if (child == 0)
    {
        constexpr uid_t nobody = 65534;
        // The groups go first: once setuid has given up root, the other two calls would be
        // refused. Status 125 marks a failed drop, so work should not return it for anything else.
        if (::setgroups (0, nullptr) != 0 || ::setgid (nobody) != 0 || ::setuid (nobody) != 0)
            ::_exit (125);
        ::_exit (work());
    }
    return waitFor (child);
}

std::vector<UnreadableFileKind> unreadableFileKinds()
{
    // The two pipe kinds block a reader at different places: without a writer a plain open for
    // reading waits, with a silent one the open succeeds and the read waits.
    return {
        {"a folder", [] (const auto& file) { std::filesystem::create_directory (file); }},
        {"a pipe nobody writes to", [] (const auto& file) { makeFifo (file); }},
        {"a pipe a writer holds open, silent", [] (const auto& file) { makeFifo (file); }, true},
        {"a link to an endless device", [] (const auto& file) { std::filesystem::create_symlink ("/dev/zero", file); }},
        {"a link to random bytes", [] (const auto& file) { std::filesystem::create_symlink ("/dev/urandom", file); }},
        {"a device node", [] (const auto& file) { makeCharacterDevice (file, 1, 5); }},
        {"100 MiB", [] (const auto& file) { makeSparseFile (file, 100 << 20); }},
    };
}

UnreadableFile::UnreadableFile (const UnreadableFileKind& kind, const std::filesystem::path& file)
{
    // The pipe has to exist first, because the writer opens it without creating it.
    kind.make (file);
    if (kind.withWriter)
        writer.emplace (file);
}
} // namespace tsh::test
