#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tsh::test
{
/** The format an Info.plist is written in. */
enum class PlistFormat
{
    xml,
    binary
};

/** Writes a property list holding a dictionary of strings. Binary ones are made by Python's plistlib, not by the reader under
 * test. */
void writePropertyList (const std::filesystem::path& file, const std::map<std::string, std::string>& entries,
                        PlistFormat = PlistFormat::xml);

/** What goes into a fixture bundle. */
struct BundleSpec
{
    std::map<std::string, std::string> info; // Info.plist entries
    PlistFormat format = PlistFormat::xml;
    std::optional<std::string> executable; // Contents/MacOS/<CFBundleExecutable> bytes, when given
};

/** Creates a bundle folder with Contents/Info.plist (and its executable); returns the bundle's path. */
std::filesystem::path makeBundle (const std::filesystem::path& bundle, const BundleSpec&);

/** One member of a test archive. */
struct ZipMember
{
    std::string name;
    std::optional<std::string> text;
    std::optional<std::filesystem::path> file;
    std::optional<std::string> link;
    std::optional<size_t> zeros;          // a file of that many zero bytes, when text and file are absent
    std::optional<uint64_t> declaredSize; // the size the headers claim, whatever the data inflates to
    bool fifo = false;                    // marked a named pipe in its attributes
};

/** Writes a zip archive with exactly these members, names stored unchanged. */
void makeZip (const std::filesystem::path& archive, const std::vector<ZipMember>& members);

/** The file's bytes (empty when it cannot be read). */
std::string fileText (const std::filesystem::path&);
} // namespace tsh::test
