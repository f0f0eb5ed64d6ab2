#pragma once

#include "platform/threads/Failure.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <optional>
#include <string>

namespace tsh
{
class BundleResources;

/**
    A typeface made from the bytes of a TrueType file, its glyph outlines read with FreeType when a
    character is first drawn. Made this way, JUCE never looks for fonts on the system: its own
    memory typefaces first scan every font folder the system lists.
*/
class HubTypeface final : public juce::CustomTypeface
{
public:
    /** No typeface when FreeType cannot read the bytes as a font. */
    static juce::Typeface::Ptr fromData (std::string bytes, const juce::String& faceStyle);

    ~HubTypeface() override;

    bool loadGlyphIfPossible (juce::juce_wchar) override;

private:
    struct Face;
    explicit HubTypeface (std::unique_ptr<Face>, const juce::String& faceStyle);

    std::unique_ptr<Face> face;
};

/** The Hub's one typeface, Open Sans, in the three weights the window uses. */
struct HubTypefaces
{
    static constexpr const char* family = "Open Sans";

    juce::Typeface::Ptr regular, semibold, bold;

    /** The face for a font: bold, semibold (a style naming it) or regular; the family is ignored. */
    juce::Typeface::Ptr forFont (const juce::Font&) const;
};

/** The typefaces, or what kept them from loading. */
using TypefaceLoad = ValueOrFailure<HubTypefaces>;

/** Reads "fonts/OpenSans-Regular.ttf", "-Semibold" and "-Bold" from the resources. */
TypefaceLoad loadHubTypefaces (const BundleResources&);
} // namespace tsh
