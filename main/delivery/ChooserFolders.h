#pragma once

#include <filesystem>

namespace tsh
{
class UserDefaults;

/** What a file chooser is for; each purpose remembers its own folder. */
enum class ChooserPurpose
{
    saving,
    choosingPackage
};

/**
    The folder each chooser starts in: the one last used for that purpose, kept in the settings
    file, while it is still a folder; else Downloads.
*/
class ChooserFolders
{
public:
    explicit ChooserFolders (UserDefaults&);

    static constexpr const char* savingKey = "chooser.lastSaveFolder";
    static constexpr const char* choosingPackageKey = "chooser.lastPackageFolder";

    std::filesystem::path startFolder (ChooserPurpose) const;

    /** Remembers the folder of a file chosen for the purpose. */
    void chosen (ChooserPurpose, const std::filesystem::path& file);

private:
    UserDefaults& defaults;
};
} // namespace tsh
