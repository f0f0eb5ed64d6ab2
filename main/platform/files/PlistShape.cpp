#include "PlistShape.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

namespace tsh
{
namespace
{
    constexpr std::string_view magic = "bplist";
    constexpr size_t headerSize = 8, trailerSize = 32;

    /** The trailer's description of the object table. */
    struct Trailer
    {
        unsigned offsetSize = 0, referenceSize = 0;
        uint64_t objectCount = 0, topObject = 0, offsetTable = 0;
    };

    uint64_t bigEndian (const unsigned char* bytes, unsigned size)
    {
        uint64_t value = 0;
        for (unsigned i = 0; i < size; ++i)
            value = (value << 8) | bytes[i];
        return value;
    }

    /** The objects of a binary list and the references of its containers, every read checked against its end. */
    class ObjectTable
    {
    public:
        ObjectTable (const unsigned char* data, const Trailer& t)
            : bytes (data)
            , trailer (t)
        {
        }

        /** The objects a container refers to, in order; empty for any other object; no value when malformed. */
        std::optional<std::vector<uint64_t>> references (uint64_t object) const
        {
            auto at = offsetOf (object);
            if (! at)
                return std::nullopt;
            const unsigned char marker = bytes[*at];
            const unsigned kind = marker >> 4;
            const bool array = kind == 0xA || kind == 0xC, dictionary = kind == 0xD;
            if (! array && ! dictionary)
                return std::vector<uint64_t>{};

            size_t position = *at + 1;
            auto count = countOf (marker, position);
            if (! count)
                return std::nullopt;
            const uint64_t referenceCount = dictionary ? *count * 2 : *count;
            if (referenceCount > (tableEnd() - position) / trailer.referenceSize)
                return std::nullopt;

            std::vector<uint64_t> found;
            found.reserve (static_cast<size_t> (referenceCount));
            for (uint64_t i = 0; i < referenceCount; ++i, position += trailer.referenceSize)
            {
                auto reference = bigEndian (bytes + position, trailer.referenceSize);
                if (reference >= trailer.objectCount)
                    return std::nullopt;
                found.push_back (reference);
            }
            return found;
        }

    private:
        /** Objects lie between the header and the offset table. */
        size_t tableEnd() const { return static_cast<size_t> (trailer.offsetTable); }

        std::optional<size_t> offsetOf (uint64_t object) const
        {
            const auto entry = bytes + trailer.offsetTable + object * trailer.offsetSize;
            const auto offset = bigEndian (entry, trailer.offsetSize);
            if (offset < headerSize || offset >= tableEnd())
                return std::nullopt;
            return static_cast<size_t> (offset);
        }

        /** A container's element count: the marker's low half, or an integer object after it when that is 0xF. */
        std::optional<uint64_t> countOf (unsigned char marker, size_t& position) const
        {
            if ((marker & 0x0f) != 0x0f)
                return marker & 0x0f;
            if (position >= tableEnd() || (bytes[position] >> 4) != 0x1)
                return std::nullopt;
            const unsigned size = 1u << (bytes[position] & 0x0f);
            if (size > 8 || size > tableEnd() - position - 1)
                return std::nullopt;
            const auto count = bigEndian (bytes + position + 1, size);
            position += 1 + size;
            return count;
        }

        const unsigned char* bytes;
        Trailer trailer;
    };

    std::optional<Trailer> readTrailer (const unsigned char* bytes, size_t size)
    {
        if (size < headerSize + trailerSize)
            return std::nullopt;
        const auto* end = bytes + size - trailerSize;
        Trailer t{end[6], end[7], bigEndian (end + 8, 8), bigEndian (end + 16, 8), bigEndian (end + 24, 8)};

        const uint64_t tableRoom = size - trailerSize;
        const bool sizesValid = t.offsetSize >= 1 && t.offsetSize <= 8 && t.referenceSize >= 1 && t.referenceSize <= 8;
        if (! sizesValid || t.objectCount == 0 || t.topObject >= t.objectCount || t.offsetTable < headerSize ||
            t.offsetTable > tableRoom || t.objectCount > (tableRoom - t.offsetTable) / t.offsetSize)
            return std::nullopt;
        return t;
    }

    enum class Visit : unsigned char
    {
        notYet,
        open, // on the path from the top: meeting it again is a loop
        done
    };

    /** A container being walked: its references and how far the walk has come. */
    struct Frame
    {
        uint64_t object;
        std::vector<uint64_t> references;
        size_t next = 0;
    };

    /**
        Whether no element of an XML text lies more than deepestTree elements deep. Counts start
        and end tags; skips comments, CDATA, declarations and processing instructions, whose
        contents may hold anything. Not a validator: the parser refuses what is not XML.
    */
    bool xmlIsShallow (std::string_view text)
    {
        size_t depth = 0;
        for (size_t at = text.find ('<'); at != std::string_view::npos; at = text.find ('<', at))
        {
            const auto rest = text.substr (at);
            std::string_view closer = ">";
            if (rest.starts_with ("<!--"))
                closer = "-->";
            else if (rest.starts_with ("<![CDATA["))
                closer = "]]>";
            else if (rest.starts_with ("<?"))
                closer = "?>";

            const auto end = text.find (closer, at + 1);
            if (end == std::string_view::npos)
                return true; // unfinished: the parser refuses it
            const bool element = rest.size() > 1 && rest[1] != '!' && rest[1] != '?';
            if (element && rest[1] == '/')
                depth -= depth > 0 ? 1 : 0;
            else if (element && text[end - 1] != '/' && ++depth > deepestTree)
                return false;
            at = end + closer.size();
        }
        return true;
    }

    bool binaryIsBounded (std::span<const char> data)
    {
        const auto* bytes = reinterpret_cast<const unsigned char*> (data.data());
        auto trailer = readTrailer (bytes, data.size());
        if (! trailer)
            return false;
        ObjectTable table (bytes, *trailer);

        // Depth first, each object walked once: its expanded size (capped just past the limit) and
        // height are kept, so a shared object costs nothing more at its later references.
        std::vector<Visit> visits (static_cast<size_t> (trailer->objectCount), Visit::notYet);
        std::vector<uint64_t> treeSize (visits.size(), 0);
        std::vector<uint32_t> height (visits.size(), 0);
        std::vector<Frame> path;

        // Adds a walked child to its parent; false once the parent is past a limit.
        auto absorb = [&] (uint64_t parent, uint64_t child)
        {
            treeSize[parent] = std::min<uint64_t> (treeSize[parent] + treeSize[child], largestTree + 1);
            height[parent] = std::max (height[parent], height[child] + 1);
            return treeSize[parent] <= largestTree && height[parent] <= deepestTree;
        };

        auto enter = [&] (uint64_t object)
        {
            auto references = table.references (object);
            if (! references)
                return false;
            visits[object] = Visit::open;
            treeSize[object] = 1;
            height[object] = 1;
            path.push_back ({object, std::move (*references)});
            return path.size() <= deepestTree;
        };

        if (! enter (trailer->topObject))
            return false;
        while (! path.empty())
        {
            auto& frame = path.back();
            if (frame.next == frame.references.size())
            {
                const auto finished = frame.object;
                visits[finished] = Visit::done;
                path.pop_back();
                if (! path.empty() && ! absorb (path.back().object, finished))
                    return false;
                continue;
            }

            const auto child = frame.references[frame.next++];
            if (visits[child] == Visit::open)
                return false;
            if (visits[child] == Visit::done)
            {
                if (! absorb (frame.object, child))
                    return false;
                continue;
            }
            if (! enter (child))
                return false;
        }
        return treeSize[trailer->topObject] <= largestTree;
    }
} // namespace

bool plistIsBounded (std::span<const char> data)
{
    if (data.size() < magic.size() || std::memcmp (data.data(), magic.data(), magic.size()) != 0)
        return xmlIsShallow ({data.data(), data.size()});
    return binaryIsBounded (data);
}
} // namespace tsh
