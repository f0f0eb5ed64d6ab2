#pragma once

#include "FileSheet.h"
#include "delivery/Transfer.h"

namespace tsh
{
/** The save sheet of a download: a file sheet the transfer can dismiss while it asks. */
class SaveDestinationSheet final : public FileSheet, public SaveSheet
{
public:
    SaveDestinationSheet (juce::Component& parentWindow, const std::filesystem::path& folder, const std::string& proposedName,
                          Closed onClosed, std::vector<Place> places = {})
        : FileSheet (parentWindow,
                     {.mode = FileQuestion::Mode::save, .title = "Save", .folder = folder, .proposedName = proposedName},
                     std::move (onClosed), std::move (places))
    {
    }

    void dismiss() override { FileSheet::dismiss(); }
    /** Answers with the file the browser shows now, as "Save" does; nothing while no name is given. */
    void save() { confirm(); }
};
} // namespace tsh
