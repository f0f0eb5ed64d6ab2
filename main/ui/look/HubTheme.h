#pragma once

#include "HubLookAndFeel.h"
#include "platform/threads/Failure.h"

#include <optional>

namespace tsh
{
class BundleResources;

/**
    The Hub's look for the whole program: while a theme lives it is JUCE's default look, so every
    window, menu, alert, file chooser and tooltip draws with the Hub's palette, and every font,
    wherever it is made, finds the Hub's own typeface. Message thread only; one at a time.
*/
class HubTheme
{
public:
    HubTheme (bool dark, const BundleResources&);
    ~HubTheme();

    HubTheme (const HubTheme&) = delete;
    HubTheme& operator= (const HubTheme&) = delete;

    HubLookAndFeel& look() { return lookAndFeel; }
    const Palette& palette() const { return lookAndFeel.palette(); }
    /**
        Switches every window to the other scheme's colours: the look's colours change, and every
        window on the desktop is told its look changed and repainted.
    */
    void setScheme (bool dark);

    /** Why the Hub's typeface could not be loaded (JUCE's system fonts stand in); no value when it was. */
    const std::optional<Failure>& typefaceFailure() const { return problem; }

private:
    HubTheme (bool dark, TypefaceLoad);

    std::optional<Failure> problem;
    HubLookAndFeel lookAndFeel;
};

/**
    The palette of the theme in use (JUCE's default look while a HubTheme lives), the light one
    when there is none: for views built where no palette is handed to them.
*/
Palette currentPalette();
} // namespace tsh
