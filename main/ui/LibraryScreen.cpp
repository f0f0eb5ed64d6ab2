/*
 * Paints the library as plain rows of text straight from the model, with a refresh button as the
 * one child component. A model change only asks for a repaint, and paint() then reads the current
 * values, so no copy of the products has to be kept in step. The model is held by reference and
 * must outlive the screen.
 */
#include "LibraryScreen.h"

namespace tsh
{
LibraryScreen::LibraryScreen (LibraryState& state, LibraryActions libraryActions)
    : model (state), actions (std::move (libraryActions))
{
    addAndMakeVisible (refreshButton);
    refreshButton.onClick = [this]
    {
        if (actions.refresh)
            actions.refresh();
    };
    observations = model.observeChanges ([this] { repaint(); });
}

void LibraryScreen::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xfff7f5f0));

    auto area = getLocalBounds().reduced (20);
    auto header = area.removeFromTop (40);

    // Without this picture the header keeps its full width and the title starts at the left
    // margin.
    if (auto icon = model.artwork.find ("Hub"); icon != model.artwork.end())
    {
        g.drawImage (icon->second, header.removeFromLeft (40).toFloat(), juce::RectanglePlacement::centred);
        header.removeFromLeft (10);
    }

    g.setColour (juce::Colour (0xff1f2a2e));
    g.setFont (juce::Font (22.0f, juce::Font::bold));
    g.drawText ("Tindle Sounds Hub", header, juce::Justification::centredLeft);

    area.removeFromTop (16);
    g.setFont (juce::Font (15.0f));
    for (const auto& product : model.products.get())
    {
        // Rows are drawn whole or not at all: with 21 pixels left the list ends here.
        if (area.getHeight() < 22)
            break;

        auto row = area.removeFromTop (22);
        g.setColour (juce::Colour (0xff1f2a2e));
        g.drawText (product.name, row.removeFromLeft (260), juce::Justification::centredLeft);
        g.setColour (juce::Colour (0xff6b7478));
        g.drawText (product.category, row.removeFromLeft (140), juce::Justification::centredLeft);

        if (auto version = model.installed->find (product.id); version != model.installed->end())
            g.drawText (version->second, row, juce::Justification::centredLeft);
    }

    if (! model.message->empty())
    {
        g.setColour (juce::Colour (0xff1f2a2e));
        g.drawText (model.message.get(), getLocalBounds().removeFromBottom (36).reduced (20, 0),
                    juce::Justification::centredLeft);
    }
}

void LibraryScreen::resized()
{
    // The right edge keeps the 20 pixel margin of paint(): at width 800 the button spans 680 to
    // 780.
    refreshButton.setBounds (getWidth() - 120, 24, 100, 28);
}
} // namespace tsh
