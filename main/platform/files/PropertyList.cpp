#include "PropertyList.h"
#include "FileBytes.h"
#include "PlistShape.h"

#include <plist/plist.h>

#include <cstdint>
#include <limits>
#include <memory>

namespace tsh
{
void PropertyList::Free::operator() (void* node) const
{
    plist_free (static_cast<plist_t> (node));
}

std::optional<PropertyList> PropertyList::parse (std::span<const char> bytes)
{
    if (bytes.empty() || bytes.size() > std::numeric_limits<uint32_t>::max())
        return std::nullopt;
    // The parser copies a shared object at every reference to it and recurses into every level:
    // a list built to expand without bound, or to nest beyond any stack, is no bundle's.
    if (! plistIsBounded (bytes))
        return std::nullopt;

    // plist_from_memory tells the binary format by its magic and reads anything else as XML.
    plist_t parsed = nullptr;
    plist_from_memory (bytes.data(), static_cast<uint32_t> (bytes.size()), &parsed);
    PropertyList list;
    list.root.reset (parsed);

    if (parsed == nullptr || plist_get_node_type (parsed) != PLIST_DICT || plist_dict_get_size (parsed) == 0)
        return std::nullopt;
    return list;
}

std::optional<PropertyList> PropertyList::read (const std::filesystem::path& file)
{
    auto bytes = readRegularFile (file, largestFile);
    if (! bytes)
        return std::nullopt;
    return parse (*bytes);
}

std::optional<std::string> PropertyList::string (const char* key) const
{
    plist_t node = plist_dict_get_item (static_cast<plist_t> (root.get()), key);
    if (node == nullptr || plist_get_node_type (node) != PLIST_STRING)
        return std::nullopt;
    uint64_t length = 0;
    const char* text = plist_get_string_ptr (node, &length);
    if (text == nullptr)
        return std::string();
    return std::string (text, static_cast<size_t> (length));
}

size_t PropertyList::size() const
{
    return plist_dict_get_size (static_cast<plist_t> (root.get()));
}
} // namespace tsh
