/*
 * Reads the learner's preferences from a JSON file into one record shared by the whole program.
 * learner() loads it on first use; load() checks the file and the document as a whole, then takes
 * each property through a helper that limits its range or length. A bad property therefore never
 * spoils the others, and an unusable file leaves the record as it was.
 */
#include "LearnerPreferences.h"

#include "platform/desktop/UserFolders.h"
#include "platform/files/FileBytes.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <unordered_set>

namespace tn::ui
{
namespace
{
    /**
        The value as an integer within [lowest, highest], converted as JUCE's var converts it but
        limited before the conversion, so a huge number in the file is never cast out of range.
    */
    int limitedInteger (const juce::var& value, int lowest, int highest)
    {
        // Clamps in the number's own type and casts last: a size of 1e12 becomes 300 before it is
        // made an int.
        auto limit = [&] (auto number) { return static_cast<int> (std::clamp<decltype (number)> (number, lowest, highest)); };

        if (value.isDouble())
        {
            const auto number = static_cast<double> (value);
            // NaN would pass through the clamp unchanged, so it is read as 0 first. Fractions are
            // cut, not rounded: 2.9 gives 2.
            return std::isnan (number) ? limit (0.0) : limit (std::trunc (number));
        }
        // JUCE reads the leading digits, so "75" gives 75, while text without a number gives 0 and
        // so the nearest limit.
        if (value.isString())
            return limit (value.toString().getLargeIntValue());
        return limit (static_cast<juce::int64> (value));
    }

    // The fallback stands in only for a missing key. A null that is present converts to 0 and is
    // then limited, so a null text size gives 14, not 16.
    int limitedProperty (const juce::var& object, const char* key, int fallback, int lowest, int highest)
    {
        return limitedInteger (object.getProperty (key, fallback), lowest, highest);
    }

    bool flagProperty (const juce::var& object, const char* key, bool fallback)
    {
        return static_cast<bool> (object.getProperty (key, fallback));
    }

    // Appends to the list and keeps the first entries up to the maximum; elements that aren't
    // strings take no place, and duplicates stay.
    void readRecentFiles (const juce::var& value, std::vector<std::string>& files)
    {
        if (auto* array = value.getArray())
            for (auto& element : *array)
                if (element.isString() && files.size() < LearnerPreferences::maximumRecentFiles)
                    files.push_back (element.toString().toStdString());
    }

    void readOpenBanners (const juce::var& value, std::vector<std::string>& banners)
    {
        auto* array = value.getArray();
        if (array == nullptr)
            return;
        // Starts from the banners already in the list, so neither those nor repeats within the
        // file are added twice.
        std::unordered_set<std::string> seen (banners.begin(), banners.end());
        for (auto& element : *array)
        {
            if (! element.isString() || banners.size() >= LearnerPreferences::maximumOpenBanners)
                continue;
            if (auto text = element.toString().toStdString(); seen.insert (text).second)
                banners.push_back (std::move (text));
        }
    }

    void readFoundationViews (const juce::var& value, std::map<std::string, LearnerPreferences::FoundationView>& views)
    {
        auto* object = value.getDynamicObject();
        if (object == nullptr)
            return;
        for (auto& property : object->getProperties())
        {
            // Once the map is full, the remaining entries are skipped; an entry that isn't an
            // object is passed over without using up a place.
            if (! property.value.isObject() || views.size() >= LearnerPreferences::maximumFoundationViews)
                continue;
            views[property.name.toString().toStdString()] = {limitedProperty (property.value, "selected", 0, 0, 16),
                                                             flagProperty (property.value, "open", false)};
        }
    }

    // A stored empty text counts as present and is kept; only a missing key gives the fallback.
    std::string textProperty (const juce::var& object, const char* key, const std::string& fallback)
    {
        if (auto* dynamic = object.getDynamicObject(); dynamic != nullptr && dynamic->hasProperty (key))
            return dynamic->getProperty (key).toString().toStdString();
        return fallback;
    }
} // namespace

std::filesystem::path LearnerPreferences::file()
{
    return tsh::userDataFolder() / "Tindle Sounds Hub" / "learner-preferences.json";
}

void LearnerPreferences::load()
{
    load (file());
}

void LearnerPreferences::load (const std::filesystem::path& location)
{
    // Read as the settings file is: a regular file of bounded size only, never waited for (the
    // window opens while this runs). Anything else keeps the defaults, as a missing file does.
    const auto bytes = tsh::readRegularFile (location, largestFile);
    if (! bytes)
        return;
    // The length is passed because the bytes need not end in a zero. Text that doesn't parse
    // yields a value that is no object, so the check below covers it too.
    const auto document = juce::JSON::parse (juce::String::fromUTF8 (bytes->data(), static_cast<int> (bytes->size())));
    if (! document.isObject())
        return;

    readRecentFiles (document["recentFiles"], recentFiles);
    readOpenBanners (document["openBanners"], openBanners);
    readFoundationViews (document["foundationViews"], foundationViews);

    closeUp = flagProperty (document, "mascotCloseUp", false);
    instruments = flagProperty (document, "mascotInstruments", true);
    singing = flagProperty (document, "mascotSinging", true);
    activity = limitedProperty (document, "mascotActivity", 1, 0, 2);
    size = limitedProperty (document, "mascotSize", 100, 50, 300);
    volume = limitedProperty (document, "mascotVolume", 75, 0, 100);

    name = textProperty (document, "name", {});
    // These three fall back to what the record already holds, whereas a missing name becomes
    // empty.
    goal = textProperty (document, "goal", goal);
    interest = textProperty (document, "interest", interest);
    pace = textProperty (document, "pace", pace);

    textSize = limitedProperty (document, "textSize", 16, 14, 22);
    reducedMotion = flagProperty (document, "reducedMotion", false);
    graphite = flagProperty (document, "graphite", false);
    lightSkin = flagProperty (document, "lightSkin", false);
}

LearnerPreferences& learner()
{
    static LearnerPreferences record;
    static std::once_flag loaded;
    // Threads that arrive during the first load wait for it, so none sees a half-read record. This
    // guards the loading only, not later changes to the record.
    std::call_once (loaded, [] { record.load(); });
    return record;
}
} // namespace tn::ui
