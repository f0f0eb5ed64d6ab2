/*
 * Remembers, per purpose, the folder a file was last chosen from, and offers it as the next start
 * folder while it still exists, else Downloads.
 */
#include "ChooserFolders.h"
#include "platform/desktop/UserDefaults.h"
#include "platform/desktop/UserFolders.h"

namespace tsh
{
namespace
{
    const char* keyFor (ChooserPurpose purpose)
    {
        return purpose == ChooserPurpose::saving ? ChooserFolders::savingKey : ChooserFolders::choosingPackageKey;
    }
} // namespace

ChooserFolders::ChooserFolders (UserDefaults& store)
    : defaults (store)
{
}

std::filesystem::path ChooserFolders::startFolder (ChooserPurpose purpose) const
{
    std::error_code error;
    // A relative value would be resolved against the working directory, so it is refused; the
    // error_code overload turns a failed check into false instead of throwing.
    if (auto folder = defaults.stringFor (keyFor (purpose));
        folder && ! folder->empty() && folder->front() == '/' && std::filesystem::is_directory (*folder, error))
        return *folder;
    return downloadsFolder();
}

void ChooserFolders::chosen (ChooserPurpose purpose, const std::filesystem::path& file)
{
    const auto folder = file.parent_path();
    // A bare file name has an empty parent, so the remembered folder stays.
    if (folder.is_absolute() && defaults.stringFor (keyFor (purpose)) != folder.string())
        // Where the settings file cannot be written the store keeps it for this run and says why.
        defaults.set (keyFor (purpose), folder.string());
}
} // namespace tsh
