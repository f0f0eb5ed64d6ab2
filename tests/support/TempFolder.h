#pragma once

#include <filesystem>
#include <string_view>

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

private:
    std::filesystem::path root;
};
} // namespace tsh::test
