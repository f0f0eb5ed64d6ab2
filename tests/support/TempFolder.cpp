/*
 * Makes a uniquely named folder with mkdtemp, writes files into it on request and deletes the
 * whole tree in the destructor.
 */
#include "TempFolder.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>

namespace tsh::test
{
TempFolder::TempFolder()
{
    auto pattern = (std::filesystem::temp_directory_path() / "tsh-test-XXXXXX").string();
    // mkdtemp replaces the six X's in the buffer itself, so pattern holds the real name only after
    // this call.
    if (mkdtemp (pattern.data()) == nullptr)
        throw std::runtime_error ("cannot create a temporary folder");
    root = pattern;
}

TempFolder::~TempFolder()
{
    // With an error code remove_all reports a failed removal instead of throwing, which would
    // terminate the process from a destructor.
    std::error_code error;
    std::filesystem::remove_all (root, error);
}

std::filesystem::path TempFolder::write (std::string_view relativePath, std::string_view bytes) const
{
    auto file = root / relativePath;
    std::filesystem::create_directories (file.parent_path());
    std::ofstream out (file, std::ios::binary | std::ios::trunc);
    out.write (bytes.data(), static_cast<std::streamsize> (bytes.size()));
    if (! out)
        throw std::runtime_error ("cannot write " + file.string());
    return file;
}

std::vector<std::string> TempFolder::entriesOf (const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    std::error_code missing;
    // A folder that cannot be opened yields the end iterator, so the result is empty.
    for (const auto& entry : std::filesystem::directory_iterator (folder, missing))
        names.push_back (entry.path().filename().string());
    std::sort (names.begin(), names.end());
    return names;
}
} // namespace tsh::test
