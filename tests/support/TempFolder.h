#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tsh::test
{
/** A fresh folder under the system's temporary folder, removed with everything in it at scope end. */
class TempFolder
{
public:
    TempFolder();
    ~TempFolder();

    TempFolder (const TempFolder&) = delete;
    TempFolder& operator= (const TempFolder&) = delete;

    const std::filesystem::path& path() const { return root; }
    std::filesystem::path operator/ (std::string_view name) const { return root / name; }

    /** Writes a file (and its folders) with the given bytes; returns its path. */
    std::filesystem::path write (std::string_view relativePath, std::string_view bytes) const;

    /** The names in the folder itself, hidden ones too, sorted: a file left behind shows here. */
    std::vector<std::string> entries() const { return entriesOf (root); }

    /** The names in any folder, sorted; none when it is not there. */
    static std::vector<std::string> entriesOf (const std::filesystem::path& folder);

private:
    std::filesystem::path root;
};
} // namespace tsh::test
