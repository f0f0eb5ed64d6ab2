#pragma once

#include "platform/threads/Failure.h"

#include <filesystem>
#include <optional>
#include <vector>

namespace tsh
{
/**
    Moves files and folders to the Trash by the freedesktop.org Trash specification: the home trash
    for items on the home folder's file system, otherwise the trash folder at the top of the item's
    mount, each with its ".trashinfo" record, so the desktop can restore them. Nothing is deleted.

    All items are handed over in one call; every item is tried even when an earlier one fails.
    Answers the system's error texts unchanged, one line per failed item, or no value when none failed.
*/
std::optional<Failure> moveToTrash (const std::vector<std::filesystem::path>& items);
} // namespace tsh
