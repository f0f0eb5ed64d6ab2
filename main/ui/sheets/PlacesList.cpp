/*
 * Builds one button for each place, in the order given, and stacks them from the top. A press
 * hands the folder captured by that button to onChoose.
 */
#include "PlacesList.h"
#include "ui/controls/ReadingOrderFocus.h"

namespace tsh
{
PlacesList::PlacesList (std::vector<Place> places)
    : shown (std::move (places))
{
    setTitle ("Places");
    for (const auto& place : shown)
    {
        auto button = std::make_unique<juce::TextButton> (juce::String::fromUTF8 (place.name.c_str()));
        button->setTitle (juce::String::fromUTF8 (place.name.c_str()));
        button->setDescription ("Shows the folder " + juce::String::fromUTF8 (place.folder.c_str()));
        button->setTooltip (juce::String::fromUTF8 (place.folder.c_str()));
        // A click leaves the focus in the name field, where Return still saves; Tab reaches each.
        focusByTabOnly (*button);
        button->onClick = [this, folder = place.folder]
        {
            // Looked up at each press, so the owner may set it after construction.
            if (onChoose)
                onChoose (folder);
        };
        addAndMakeVisible (*button);
        buttons.push_back (std::move (button));
    }
}

void PlacesList::resized()
{
    auto area = getLocalBounds();
    for (auto& button : buttons)
    {
        // Row n starts at n * (28 + 4): 0, 32, 64. Rows past the bottom edge shrink to nothing.
        button->setBounds (area.removeFromTop (rowHeight));
        area.removeFromTop (gap);
    }
}
} // namespace tsh
