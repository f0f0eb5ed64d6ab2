#include "HubTheme.h"

namespace tsh
{
HubTheme::HubTheme (bool dark, const BundleResources& resources)
    : HubTheme (dark, loadHubTypefaces (resources))
{
}

HubTheme::HubTheme (bool dark, TypefaceLoad load)
    : problem (load.faces ? std::nullopt : std::optional<Failure> (std::move (load.failure)))
    , lookAndFeel (dark, std::move (load.faces))
{
    // Typefaces found under an earlier default would otherwise be reused for fonts drawn from now on.
    juce::Typeface::clearTypefaceCache();
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
}

Palette currentPalette()
{
    if (auto* hub = dynamic_cast<HubLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()))
        return hub->palette();
    return Palette::forScheme (false);
}

HubTheme::~HubTheme()
{
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    juce::Typeface::clearTypefaceCache();
}
} // namespace tsh
