#include "ZipDirectory.h"
#include "platform/files/FileDescriptor.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tsh
{
namespace
{
    // Record signatures and sizes of the zip format (APPNOTE 4.3).
    constexpr uint32_t endSignature = 0x06054b50, zip64EndSignature = 0x06064b50, zip64LocatorSignature = 0x07064b50,
                       entrySignature = 0x02014b50;
    // These are the sizes of the fixed parts only; an entry's name, extra field and comment follow
    // its 46 bytes.
    constexpr size_t endSize = 22, zip64LocatorSize = 20, zip64EndSize = 56, entrySize = 46;
    constexpr size_t longestComment = 0xffff;
    constexpr uint16_t zip64ExtraTag = 0x0001;

    /** Little-endian fields of a record held in memory; reads past the end give no value. */
    class Record
    {
    public:
        Record (const unsigned char* data, size_t size)
            : bytes (data)
            , length (size)
        {
        }

        template <typename Int>
        std::optional<Int> at (size_t offset) const
        {
            // The subtraction comes after the offset check and so cannot wrap, whereas offset +
            // sizeof (Int) could for a huge offset.
            if (offset > length || sizeof (Int) > length - offset)
                return std::nullopt;
            Int value = 0;
            // The lowest byte comes first whatever the machine's own order: bytes 50 4b 01 02 give
            // 0x02014b50.
            for (size_t i = 0; i < sizeof (Int); ++i)
                value |= static_cast<Int> (static_cast<Int> (bytes[offset + i]) << (8 * i));
            return value;
        }

        std::string_view text (size_t offset, size_t size) const
        {
            return {reinterpret_cast<const char*> (bytes + offset), size};
        }

        size_t size() const { return length; }

    private:
        // Borrowed, not owned: the vector behind it must outlive the record and every view taken
        // by text().
        const unsigned char* bytes;
        size_t length;
    };

    /** Exactly `size` bytes at the offset, or none. */
    std::optional<std::vector<unsigned char>> readAt (int fd, uint64_t offset, size_t size)
    {
        std::vector<unsigned char> bytes (size);
        size_t filled = 0;
        while (filled < size)
        {
            // A single pread may deliver less than asked, so the loop continues from what has
            // arrived. The offset is passed explicitly, and the descriptor's own position plays no
            // part.
            auto got = ::pread (fd, bytes.data() + filled, size - filled, static_cast<off_t> (offset + filled));
            if (got < 0 && errno == EINTR)
                continue;
            // Zero means the file ended before the range was full, which counts as a failure just
            // like a read error.
            if (got <= 0)
                return std::nullopt;
            filled += static_cast<size_t> (got);
        }
        return bytes;
    }

    /** Where the central directory lies and how many entries it claims. */
    struct Directory
    {
        uint64_t offset = 0, size = 0;
    };

    /** The directory named by the zip64 end record, which the locator just before the end record points to. */
    std::optional<Directory> zip64Directory (int fd, uint64_t endOffset)
    {
        if (endOffset < zip64LocatorSize)
            return std::nullopt;
        auto locatorBytes = readAt (fd, endOffset - zip64LocatorSize, zip64LocatorSize);
        if (! locatorBytes)
            return std::nullopt;
        Record locator (locatorBytes->data(), locatorBytes->size());
        auto recordOffset = locator.at<uint64_t> (8);
        if (locator.at<uint32_t> (0) != zip64LocatorSignature || ! recordOffset)
            return std::nullopt;

        auto recordBytes = readAt (fd, *recordOffset, zip64EndSize);
        if (! recordBytes)
            return std::nullopt;
        Record record (recordBytes->data(), recordBytes->size());
        auto size = record.at<uint64_t> (40), offset = record.at<uint64_t> (48);
        if (record.at<uint32_t> (0) != zip64EndSignature || ! size || ! offset)
            return std::nullopt;
        return Directory{*offset, *size};
    }

    /** Finds the end record, searching back over the longest comment it may have, and the directory it names. */
    std::optional<Directory> findDirectory (int fd, uint64_t fileSize)
    {
        if (fileSize < endSize)
            return std::nullopt;
        const uint64_t tailSize = std::min<uint64_t> (fileSize, endSize + longestComment);
        auto tail = readAt (fd, fileSize - tailSize, static_cast<size_t> (tailSize));
        if (! tail)
            return std::nullopt;
        Record bytes (tail->data(), tail->size());

        for (size_t at = tail->size() - endSize + 1; at-- > 0;)
        {
            if (bytes.at<uint32_t> (at) != endSignature)
                continue;
            const uint64_t endOffset = fileSize - tailSize + at;
            auto size = bytes.at<uint32_t> (at + 12), offset = bytes.at<uint32_t> (at + 16);
            if (size == 0xffffffff || offset == 0xffffffff)
                return zip64Directory (fd, endOffset);
            return Directory{*offset, *size};
        }
        return std::nullopt;
    }

    /** The entry's uncompressed size, from its zip64 extra field when the plain field is full. */
    std::optional<uint64_t> uncompressedSize (const Record& directory, size_t entry, uint16_t nameSize, uint16_t extraSize)
    {
        auto plain = directory.at<uint32_t> (entry + 24);
        if (plain != 0xffffffff)
            return plain;

        const size_t extraStart = entry + entrySize + nameSize;
        // Each extra field is a 2-byte tag, a 2-byte data size and the data. A field with 5 data
        // bytes therefore moves the position on by 9.
        for (size_t at = extraStart; at + 4 <= extraStart + extraSize;)
        {
            auto tag = directory.at<uint16_t> (at), size = directory.at<uint16_t> (at + 2);
            if (! tag || ! size)
                return std::nullopt;
            if (*tag == zip64ExtraTag)
                return *size >= 8 ? directory.at<uint64_t> (at + 4) : std::nullopt; // the uncompressed size comes first
            at += 4 + *size;
        }
        return std::nullopt;
    }
} // namespace

std::optional<uint64_t> declaredMemberSize (const std::filesystem::path& archive, std::string_view member)
{
    FileDescriptor fd (::open (archive.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    struct stat status
    {
    };
    if (fd.get() < 0 || ::fstat (fd.get(), &status) != 0 || ! S_ISREG (status.st_mode))
        return std::nullopt;
    const auto fileSize = static_cast<uint64_t> (status.st_size);

    auto directory = findDirectory (fd.get(), fileSize);
    if (! directory || directory->size > fileSize || directory->offset > fileSize - directory->size)
        return std::nullopt;
    auto bytes = readAt (fd.get(), directory->offset, static_cast<size_t> (directory->size));
    if (! bytes)
        return std::nullopt;

    Record entries (bytes->data(), bytes->size());
    std::optional<uint64_t> largest;
    for (size_t at = 0; at + entrySize <= entries.size();)
    {
        auto nameSize = entries.at<uint16_t> (at + 28), extraSize = entries.at<uint16_t> (at + 30),
             commentSize = entries.at<uint16_t> (at + 32);
        if (entries.at<uint32_t> (at) != entrySignature || at + entrySize + *nameSize + *extraSize > entries.size())
            return std::nullopt;
        if (entries.text (at + entrySize, *nameSize) == member)
        {
            auto size = uncompressedSize (entries, at, *nameSize, *extraSize);
            if (! size)
                return std::nullopt;
            largest = std::max (largest.value_or (0), *size);
        }
        at += entrySize + *nameSize + *extraSize + *commentSize;
    }
    return largest;
}
} // namespace tsh
