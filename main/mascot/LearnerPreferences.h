#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace tn::ui
{
/**
    A learner's preferences record, shared with the maker's other programs through a file the Hub
    only reads. The Hub uses the mascot's fields and reduced motion; it keeps the rest as read.
    Every number is limited to its range, so a damaged or hand-edited file cannot push the mascot
    outside what its settings bar offers.
*/
struct LearnerPreferences
{
    struct FoundationView
    {
        int selected = 0; // 0…16
        bool open = false;

        bool operator== (const FoundationView&) const = default;
    };

    static constexpr std::size_t maximumRecentFiles = 12;
    static constexpr std::size_t maximumOpenBanners = 1000;
    static constexpr std::size_t maximumFoundationViews = 512;
    static constexpr std::size_t largestFile = 4 << 20; // bytes; a larger file is not read

    std::map<std::string, FoundationView> foundationViews;
    std::string name;
    std::string goal = "Make a first track";
    std::string interest = "Electronic";
    std::string pace = "15 minutes";
    std::vector<std::string> recentFiles;
    std::vector<std::string> openBanners; // distinct, in the order the file gave them
    bool closeUp = false;
    bool instruments = true;
    bool singing = true;
    int activity = 1;  // 0 Calm, 1 Playful, 2 Lively
    int volume = 75;   // percent, 0 mutes
    int size = 100;    // percent of the 36 × 48 figure, 50…300
    int textSize = 16; // 14…22
    bool reducedMotion = false;
    bool graphite = false;
    bool lightSkin = false;

    /** "learner-preferences.json" in the folder "Tindle Sounds Hub" of the user's data folder. */
    static std::filesystem::path file();

    /**
        Reads `file()`. A missing, empty or malformed file keeps every default, as does anything
        but a regular file (a pipe, a device, a folder) or a file of more than `largestFile` bytes.
    */
    void load();
    /** Reads the given file by the same rules. */
    void load (const std::filesystem::path&);
};

/** The process-wide record, loaded from its file on the first call; never saved. */
LearnerPreferences& learner();
} // namespace tn::ui
