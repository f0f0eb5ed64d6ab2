#include "HubRelease.h"
#include "BuildSettings.h"
#include "ProductVersion.h"
#include "platform/text/StrictUtf8.h"

namespace tsh
{
namespace
{
    // The installer link pattern, read by hand rather than by std::regex: its matcher recurses once
    // per character of a run it takes, so a page with a long run of white space after "href"
    // overflowed the stack.

    char lower (char c)
    {
        return c >= 'A' && c <= 'Z' ? static_cast<char> (c - 'A' + 'a') : c;
    }
    bool isSpace (char c)
    {
        return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
    }
    bool isDigit (char c)
    {
        return c >= '0' && c <= '9';
    }
    bool isQuote (char c)
    {
        return c == '"' || c == '\'';
    }

    /** A reading position in the page. */
    class Reader
    {
    public:
        Reader (std::string_view pageText, size_t start)
            : page (pageText)
            , at (start)
        {
        }

        size_t position() const { return at; }

        /** Takes the text, in any case. */
        bool take (std::string_view text)
        {
            if (page.size() - at < text.size())
                return false;
            for (size_t i = 0; i < text.size(); ++i)
                if (lower (page[at + i]) != lower (text[i]))
                    return false;
            at += text.size();
            return true;
        }

        void skipSpace()
        {
            while (at < page.size() && isSpace (page[at]))
                ++at;
        }

        bool takeQuote() { return at < page.size() && isQuote (page[at]) && (++at, true); }

        /** Takes one or more digits. */
        bool takeDigits()
        {
            auto start = at;
            while (at < page.size() && isDigit (page[at]))
                ++at;
            return at > start;
        }

        /** Three runs of digits separated by dots. */
        bool takeVersion() { return takeDigits() && take (".") && takeDigits() && take (".") && takeDigits(); }

    private:
        std::string_view page;
        size_t at;
    };

    struct LinkMatch
    {
        std::string_view link, version;
        size_t end;
    };

    /**
        The installer link pattern at a position, ignoring case: "href", optional white space, "=",
        optional white space, a quote, the link (https://, the release host, /hub/macos/Tindle-Sounds-Hub-,
        the version, -macOS.pkg), a quote.
    */
    std::optional<LinkMatch> installerLinkAt (std::string_view page, size_t start)
    {
        static const std::string linkStart = "https://" + std::string (build::releaseHost) + "/hub/macos/Tindle-Sounds-Hub-";

        Reader reader (page, start);
        if (! reader.take ("href"))
            return std::nullopt;
        reader.skipSpace();
        if (! reader.take ("="))
            return std::nullopt;
        reader.skipSpace();
        if (! reader.takeQuote())
            return std::nullopt;

        auto link = reader.position();
        if (! reader.take (linkStart))
            return std::nullopt;
        auto version = reader.position();
        if (! reader.takeVersion())
            return std::nullopt;
        auto versionEnd = reader.position();
        if (! reader.take ("-macOS.pkg"))
            return std::nullopt;
        auto linkEnd = reader.position();
        if (! reader.takeQuote())
            return std::nullopt;

        return LinkMatch{page.substr (link, linkEnd - link), page.substr (version, versionEnd - version), reader.position()};
    }
} // namespace

std::optional<HubRelease> HubRelease::publishedInBody (std::string_view body)
{
    if (body.size() > largestPage || ! strictUtf8 (body))
        return std::nullopt;
    return published (body);
}

std::optional<HubRelease> HubRelease::published (std::string_view page)
{
    std::optional<HubRelease> best;
    for (size_t start = 0; start < page.size();)
    {
        auto match = installerLinkAt (page, start);
        if (! match)
        {
            ++start;
            continue;
        }
        start = match->end; // matches do not overlap

        auto url = Url::parse (match->link);
        if (! url)
            continue;
        HubRelease release{std::string (match->version), *url};
        if (! best)
        {
            best = std::move (release);
            continue;
        }
        auto current = ProductVersion::components (best->version);
        auto later = ProductVersion::components (release.version);
        if (current && later && *current < *later)
            best = std::move (release);
    }
    return best;
}

bool HubRelease::newer (std::string_view than) const
{
    return ProductVersion::newer (version, than);
}
} // namespace tsh
