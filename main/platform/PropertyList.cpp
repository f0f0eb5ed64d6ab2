/*
 * Turns property list bytes into a map of text values that outlives the parsed tree. Reading a
 * file passes its bytes to the parser, which walks the top-level dictionary once and copies out
 * the strings. Later lookups use that map alone, while the entry count also covers values of other
 * types.
 */
#include "PropertyList.h"
#include "FileBytes.h"

#include <plist/plist.h>

#include <cstdint>
#include <limits>
#include <memory>

namespace tsh
{
namespace
{
    struct PlistFree
    {
        void operator() (plist_t node) const { plist_free (node); }
    };
    using PlistHandle = std::unique_ptr<std::remove_pointer_t<plist_t>, PlistFree>;

    struct IteratorFree
    {
        void operator() (plist_dict_iter iterator) const { free (iterator); }
    };

    std::optional<std::string> stringValue (plist_t node)
    {
        if (node == nullptr || plist_get_node_type (node) != PLIST_STRING)
            return std::nullopt;
        uint64_t length = 0;
        const char* text = plist_get_string_ptr (node, &length);
        if (text == nullptr)
            return std::string();
        // The text belongs to the node, so it is copied before the tree is freed.
        return std::string (text, static_cast<size_t> (length));
    }
} // namespace

std::optional<PropertyList> PropertyList::parse (std::span<const char> bytes)
{
    // The parser takes a 32-bit length: without this check, 4294967296 bytes would be cast to 0.
    if (bytes.empty() || bytes.size() > std::numeric_limits<uint32_t>::max())
        return std::nullopt;

    // plist_from_memory tells the binary format by its magic and reads anything else as XML.
    plist_t parsed = nullptr;
    plist_from_memory (bytes.data(), static_cast<uint32_t> (bytes.size()), &parsed);
    PlistHandle root (parsed);

    if (root == nullptr || plist_get_node_type (root.get()) != PLIST_DICT || plist_dict_get_size (root.get()) == 0)
        return std::nullopt;

    PropertyList list;
    list.entries = plist_dict_get_size (root.get());

    plist_dict_iter rawIterator = nullptr;
    plist_dict_new_iter (root.get(), &rawIterator);
    std::unique_ptr<void, IteratorFree> iterator (rawIterator);

    for (;;)
    {
        char* key = nullptr;
        plist_t value = nullptr;
        // The key is a fresh allocation to free on each pass, while the value still belongs to the
        // root and must not be freed. A null key marks the end.
        plist_dict_next_item (root.get(), rawIterator, &key, &value);
        if (key == nullptr)
            break;

        std::unique_ptr<char, decltype (&free)> ownedKey (key, &free);
        if (auto text = stringValue (value))
            list.strings.emplace (key, std::move (*text));
    }
    return list;
}

std::optional<PropertyList> PropertyList::read (const std::filesystem::path& file)
{
    auto bytes = readRegularFile (file);
    if (! bytes)
        return std::nullopt;
    return parse (*bytes);
}

std::optional<std::string> PropertyList::string (const std::string& key) const
{
    auto found = strings.find (key);
    if (found == strings.end())
        return std::nullopt;
    return found->second;
}
} // namespace tsh
