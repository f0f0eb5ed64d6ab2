#include "FileDigest.h"

#include <openssl/evp.h>

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tsh
{
namespace
{
    struct DigestContextFree
    {
        void operator() (EVP_MD_CTX* context) const { EVP_MD_CTX_free (context); }
    };

    /** One SHA-256 computation; update() may be called any number of times before finish(). */
    class Sha256
    {
    public:
        Sha256() : context (EVP_MD_CTX_new())
        {
            if (context == nullptr || EVP_DigestInit_ex (context.get(), EVP_sha256(), nullptr) != 1)
                throw std::bad_alloc();
        }

        void update (const void* data, size_t size) { EVP_DigestUpdate (context.get(), data, size); }

        std::string finish()
        {
            unsigned char digest[EVP_MAX_MD_SIZE];
            unsigned int length = 0;
            EVP_DigestFinal_ex (context.get(), digest, &length);

            static constexpr char hexDigits[] = "0123456789abcdef";
            std::string hex;
            hex.reserve (length * 2);
            for (unsigned int i = 0; i < length; ++i)
            {
                hex.push_back (hexDigits[digest[i] >> 4]);
                hex.push_back (hexDigits[digest[i] & 0x0f]);
            }
            return hex;
        }

    private:
        std::unique_ptr<EVP_MD_CTX, DigestContextFree> context;
    };

    class FileDescriptor
    {
    public:
        explicit FileDescriptor (int descriptor) : fd (descriptor) {}
        ~FileDescriptor()
        {
            if (fd >= 0)
                ::close (fd);
        }
        FileDescriptor (const FileDescriptor&) = delete;
        FileDescriptor& operator= (const FileDescriptor&) = delete;

        int get() const { return fd; }

    private:
        int fd;
    };

    std::error_code lastError() { return { errno, std::generic_category() }; }

    // The mapping is read once, front to back: sequential advice lets the kernel read ahead.
    std::optional<std::string> hashMapped (int fd, size_t size)
    {
        Sha256 sha;
        if (size == 0)
            return sha.finish();

        void* mapped = ::mmap (nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (mapped == MAP_FAILED)
            return std::nullopt;

        ::madvise (mapped, size, MADV_SEQUENTIAL);
        const auto* bytes = static_cast<const unsigned char*> (mapped);
        sha.update (bytes, size);
        ::munmap (mapped, size);
        return sha.finish();
    }

    FileDigest hashByReading (int fd)
    {
        Sha256 sha;
        std::vector<unsigned char> buffer (1 << 20);
        for (;;)
        {
            auto got = ::read (fd, buffer.data(), buffer.size());
            if (got < 0)
            {
                if (errno == EINTR)
                    continue;
                return { std::nullopt, lastError() };
            }
            if (got == 0)
                break;
            sha.update (buffer.data(), static_cast<size_t> (got));
        }
        return { sha.finish(), {} };
    }
} // namespace

FileDigest sha256OfFile (const std::filesystem::path& file)
{
    FileDescriptor fd (::open (file.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0)
        return { std::nullopt, lastError() };

    struct stat status {};
    if (::fstat (fd.get(), &status) != 0)
        return { std::nullopt, lastError() };
    if (S_ISDIR (status.st_mode))
        return { std::nullopt, std::make_error_code (std::errc::is_a_directory) };

    // Only regular files are mapped: a pipe or device has no fixed size to map.
    if (S_ISREG (status.st_mode))
        if (auto hex = hashMapped (fd.get(), static_cast<size_t> (status.st_size)))
            return { std::move (hex), {} };

    return hashByReading (fd.get());
}

std::string sha256Hex (const void* data, size_t size)
{
    Sha256 sha;
    sha.update (data, size);
    return sha.finish();
}
} // namespace tsh
