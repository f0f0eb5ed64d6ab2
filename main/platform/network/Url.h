#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tsh
{
/** One name/value pair of a URL's query, percent-decoded. A value is absent when the item has no "=". */
struct QueryItem
{
    std::string name;
    std::optional<std::string> value;

    bool operator== (const QueryItem&) const = default;
};

/**
    A parsed URI reference (RFC 3986). Parsing is strict: characters outside the URI alphabet and
    broken percent escapes make the text not a URL, so outside input never reaches a request or a
    trust decision half-understood.
*/
class Url
{
public:
    static std::optional<Url> parse (std::string_view text);

    const std::string& text() const { return original; }
    const std::string& scheme() const { return schemePart; }
    bool hasAuthority() const { return authority.has_value(); }
    const std::string& host() const { return hostPart; }
    std::optional<int> port() const { return portPart; }
    const std::string& rawPath() const { return pathPart; }
    std::string path() const;

    /**
        The path as an HTTP client sends it: its "." and ".." segments removed, percent-encoded
        dots among them ("%2e", ".%2E"…), as WebKit and libcurl do before a request; otherwise as
        written, escapes kept.
    */
    std::string requestPath() const;
    const std::optional<std::string>& query() const { return queryPart; }
    const std::optional<std::string>& fragment() const { return fragmentPart; }

    /** The query's items in order; no value when the URL has no query. */
    std::optional<std::vector<QueryItem>> queryItems() const;

    /** Resolves a reference against this URL as a base (RFC 3986, section 5.2). */
    std::optional<Url> resolve (std::string_view reference) const;

    bool operator== (const Url& other) const { return original == other.original; }

private:
    std::string original, schemePart, hostPart, pathPart;
    std::optional<std::string> authority, queryPart, fragmentPart;
    std::optional<int> portPart;
};

std::optional<std::string> percentDecode (std::string_view);
} // namespace tsh
