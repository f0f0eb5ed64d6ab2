// URL parsing and reference resolution: a parsed URL keeps its text and reads the same again from
// its components; a resolved reference takes its scheme and authority where RFC 3986 says, and
// never invents an authority the reference and the base did not have.
#include "platform/network/Url.h"
#include "FuzzInput.h"
#include "RecomposedUrl.h"

#include <string>

namespace
{
using namespace tsh;

bool sameParts (const Url& a, const Url& b)
{
    return a.scheme() == b.scheme() && a.hasAuthority() == b.hasAuthority() && a.host() == b.host() && a.port() == b.port() &&
           a.rawPath() == b.rawPath() && a.query() == b.query() && a.fragment() == b.fragment();
}

bool hasDotSegment (std::string_view path)
{
    for (size_t start = 0; start <= path.size();)
    {
        auto end = std::min (path.find ('/', start), path.size());
        auto segment = path.substr (start, end - start);
        if (segment == "." || segment == "..")
            return true;
        start = end + 1;
    }
    return false;
}

void checkParse (const Url& url, std::string_view text)
{
    fuzz::require (url.text() == text, "a URL keeps its text");
    auto again = Url::parse (url.text());
    fuzz::require (again && sameParts (*again, url), "a URL's text parses to the same parts");

    auto rewritten = Url::parse (fuzz::recomposed (url));
    fuzz::require (rewritten && sameParts (*rewritten, url), "a URL written from its parts parses to the same parts");

    url.path();
    url.queryItems();
}

void checkResolve (const Url& base, std::string_view referenceText)
{
    auto resolved = base.resolve (referenceText);
    auto reference = Url::parse (referenceText);
    if (! resolved || ! reference)
        return;

    if (! reference->scheme().empty())
    {
        fuzz::require (resolved->scheme() == reference->scheme(), "a reference's own scheme stands");
        fuzz::require (resolved->hasAuthority() == reference->hasAuthority() && resolved->host() == reference->host() &&
                           resolved->port() == reference->port(),
                       "a reference with a scheme keeps its own authority, or its lack of one");
    }
    else
    {
        fuzz::require (resolved->scheme() == base.scheme(), "a reference without a scheme takes the base's");
        const auto& authority = reference->hasAuthority() ? *reference : base;
        fuzz::require (resolved->hasAuthority() == authority.hasAuthority() && resolved->host() == authority.host() &&
                           resolved->port() == authority.port(),
                       "the authority is the reference's, else the base's");
    }

    std::string_view path = resolved->rawPath();
    // The one dot segment kept: it stops the path reading as an authority, or its first segment as a scheme.
    if (! resolved->hasAuthority() && path.starts_with ("/.//"))
        path.remove_prefix (2);
    else if (resolved->scheme().empty() && ! resolved->hasAuthority() && path.starts_with ("./"))
        path.remove_prefix (2);
    if (! reference->rawPath().empty())
        fuzz::require (! hasDotSegment (path), "a resolved path has no dot segments");
    fuzz::require (resolved->fragment() == reference->fragment(), "the fragment is the reference's");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    auto [first, second] = fuzz::split (fuzz::text (data, size));

    auto url = Url::parse (first);
    if (! url)
        return 0;
    checkParse (*url, first);
    checkResolve (*url, second);
    percentDecode (second);
    return 0;
}
