/*
 * Computes SHA-256 digests with OpenSSL's EVP interface and returns them as hexadecimal text.
 * sha256OfFile opens the file, refuses a folder, tells the kernel that the reading is sequential
 * and lets hashByReading feed block after block to one Sha256; sha256Hex gives it a single block
 * of memory. Read failures come back as the error in FileDigest, while a failed digest set-up
 * throws std::bad_alloc.
 */
#include "FileDigest.h"

#include <openssl/evp.h>

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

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

        // Ends the computation, so it can be called once per object. Each byte becomes two digits,
        // high half first: 0xa7 gives 10 and 7, written a7; the 32 bytes of SHA-256 make 64
        // digits.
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
        // A copy would close the same descriptor a second time.
        FileDescriptor (const FileDescriptor&) = delete;
        FileDescriptor& operator= (const FileDescriptor&) = delete;

        int get() const { return fd; }

    private:
        int fd;
    };

    // Must be called before another system call can overwrite errno.
    std::error_code lastError() { return { errno, std::generic_category() }; }

    FileDigest hashByReading (int fd)
    {
        Sha256 sha;
        // Large reads: fewer system calls, and the copy stays small next to the hash itself.
        constexpr size_t blockSize = 1 << 20;
        auto buffer = std::make_unique_for_overwrite<unsigned char[]> (blockSize);
        for (;;)
        {
            auto got = ::read (fd, buffer.get(), blockSize);
            if (got < 0)
            {
                if (errno == EINTR)
                    continue;
                return { std::nullopt, lastError() };
            }
            // A read of 0 is the end of the file; an empty file gets here at once and yields the
            // digest of no bytes, not an error.
            if (got == 0)
                break;
            sha.update (buffer.get(), static_cast<size_t> (got));
        }
        return { sha.finish(), {} };
    }
} // namespace

FileDigest sha256OfFile (const std::filesystem::path& file)
{
    FileDescriptor fd (::open (file.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0)
        return { std::nullopt, lastError() };

    // Asks the open descriptor rather than the path, so the answer is about the very file that is
    // read.
    struct stat status {};
    if (::fstat (fd.get(), &status) != 0)
        return { std::nullopt, lastError() };
    if (S_ISDIR (status.st_mode))
        return { std::nullopt, std::make_error_code (std::errc::is_a_directory) };

    ::posix_fadvise (fd.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
    return hashByReading (fd.get());
}

std::string sha256Hex (const void* data, size_t size)
{
    Sha256 sha;
    sha.update (data, size);
    return sha.finish();
}
} // namespace tsh
