#pragma once

#include "ui/controls/TextCell.h"
#include "ui/look/HubLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <vector>

namespace tsh::GameLayout
{
/** Between the items of a game's column. */
inline constexpr int gap = 15;
inline constexpr int controlHeight = 24;

/** The height a line of text needs in a cell, with room for its descenders. */
inline int lineHeight (const juce::Font& font)
{
    return static_cast<int> (std::ceil (font.getHeight())) + 2;
}

inline int buttonWidth (const juce::Button& button)
{
    return textWidth (TextStyle::control(), button.getButtonText()) + 24;
}

/** One item of a column: a view and its size; a width beyond the column's is cut to it. */
struct Item
{
    juce::Component* view;
    int width;
    int height;
};

inline int columnHeight (const std::vector<Item>& items)
{
    int height = 0;
    for (const auto& item : items)
        height += item.height;
    return height + gap * std::max (0, static_cast<int> (items.size()) - 1);
}

inline int columnWidth (const std::vector<Item>& items)
{
    int width = 0;
    for (const auto& item : items)
        width = std::max (width, item.width);
    return width;
}

/** A line of text in the font: its width with two pixels to spare, and its line's height. */
inline Item textItem (TextCell& cell, const juce::Font& font)
{
    return {&cell, cell.preferredWidth() + 2, lineHeight (font)};
}

inline Item buttonItem (juce::Button& button)
{
    return {&button, buttonWidth (button), controlHeight};
}

/** Lays the items out top to bottom from the area's top, each centred across the area. */
inline void layOutColumn (juce::Rectangle<int> area, const std::vector<Item>& items)
{
    for (const auto& item : items)
    {
        auto row = area.removeFromTop (item.height);
        item.view->setBounds (row.withSizeKeepingCentre (std::min (item.width, area.getWidth()), item.height));
        area.removeFromTop (gap);
    }
}

/** A game's view that is one column of items and nothing else: its size and layout follow from them. */
class Column : public juce::Component
{
public:
    int preferredWidth() { return columnWidth (items()); }
    int preferredHeight() { return columnHeight (items()); }
    void resized() override { layOutColumn (getLocalBounds(), items()); }

private:
    /** The column's items, top to bottom, at their sizes now. */
    virtual std::vector<Item> items() = 0;
};
} // namespace tsh::GameLayout
