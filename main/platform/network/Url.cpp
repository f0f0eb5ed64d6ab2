/*
 * Splits an address into scheme, authority, host, port, path, query and fragment, and puts those
 * pieces back together when a relative reference is resolved against a base. Parsing checks every
 * character and percent escape first, then cuts the text from the outside in, and stores the
 * pieces still encoded. Decoding happens only when a caller asks for the path or the query items.
 * Resolving joins the stored raw pieces into new text and parses that again, so its result passes
 * the same checks as any other address.
 */
#include "Url.h"

#include <algorithm>
#include <cctype>

namespace tsh
{
namespace
{
    bool isAlpha (char c)
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    }
    bool isDigit (char c)
    {
        return c >= '0' && c <= '9';
    }
    bool isHex (char c)
    {
        return isDigit (c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    }

    bool isUriCharacter (char c)
    {
        static constexpr std::string_view allowed = "-._~:/?#[]@!$&'()*+,;=%";
        return isAlpha (c) || isDigit (c) || allowed.find (c) != std::string_view::npos;
    }

    // Besides the character set, each '%' must be followed by two hex digits: "%4" and "%zz" are
    // refused. Bytes outside ASCII are refused too, so they have to arrive percent-encoded.
    bool hasValidCharacters (std::string_view text)
    {
        for (size_t i = 0; i < text.size(); ++i)
        {
            if (! isUriCharacter (text[i]))
                return false;

            if (text[i] == '%' && (i + 2 >= text.size() || ! isHex (text[i + 1]) || ! isHex (text[i + 2])))
                return false;
        }
        return true;
    }

    bool isValidScheme (std::string_view scheme)
    {
        if (scheme.empty() || ! isAlpha (scheme.front()))
            return false;

        return std::all_of (scheme.begin(), scheme.end(),
                            [] (char c) { return isAlpha (c) || isDigit (c) || c == '+' || c == '-' || c == '.'; });
    }

    // Precondition: c is a hex digit, which callers check with isHex. 'F' is lowered to 'f',
    // giving 5 + 10 = 15.
    int hexValue (char c)
    {
        if (isDigit (c))
            return c - '0';
        return (std::tolower (static_cast<unsigned char> (c)) - 'a') + 10;
    }

    // Resolves "." and ".." by keeping a stack of segments: "/a/b/../c" pushes a and b, pops b,
    // pushes c and gives "/a/c". A ".." with nothing left to pop is dropped, so "/../x" becomes
    // "/x". Only literal dots count here; "%2e" is an ordinary segment.
    std::string removeDotSegments (std::string_view input)
    {
        std::vector<std::string_view> output;
        bool absolute = ! input.empty() && input.front() == '/';
        bool trailingSlash = false;
        size_t start = absolute ? 1 : 0;

        // Start may equal the size: after a final slash this reads one more, empty segment, which
        // is what keeps the slash of "/a/".
        while (start <= input.size())
        {
            auto slash = input.find ('/', start);
            auto segment = input.substr (start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
            bool last = slash == std::string_view::npos;

            if (segment == "..")
            {
                if (! output.empty())
                    output.pop_back();
                trailingSlash = true;
            }
            else if (segment == ".")
            {
                trailingSlash = true;
            }
            else
            {
                output.push_back (segment);
                trailingSlash = false;
            }

            if (last)
                break;
            start = slash + 1;
        }

        std::string result = absolute ? "/" : "";
        for (size_t i = 0; i < output.size(); ++i)
        {
            if (i > 0)
                result += '/';
            result += output[i];
        }
        // A path ending in a dot segment names a directory, so "/a/b/.." becomes "/a/" and not
        // "/a". With no segments left, the result is already "/" or empty and gets no further
        // slash.
        if (trailingSlash && ! output.empty() && ! output.back().empty())
            result += '/';
        return result;
    }
} // namespace

// Turns each "%XX" into one byte, so "%2F" gives 2 * 16 + 15 = 47, a '/'. One malformed escape
// voids the whole result. The bytes are not checked further: they may include a zero byte or
// invalid UTF-8.
std::optional<std::string> percentDecode (std::string_view text)
{
    std::string result;
    result.reserve (text.size());

    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] != '%')
        {
            result += text[i];
            continue;
        }

        if (i + 2 >= text.size() || ! isHex (text[i + 1]) || ! isHex (text[i + 2]))
            return std::nullopt;

        result += static_cast<char> (hexValue (text[i + 1]) * 16 + hexValue (text[i + 2]));
        i += 2;
    }
    return result;
}

std::optional<Url> Url::parse (std::string_view text)
{
    if (text.empty() || ! hasValidCharacters (text))
        return std::nullopt;

    Url url;
    url.original = std::string (text);
    auto rest = text;

    // The fragment is cut first and the query second, because a fragment may contain '?', and both
    // may contain ':' or '/' that would otherwise be taken for a scheme or path separator.
    if (auto hash = rest.find ('#'); hash != std::string_view::npos)
    {
        url.fragmentPart = std::string (rest.substr (hash + 1));
        rest = rest.substr (0, hash);
    }

    if (auto question = rest.find ('?'); question != std::string_view::npos)
    {
        url.queryPart = std::string (rest.substr (question + 1));
        rest = rest.substr (0, question);
    }

    // A colon ends a scheme only if no slash precedes it: "a/b:c" is all path, while "host:80"
    // reads as scheme "host" and path "80".
    if (auto colon = rest.find (':');
        colon != std::string_view::npos && rest.substr (0, colon).find ('/') == std::string_view::npos)
    {
        auto scheme = rest.substr (0, colon);
        if (! isValidScheme (scheme))
            return std::nullopt;

        url.schemePart = std::string (scheme);
        rest = rest.substr (colon + 1);
    }

    if (rest.starts_with ("//"))
    {
        rest = rest.substr (2);
        auto end = rest.find ('/');
        auto authority = rest.substr (0, end);
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr (end);
        url.authority = std::string (authority);

        if (auto at = authority.rfind ('@'); at != std::string_view::npos)
            authority = authority.substr (at + 1);

        std::string_view portText;
        if (authority.starts_with ("["))
        {
            // A bracketed host contains colons itself, so the port is looked for only after the
            // ']'. "[::1]:8080" gives the host "[::1]", brackets included, and the port 8080.
            auto close = authority.find (']');
            if (close == std::string_view::npos)
                return std::nullopt;

            url.hostPart = std::string (authority.substr (0, close + 1));
            auto after = authority.substr (close + 1);
            if (! after.empty() && after.front() != ':')
                return std::nullopt;
            portText = after.empty() ? after : after.substr (1);
        }
        else
        {
            auto colon = authority.find (':');
            url.hostPart = std::string (authority.substr (0, colon));
            portText = colon == std::string_view::npos ? std::string_view{} : authority.substr (colon + 1);
        }

        if (url.hostPart.find_first_of ("[]") != std::string::npos && ! url.hostPart.starts_with ("["))
            return std::nullopt;

        // An empty port, as in "host:", is accepted and leaves the port unset.
        if (! portText.empty())
        {
            // At most five digits, so std::stoi sees no more than 99999 and cannot overflow or
            // throw.
            if (portText.size() > 5 || ! std::all_of (portText.begin(), portText.end(), isDigit))
                return std::nullopt;

            auto port = std::stoi (std::string (portText));
            if (port > 65535)
                return std::nullopt;
            url.portPart = port;
        }
    }
    else if (rest.find_first_of ("[]") != std::string_view::npos)
    {
        return std::nullopt;
    }

    url.pathPart = std::string (rest);
    return url;
}

// Decoding makes an escaped "%2F" indistinguishable from a real separator, so segments must be
// split on the raw path. The fallback is not reached for a parsed address: parse has already
// checked the escapes.
std::string Url::path() const
{
    return percentDecode (pathPart).value_or (pathPart);
}

// The still-encoded path with dot segments resolved, also those spelled with escapes:
// "/a/%2E%2e/b" is first rewritten to "/a/../b" and then reduced to "/b". Other escapes stay as
// they are.
std::string Url::requestPath() const
{
    auto dots = [] (std::string_view segment)
    {
        std::string lower;
        for (auto c : segment)
            lower += static_cast<char> (std::tolower (static_cast<unsigned char> (c)));
        if (lower == "." || lower == "%2e")
            return std::string (".");
        if (lower == ".." || lower == ".%2e" || lower == "%2e." || lower == "%2e%2e")
            return std::string ("..");
        return std::string (segment);
    };

    std::string path;
    std::string_view raw = pathPart;
    for (size_t start = 0; start <= raw.size();)
    {
        auto end = std::min (raw.find ('/', start), raw.size());
        path += dots (raw.substr (start, end - start));
        if (end < raw.size())
            path += '/';
        start = end + 1;
    }
    return removeDotSegments (path);
}

// No value means there was no '?'; an empty list means nothing followed it. Names and values are
// decoded after splitting, so an escaped "%26" or "%3D" cannot act as a separator. A '+' stays a
// plus.
std::optional<std::vector<QueryItem>> Url::queryItems() const
{
    if (! queryPart)
        return std::nullopt;

    std::vector<QueryItem> items;
    std::string_view query = *queryPart;

    if (query.empty())
        return items;

    for (size_t start = 0;;)
    {
        auto amp = query.find ('&', start);
        auto item = query.substr (start, amp == std::string_view::npos ? std::string_view::npos : amp - start);
        // Only the first '=' separates: "a=b=c" has the value "b=c". Without one, the whole item
        // is the name and no value is assigned, which "a=" does get.
        auto equals = item.find ('=');

        QueryItem decoded;
        decoded.name = percentDecode (item.substr (0, equals)).value_or ("");
        if (equals != std::string_view::npos)
            decoded.value = percentDecode (item.substr (equals + 1)).value_or ("");
        items.push_back (std::move (decoded));

        if (amp == std::string_view::npos)
            break;
        start = amp + 1;
    }
    return items;
}

std::optional<Url> Url::resolve (std::string_view referenceText) const
{
    auto reference = parse (referenceText);
    if (! reference)
    {
        // parse refuses empty text, yet an empty reference is valid and means the base itself,
        // without its fragment.
        if (! referenceText.empty())
            return std::nullopt;
        reference = Url{};
    }

    std::string scheme, path;
    std::optional<std::string> targetAuthority, query;

    if (! reference->schemePart.empty())
    {
        // A reference with its own scheme keeps its own authority, or its lack of one.
        scheme = reference->schemePart;
        targetAuthority = reference->authority;
        path = removeDotSegments (reference->pathPart);
        query = reference->queryPart;
    }
    else
    {
        scheme = schemePart;

        if (reference->authority)
        {
            targetAuthority = reference->authority;
            path = removeDotSegments (reference->pathPart);
            query = reference->queryPart;
        }
        else
        {
            targetAuthority = this->authority;

            if (reference->pathPart.empty())
            {
                path = pathPart;
                query = reference->queryPart ? reference->queryPart : queryPart;
            }
            else
            {
                if (reference->pathPart.starts_with ("/"))
                    path = removeDotSegments (reference->pathPart);
                else
                {
                    std::string merged;
                    if (this->authority && pathPart.empty())
                        merged = "/" + reference->pathPart;
                    else
                        merged = pathPart.substr (0, pathPart.rfind ('/') + 1) + reference->pathPart;
                    path = removeDotSegments (merged);
                }
                query = reference->queryPart;
            }
        }
    }

    std::string text = scheme.empty() ? "" : scheme + ":";
    if (targetAuthority)
        text += "//" + *targetAuthority;
    else if (path.starts_with ("//"))
        text += "/."; // without an authority, a path starting "//" would read as one
    else if (scheme.empty() && path.substr (0, path.find ('/')).find (':') != std::string::npos)
        text += "./"; // without a scheme, a first segment with a colon would read as one
    text += path;
    if (query)
        text += "?" + *query;
    if (reference->fragmentPart)
        text += "#" + *reference->fragmentPart;

    // Fills in host, port and original text from the joined string. If that string is empty, as
    // for base "a" and reference "..", there is no value.
    return parse (text);
}
} // namespace tsh
