#pragma once

#include "Url.h"
#include "platform/threads/Failure.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace tsh
{
/** What a 206 answer says it holds: bytes first to last (inclusive) of a file of total bytes. */
struct ContentRange
{
    std::int64_t first = 0, last = 0;
    std::optional<std::int64_t> total;

    bool operator== (const ContentRange&) const = default;
};

/** A "Content-Range: bytes first-last/total" value; none when it is not one range of bytes. */
std::optional<ContentRange> parseContentRange (std::string_view);

/** The hidden file a broken-off download kept, to be continued later. */
struct KeptPartial
{
    std::filesystem::path file;
    std::int64_t bytes = 0;
    /** The answer's ETag, else its Last-Modified: the version of the file those bytes belong to. */
    std::string validator;

    bool operator== (const KeptPartial&) const = default;
};

/** The final answer of a download, known before anything is written. */
struct DownloadResponse
{
    std::optional<Url> url;
    long status = 0;
    /** The media type without parameters, in lower case; empty when the server named none. */
    std::string mimeType;
    /** The announced length of the body; none when the server did not say. */
    std::optional<std::int64_t> expectedLength;
    /** The server's file name (Content-Disposition), else the address's last path segment. Untrusted. */
    std::string suggestedFilename;
    /** The part of the file a 206 answer holds. */
    std::optional<ContentRange> range;
    /** The answer's ETag, else its Last-Modified; empty when it named neither. */
    std::string validator;

    /** Whether this answers a request for the rest of the file from this byte on: 206 with a matching range. */
    bool continuesAt (std::int64_t offset) const;
};

/**
    What a download asks of its owner and tells it. Every call arrives on the message thread, and
    none arrives after the download was cancelled or destroyed.
*/
class DownloadDelegate
{
public:
    virtual ~DownloadDelegate() = default;

    /** A redirect names the next address; nothing is requested there unless the answer is true. */
    virtual void willRedirect (const Url& next, std::function<void (bool follow)> answer) = 0;

    /**
        The final answer arrived (also a redirect that was not followed). Answer with where the file
        goes, or with no value to refuse it, which ends the download without another call.
    */
    virtual void decideDestination (const DownloadResponse&,
                                    std::function<void (std::optional<std::filesystem::path>)> answer) = 0;

    /** Bytes written so far, a few times a second at most, and once at the end. */
    virtual void progressed (std::int64_t completed, std::optional<std::int64_t> expected) = 0;

    /** The whole file is at its destination. */
    virtual void finished() = 0;

    /** The download failed, for this reason; nothing is left at the destination. */
    virtual void failed (const Failure&) = 0;

    /**
        The connection broke off: cut, silent, refused or closed early. What had been written stays
        in its hidden file, handed over here to be continued; nothing is left when nothing was kept.
        A delegate that does not continue downloads removes the file and takes it as a failure.
    */
    virtual void interrupted (const Failure& reason, std::optional<KeptPartial> kept)
    {
        std::error_code ignored;
        if (kept)
            std::filesystem::remove (kept->file, ignored);
        failed (reason);
    }
};

struct DownloadRequest
{
    Url url;
    /** How long the server may keep the download waiting (to connect, or between bytes). */
    std::chrono::milliseconds timeout{60'000};
    /** The header fields (such as "Cookie: …") to send to an address; asked for every hop. */
    std::function<std::vector<std::string> (const Url&)> headersFor;
    /**
        A kept file to continue: every hop asks for the bytes after it ("Range"), if the file is
        still the same ("If-Range"). A 206 from that byte appends to it; a 200 writes it afresh.
        The destination the delegate answers is where the file then goes.
    */
    std::optional<KeptPartial> resume;
};

/**
    One file downloaded on a worker thread. Redirects are never followed by the network library:
    each hop is offered to the delegate before it is requested. The body is written to a hidden
    temporary file beside the destination and takes the destination's name only when complete, so
    no truncated file ever carries the final name; a failed or cancelled download removes it, an
    interrupted one hands it to the delegate.
*/
class FileDownload
{
public:
    virtual ~FileDownload() = default;

    /** Stops at once from any state; the delegate hears nothing more. Message thread. */
    virtual void cancel() = 0;
};

/** Starts a download; the delegate must outlive the returned object. Message thread. */
std::unique_ptr<FileDownload> startFileDownload (DownloadRequest, DownloadDelegate&);

/** The file name a server suggests: Content-Disposition's filename* or filename, else the address's last segment. */
std::string suggestedFilename (const std::string& contentDisposition, const std::optional<Url>&);
} // namespace tsh
