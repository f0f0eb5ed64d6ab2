#pragma once

#include "ui/sheets/WindowAlert.h"

#include <memory>
#include <vector>

namespace tsh
{
/** The alerts shown on the main window, each a sheet modal to the window only. Message thread only. */
class HubAlerts
{
public:
    /** Shows an alert with a title, an informative text and "OK"; it goes when the user dismisses it. */
    void show (const std::string& title, const std::string& message, juce::Component& window, const Palette&);

    /** Takes every alert down at once, as the window closes. */
    void closeAll();

    /** The alerts shown now, the latest last. */
    std::vector<WindowAlert*> shown() const;

private:
    void dismiss (WindowAlert&);

    std::vector<std::unique_ptr<WindowAlert>> open;
};
} // namespace tsh
