#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace tsh
{
/**
    A property list whose top level is a dictionary, in any of the formats bundles use (XML or
    binary). Callers only ever read a few text values, so the parsed tree is kept and looked up on
    demand rather than every value copied out, which a scan of thousands of bundles pays for.
*/
class PropertyList
{
public:
    /** Parses a property list; no value when it does not parse, is not a dictionary, or is empty. */
    static std::optional<PropertyList> parse (std::span<const char> bytes);

    /** Reads and parses a file; no value when it cannot be read, is larger than largestFile or parse() gives none. */
    static std::optional<PropertyList> read (const std::filesystem::path& file);

    /** Far above any bundle's Info.plist; reading and parsing a larger file would only hold the caller up. */
    static constexpr size_t largestFile = 1 << 20;

    /** The value under the key when it is a string; no value when it is missing or of another type. */
    std::optional<std::string> string (const char* key) const;

    /** How many entries the dictionary has, of any type. */
    size_t size() const;

private:
    struct Free
    {
        void operator() (void* node) const;
    };
    std::unique_ptr<void, Free> root;
};
} // namespace tsh
