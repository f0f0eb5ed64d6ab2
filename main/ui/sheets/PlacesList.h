#pragma once

#include "platform/desktop/UserPlaces.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace tsh
{
/**
    The user's places beside a file browser, a button each (Home, Downloads, Desktop, the
    bookmarks): a click, or Return on the focused one, shows its folder. Each is reached by Tab and named for
    assistive technology by the place it shows.
*/
class PlacesList final : public juce::Component
{
public:
    static constexpr int width = 150, rowHeight = 28, gap = 4;

    explicit PlacesList (std::vector<Place>);

    /** Called with the folder of the place pressed. */
    std::function<void (const std::filesystem::path&)> onChoose;

    const std::vector<Place>& places() const { return shown; }
    juce::Button& button (size_t index) { return *buttons.at (index); }

    void resized() override;

private:
    std::vector<Place> shown;
    std::vector<std::unique_ptr<juce::TextButton>> buttons;
};
} // namespace tsh
