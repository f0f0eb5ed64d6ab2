/*
 * Finds the mascot's pictures beside the executable and loads them by preference.
 */
#include "BuddyAssets.h"

#include "platform/files/Folders.h"

namespace tn::ui
{
juce::File assetFolder()
{
    return juce::File (juce::String ((tsh::executableFolder() / "Resources" / "Assets").string()));
}

juce::File assetFile (const juce::String& name)
{
    return assetFolder().getChildFile (name);
}

juce::Image loadAsset (const juce::File& folder, std::initializer_list<const char*> names)
{
    // Earlier names win; a file that exists but fails to decode is passed over for the next name.
    for (auto* name : names)
        if (auto file = folder.getChildFile (name); file.existsAsFile())
            if (auto image = juce::ImageCache::getFromFile (file); image.isValid())
                return image;
    return {};
}
} // namespace tn::ui
