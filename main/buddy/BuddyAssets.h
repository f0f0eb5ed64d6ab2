#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tn::ui
{
/** The mascot's pictures: "Assets" in the "Resources" folder beside the running executable. */
juce::File assetFolder();

/** A picture of the mascot by its relative name with forward slashes, e.g. "generated/kiko-head-retina.png". */
juce::File assetFile (const juce::String& name);

/**
    The first of the named pictures in the folder that loads, through JUCE's image cache so every
    mascot shares one copy; an invalid image when none does. Never throws: a missing or damaged
    file only means the picture is not there.
*/
juce::Image loadAsset (const juce::File& folder, std::initializer_list<const char*> names);
} // namespace tn::ui
