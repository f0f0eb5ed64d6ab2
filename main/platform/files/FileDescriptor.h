#pragma once

#include <unistd.h>
#include <utility>

namespace tsh
{
/** An open file descriptor, closed when it goes; negative when nothing is open. */
class FileDescriptor
{
public:
    explicit FileDescriptor (int descriptor)
        : fd (descriptor)
    {
    }
    ~FileDescriptor()
    {
        if (fd >= 0)
            ::close (fd);
    }
    FileDescriptor (FileDescriptor&& other) noexcept
        : fd (std::exchange (other.fd, -1))
    {
    }
    FileDescriptor& operator= (FileDescriptor&& other) noexcept
    {
        std::swap (fd, other.fd); // the other closes what this held
        return *this;
    }
    FileDescriptor (const FileDescriptor&) = delete;
    FileDescriptor& operator= (const FileDescriptor&) = delete;

    int get() const { return fd; }

    /** Gives up the descriptor without closing it: for a close whose result matters (the end of a write). */
    int release() { return std::exchange (fd, -1); }

private:
    int fd;
};
} // namespace tsh
