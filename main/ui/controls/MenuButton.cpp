/*
 * Draws a text button with a chevron at its right end and, on a click, asks the menu callback for
 * a new menu and opens it without blocking.
 */
#include "MenuButton.h"
#include "ReadingOrderFocus.h"
#include "ui/look/HubLookAndFeel.h"

namespace tsh
{
MenuButton::MenuButton (const juce::String& title)
    : juce::TextButton (title)
{
    focusByTabOnly (*this);
}

int MenuButton::preferredWidth() const
{
    // The 34 covers what paintButton takes away from the title: 10 of inset on each side and 9 for
    // the arrow, which leaves 5 between title and arrow.
    return textWidth (TextStyle::control(), getButtonText()) + 34;
}

void MenuButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    auto& lf = getLookAndFeel();
    lf.drawButtonBackground (g, *this, findColour (buttonColourId), highlighted, down);

    auto area = getLocalBounds().reduced (10, 0);
    auto arrow = area.removeFromRight (9).toFloat();
    g.setColour (findColour (textColourOffId));
    g.setFont (TextStyle::control());
    g.drawText (getButtonText(), area, juce::Justification::centredLeft, false);

    juce::Path chevron;
    const auto cy = arrow.getCentreY();
    chevron.startNewSubPath (arrow.getX(), cy - 2.0f);
    chevron.lineTo (arrow.getCentreX(), cy + 2.5f);
    chevron.lineTo (arrow.getRight(), cy - 2.0f);
    g.strokePath (chevron, juce::PathStrokeType (1.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void MenuButton::clicked()
{
    // Calling an empty std::function throws, so a button without a menu ignores the click.
    if (! menu)
        return;
    menu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this));
}
} // namespace tsh
