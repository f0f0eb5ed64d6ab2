#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>

namespace tsh
{
/**
    A property list whose top level is a dictionary, in any of the formats bundles use (XML or
    binary). Callers only ever read text values, so those are what it keeps.
*/
class PropertyList
{
public:
    /** Parses a property list; no value when it does not parse, is not a dictionary, or is empty. */
    static std::optional<PropertyList> parse (std::span<const char> bytes);

    /** Reads and parses a file; no value when it cannot be read or parse() gives none. */
    static std::optional<PropertyList> read (const std::filesystem::path& file);

    /** The value under the key when it is a string; no value when it is missing or of another type. */
    std::optional<std::string> string (const std::string& key) const;

    /** How many entries the dictionary has, of any type. */
    size_t size() const { return entries; }

private:
    std::map<std::string, std::string> strings;
    size_t entries = 0;
};
} // namespace tsh
