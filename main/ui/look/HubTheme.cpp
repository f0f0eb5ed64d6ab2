#include "HubTheme.h"

namespace tsh
{
HubTheme::HubTheme (bool dark, const BundleResources& resources)
    : HubTheme (dark, loadHubTypefaces (resources))
{
}

HubTheme::HubTheme (bool dark, TypefaceLoad load)
    : problem (load.ok() ? std::nullopt : std::optional<Failure> (load.failure()))
    , lookAndFeel (dark, std::move (load).release())
{
    // Typefaces found under an earlier default would otherwise be reused for fonts drawn from now on.
    juce::Typeface::clearTypefaceCache();
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
}

void HubTheme::setScheme (bool dark)
{
    if (dark == lookAndFeel.palette().dark)
        return;
    lookAndFeel.setScheme (dark);
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* window = desktop.getComponent (i))
        {
            // Colours some controls keep from their look (text editors, menus) are taken again.
            window->sendLookAndFeelChange();
            window->repaint();
        }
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
