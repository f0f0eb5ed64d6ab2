#pragma once

#include "platform/threads/Failure.h"

#include <filesystem>
#include <optional>
#include <vector>

namespace tsh
{
/** One item the Trash holds for us: where it was, its ".trashinfo" record and the item itself. */
struct TrashRecord
{
    std::filesystem::path original;
    std::filesystem::path info;
    std::filesystem::path item;
    /**
        For a trash at the top of a mount: that mount's top folder, against which the record's
        relative paths are read. Empty for the home trash, whose records hold absolute paths.
    */
    std::filesystem::path topFolder;

    bool operator== (const TrashRecord&) const = default;
};

/** What a move to the Trash did. */
struct TrashOutcome
{
    /** The items that went, in the order given, each with the record the Trash wrote for it. */
    std::vector<TrashRecord> moved;
    /** The system's error texts, one line per failed item; no value when none failed. */
    std::optional<Failure> failure;
};

/**
    Moves files and folders to the Trash by the freedesktop.org Trash specification: the home trash
    for items on the home folder's file system, otherwise the trash folder at the top of the item's
    mount, each with its ".trashinfo" record, so the desktop can restore them. Nothing is deleted.

    All items are handed over in one call; every item is tried even when an earlier one fails.
    An item that went but whose record cannot be found is missing from `moved`: it can be
    restored from the desktop's Trash, not by restoreFromTrash.
*/
TrashOutcome moveToTrash (const std::vector<std::filesystem::path>& items);

/** How a restore from the Trash ended. */
struct RestoreOutcome
{
    enum class Kind
    {
        restored,
        /** Something else is at the item's place now; nothing was replaced and the item stays in the Trash. */
        placeTaken,
        /** The record or the item is not what was moved, or the move failed; nothing changed. */
        refused
    };

    Kind kind = Kind::refused;
    /** Where the item belongs; the record's original when the record could not tell. */
    std::filesystem::path place;
    /** Why it was refused, in words for the message line; no value otherwise. */
    std::optional<Failure> refusal;
};

/**
    Puts an item back where its ".trashinfo" record says it was, reading the record itself. Refused
    when the record is damaged, names another place than the one the item was moved from, names a
    place with "." or ".." in it, or one whose folder is not among the allowed folders or is reached
    through a link. Never replaces what is at the place now, on every file system (an exclusive
    rename, else an exclusive folder or link taking the name first). The record is removed only
    once the item is back.
*/
RestoreOutcome restoreFromTrash (const TrashRecord&, const std::vector<std::filesystem::path>& allowedFolders);
} // namespace tsh
