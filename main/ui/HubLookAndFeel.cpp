/*
 * Defines the two colour palettes, the text styles and the drawing of buttons, tick boxes and text
 * fields. The constructor picks one palette for the life of the object and hands it to JUCE twice,
 * first as a colour scheme and then as single colour ids, so that standard components follow it
 * too. The drawing methods take some colours from the component, where one control can override
 * them, and others straight from the palette. The text styles are also what the controls measure
 * with, so a change of size there moves layout and drawing together.
 */
#include "HubLookAndFeel.h"

namespace tsh
{
Palette Palette::light()
{
    Palette p;
    p.dark = false;
    p.background = juce::Colour (0xfff6f4ef);
    p.text = juce::Colour (0xff1d2327);
    p.secondaryText = juce::Colour (0xff5f676b);
    p.separator = juce::Colour (0xffdedad2);
    p.tableBackground = juce::Colour (0xfffdfcfa);
    // Copied from a colour set above, so the background has to be assigned first; the same holds
    // for controlText and text.
    p.headingBackground = p.background;
    p.controlFill = juce::Colour (0xffffffff);
    p.controlOutline = juce::Colour (0xffc5c1b8);
    p.controlText = p.text;
    // Selected and default controls share one accent colour, written out twice; change both to
    // keep them alike.
    p.selectedFill = juce::Colour (0xff2f6f6a);
    p.selectedText = juce::Colours::white;
    p.defaultFill = juce::Colour (0xff2f6f6a);
    p.defaultText = juce::Colours::white;
    p.fieldFill = juce::Colours::white;
    p.disabledText = juce::Colour (0xffa3a7a8);
    return p;
}

Palette Palette::darkScheme()
{
    Palette p;
    p.dark = true;
    p.background = juce::Colour (0xff1f2325);
    p.text = juce::Colour (0xffeceae5);
    p.secondaryText = juce::Colour (0xffa4aaad);
    p.separator = juce::Colour (0xff3a4043);
    p.tableBackground = juce::Colour (0xff262b2d);
    p.headingBackground = p.background;
    p.controlFill = juce::Colour (0xff363c3f);
    p.controlOutline = juce::Colour (0xff50585b);
    p.controlText = p.text;
    p.selectedFill = juce::Colour (0xff4fa59b);
    // The accent is lighter than in the light palette, so the text on it is nearly black instead
    // of white.
    p.selectedText = juce::Colour (0xff101416);
    p.defaultFill = juce::Colour (0xff4fa59b);
    p.defaultText = juce::Colour (0xff101416);
    p.fieldFill = juce::Colour (0xff2c3134);
    p.disabledText = juce::Colour (0xff6c7376);
    return p;
}

namespace TextStyle
{
    namespace
    {
        juce::Font sans (float height, bool bold = false)
        {
            // The one place where the text styles choose their typeface; the constructor below
            // names the same family for text that asks for the default sans serif.
            return juce::Font ("DejaVu Sans", height, bold ? juce::Font::bold : juce::Font::plain);
        }
    } // namespace

    juce::Font title() { return sans (21.0f, true); }
    juce::Font headline() { return sans (13.0f, true); }
    juce::Font body() { return sans (13.0f); }
    juce::Font callout() { return sans (13.0f); }
    juce::Font caption() { return sans (11.5f); }
    juce::Font caption2() { return sans (10.5f); }
    // Shared by button labels, toggle labels and the width measurements of the picker and the menu
    // button, which therefore agree.
    juce::Font control() { return sans (12.0f); }
} // namespace TextStyle

int textWidth (const juce::Font& font, const juce::String& text)
{
    // Rounded up, since a text 40.2 pixels wide would be cut in a cell of 40; it gets 41.
    return static_cast<int> (std::ceil (font.getStringWidthFloat (text)));
}

HubLookAndFeel::HubLookAndFeel (bool dark) : colours (dark ? Palette::darkScheme() : Palette::light())
{
    // JUCE's own scheme is only the starting point: each of its interface colours is replaced
    // below.
    auto scheme = dark ? getDarkColourScheme() : getLightColourScheme();
    scheme.setUIColour (ColourScheme::windowBackground, colours.background);
    scheme.setUIColour (ColourScheme::widgetBackground, colours.controlFill);
    scheme.setUIColour (ColourScheme::menuBackground, colours.controlFill);
    scheme.setUIColour (ColourScheme::outline, colours.controlOutline);
    scheme.setUIColour (ColourScheme::defaultText, colours.text);
    scheme.setUIColour (ColourScheme::defaultFill, colours.selectedFill);
    scheme.setUIColour (ColourScheme::highlightedText, colours.selectedText);
    scheme.setUIColour (ColourScheme::highlightedFill, colours.selectedFill);
    scheme.setUIColour (ColourScheme::menuText, colours.text);
    // Sets JUCE's component colours afresh from the scheme, so the single colours have to be set
    // after it or they would be overwritten.
    setColourScheme (scheme);

    setColour (juce::TextButton::buttonColourId, colours.controlFill);
    setColour (juce::TextButton::buttonOnColourId, colours.selectedFill);
    setColour (juce::TextButton::textColourOffId, colours.controlText);
    setColour (juce::TextButton::textColourOnId, colours.selectedText);
    setColour (juce::ToggleButton::textColourId, colours.text);
    setColour (juce::ToggleButton::tickColourId, colours.selectedText);
    setColour (juce::ToggleButton::tickDisabledColourId, colours.disabledText);
    setColour (juce::TextEditor::backgroundColourId, colours.fieldFill);
    setColour (juce::TextEditor::textColourId, colours.text);
    setColour (juce::TextEditor::outlineColourId, colours.controlOutline);
    setColour (juce::TextEditor::focusedOutlineColourId, colours.selectedFill);
    // Mostly transparent, so the selected text, which keeps its normal colour, stays readable on
    // it.
    setColour (juce::TextEditor::highlightColourId, colours.selectedFill.withAlpha (0.3f));
    setColour (juce::CaretComponent::caretColourId, colours.text);
    setColour (juce::ScrollBar::thumbColourId, colours.secondaryText.withAlpha (0.6f));
    setColour (juce::TooltipWindow::backgroundColourId, colours.controlFill);
    setColour (juce::TooltipWindow::textColourId, colours.text);
    setColour (juce::TooltipWindow::outlineColourId, colours.controlOutline);
    setColour (juce::PopupMenu::backgroundColourId, colours.controlFill);
    setColour (juce::PopupMenu::textColourId, colours.text);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, colours.selectedFill);
    setColour (juce::PopupMenu::highlightedTextColourId, colours.selectedText);
    setDefaultSansSerifTypefaceName ("DejaVu Sans");
}

juce::Font HubLookAndFeel::getTextButtonFont (juce::TextButton&, int)
{
    // The button's height is ignored: the label keeps the size its width was measured with,
    // however tall the button is.
    return TextStyle::control();
}

juce::Font HubLookAndFeel::getPopupMenuFont()
{
    return TextStyle::body();
}

void HubLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& background,
                                           bool highlighted, bool down)
{
    // Moved in by half a pixel so that the one pixel outline, which is centred on the edge, lies
    // fully inside the button and on whole pixels.
    auto bounds = button.getLocalBounds().toFloat().reduced (0.5f);
    const auto corner = 5.0f;

    auto fill = background;
    // The first state that holds wins: a disabled button shows no press or hover, and a press
    // hides the hover. The contrast step moves a light fill towards black and a dark one towards
    // white, so it serves both palettes.
    if (! button.isEnabled())
        fill = fill.withMultipliedAlpha (0.55f);
    else if (down)
        fill = fill.contrasting (0.12f);
    else if (highlighted)
        fill = fill.contrasting (0.05f);

    // Joined segments share their inner edges, as one control.
    const auto left = button.isConnectedOnLeft(), right = button.isConnectedOnRight();
    juce::Path shape;
    // The flags run top left, top right, bottom left, bottom right, so a button joined on its left
    // gets two square corners there and keeps the round ones on its right.
    shape.addRoundedRectangle (bounds.getX(), bounds.getY(), bounds.getWidth(), bounds.getHeight(), corner, corner,
                               ! left, ! right, ! left, ! right);
    g.setColour (fill);
    g.fillPath (shape);
    g.setColour (colours.controlOutline.withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.6f));
    g.strokePath (shape, juce::PathStrokeType (1.0f));
}

void HubLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const auto on = button.getToggleState();
    // Asked of the button, so a colour set on a single button takes effect; once it is disabled,
    // the palette's colour replaces it.
    auto colour = button.findColour (on ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId);
    if (! button.isEnabled())
        colour = colours.disabledText;

    g.setFont (getTextButtonFont (button, button.getHeight()));
    g.setColour (colour);
    // The side margin is small and no ellipsis is drawn, so a button needs the full width of its
    // label.
    g.drawText (button.getButtonText(), button.getLocalBounds().reduced (4, 0), juce::Justification::centred, false);
}

void HubLookAndFeel::drawTickBox (juce::Graphics& g, juce::Component&, float x, float y, float w, float h, bool ticked,
                                  bool enabled, bool, bool)
{
    juce::Rectangle<float> box (x, y, w, h);
    g.setColour (ticked ? colours.selectedFill : colours.fieldFill);
    g.fillRoundedRectangle (box, 3.0f);
    // A ticked box has an outline in its fill colour and reads as one solid shape.
    g.setColour (ticked ? colours.selectedFill : colours.controlOutline);
    g.drawRoundedRectangle (box.reduced (0.5f), 3.0f, 1.0f);

    if (ticked)
    {
        // The points are shares of the box, so the tick scales with it: in a 14 pixel box at x 1
        // it runs through x 4.08, 7.02 and 12.2.
        juce::Path tick;
        tick.startNewSubPath (box.getX() + w * 0.22f, box.getCentreY());
        tick.lineTo (box.getX() + w * 0.43f, box.getBottom() - h * 0.25f);
        tick.lineTo (box.getRight() - w * 0.2f, box.getY() + h * 0.25f);
        g.setColour (enabled ? colours.selectedText : colours.disabledText);
        g.strokePath (tick, juce::PathStrokeType (1.8f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
}

void HubLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool down)
{
    const auto box = 14.0f;
    // Centres the box in the row: a button 24 pixels high puts it at y 5.
    const auto y = (static_cast<float> (button.getHeight()) - box) * 0.5f;
    drawTickBox (g, button, 1.0f, y, box, box, button.getToggleState(), button.isEnabled(), highlighted, down);

    g.setColour (button.isEnabled() ? colours.text : colours.disabledText);
    g.setFont (TextStyle::control());
    // The label starts at 21; the box ends at 15, as it begins at 1 and is 14 wide, which leaves a
    // gap of 6.
    g.drawText (button.getButtonText(), button.getLocalBounds().withTrimmedLeft (static_cast<int> (box) + 7),
                juce::Justification::centredLeft, false);
}

void HubLookAndFeel::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    g.setColour (editor.findColour (juce::TextEditor::backgroundColourId));
    // The corner radius must match the outline drawn below, or the fill would show outside the
    // curve.
    g.fillRoundedRectangle (juce::Rectangle<int> (width, height).toFloat(), 5.0f);
}

void HubLookAndFeel::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    // A read-only field can hold the focus, for example to copy from it, but does not show the
    // highlight of a field that can be edited.
    const auto focused = editor.hasKeyboardFocus (true) && ! editor.isReadOnly();
    g.setColour (editor.findColour (focused ? juce::TextEditor::focusedOutlineColourId : juce::TextEditor::outlineColourId));
    // Focus is shown by a thicker line as well as by colour; the rectangle is the same in both
    // states, so the field does not seem to move.
    g.drawRoundedRectangle (juce::Rectangle<int> (width, height).toFloat().reduced (0.5f), 5.0f, focused ? 1.5f : 1.0f);
}
} // namespace tsh
