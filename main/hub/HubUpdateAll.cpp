// "Update all": one folder asked for, then every update the rows offer fetched into it.
#include "Hub.h"
#include "library/UpdateAll.h"
#include "platform/threads/MessageThread.h"

namespace tsh
{
void Hub::updateAll()
{
    assertMessageThread();
    if (clearingAccount || choosingUpdateFolder || choosers == nullptr)
        return;
    auto state = updateAllState (library, library.hostArchitecture());
    if (! state.enabled)
        return;

    choosingUpdateFolder = true;
    choosers->chooseFolder (UpdateAllTexts::folderTitle,
                            lifetime.wrap (
                                [this, grants = std::move (state.grants)] (std::optional<std::filesystem::path> folder)
                                {
                                    choosingUpdateFolder = false;
                                    if (folder)
                                        updatesInto (grants, *folder);
                                }));
}

void Hub::updatesInto (const std::vector<Grant>& grants, const std::filesystem::path& folder)
{
    // The grants of the moment of the click: a row may have started its own meanwhile, or the
    // session changed; fetch refuses what it would refuse from the row.
    for (const auto& grant : grants)
        fetch (grant, true, folder);
}
} // namespace tsh
