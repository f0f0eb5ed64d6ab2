/*
 * Defines the hub's colours and fonts and draws JUCE's standard controls with them. A Palette is
 * built for the light or dark scheme, and applyColours copies it into JUCE's colour scheme and
 * colour ids, which stock components and several drawing methods here read back. Other drawing
 * methods take the palette's colours directly, so a change of scheme has to go through setScheme
 * to keep both in step. The TextStyle functions supply the font sizes for the drawing here and for
 * the table's cells, and textWidth measures texts in them.
 */
#include "HubLookAndFeel.h"

namespace tsh
{
// Both schemes are filled by the same lines, so a new role cannot get a value in one and be
// forgotten in the other. The values are ARGB.
Palette Palette::forScheme (bool dark)
{
    // Each role once: its light value, then its dark value.
    const auto pick = [dark] (juce::uint32 light, juce::uint32 night) { return juce::Colour (dark ? night : light); };

    Palette p;
    p.dark = dark;
    p.background = pick (0xfff6f4ef, 0xff1f2325);
    p.text = pick (0xff1d2327, 0xffeceae5);
    p.secondaryText = pick (0xff5f676b, 0xffa4aaad);
    p.separator = pick (0xffdedad2, 0xff3a4043);
    p.tableBackground = pick (0xfffdfcfa, 0xff262b2d);
    p.controlFill = pick (0xffffffff, 0xff363c3f);
    p.controlOutline = pick (0xffc5c1b8, 0xff5d6568);
    p.accent = pick (0xff2f6f6a, 0xff4fa59b);
    p.onAccent = pick (0xffffffff, 0xff101416);
    p.fieldFill = pick (0xffffffff, 0xff2c3134);
    p.disabledText = pick (0xffa3a7a8, 0xff6c7376);
    p.focusRing = pick (0xff2a62c9, 0xff7fb0ff);
    p.menuBar = pick (0xffebe8e1, 0xff2a2e31);
    p.sheet = pick (0xfffbfaf7, 0xff2a2f31);
    // The only translucent role: an alpha of 0x40 is about 25 percent black, and 0x66 is 40
    // percent for the dark scheme.
    p.dimming = pick (0x40000000, 0x66000000);
    return p;
}

namespace TextStyle
{
    namespace
    {
        // JUCE's font constructor takes a height, not a point size, so the points are converted
        // here. Every style goes through this function, which keeps family and scale the same for
        // all.
        juce::Font sans (float points, const char* style = "Regular")
        {
            return juce::Font (HubTypefaces::family, style, points * lineHeightPerPoint);
        }
    } // namespace

    juce::Font title()
    {
        return sans (17.0f, "Bold");
    }
    juce::Font sheetHeading()
    {
        return sans (22.0f, "Semibold");
    }
    juce::Font headline()
    {
        return sans (11.5f, "Bold");
    }
    juce::Font body()
    {
        return sans (11.5f);
    }
    juce::Font callout()
    {
        return sans (11.5f);
    }
    juce::Font caption()
    {
        return sans (9.5f);
    }
    juce::Font caption2()
    {
        return sans (9.0f);
    }
    juce::Font control()
    {
        return sans (10.5f);
    }
} // namespace TextStyle

// Rounds up so that a control sized from the result is not a fraction of a pixel too narrow.
// ProductRow::placeButton sizes its buttons with it and must pass the font that the button is
// drawn in.
int textWidth (const juce::Font& font, const juce::String& text)
{
    return static_cast<int> (std::ceil (font.getStringWidthFloat (text)));
}

// The palette is ready before the body runs, as applyColours reads it. Without typefaces, fonts
// are resolved by JUCE from the family name set here.
HubLookAndFeel::HubLookAndFeel (bool dark, std::optional<HubTypefaces> typefaces)
    : colours (Palette::forScheme (dark))
    , faces (std::move (typefaces))
{
    applyColours();
    setDefaultSansSerifTypefaceName (HubTypefaces::family);
}

// Overwrites the palette in place, so references to it stay valid and see the new values.
// Components that copied a colour into a text must set that text again, as
// ProductTable::paletteChanged does.
void HubLookAndFeel::setScheme (bool dark)
{
    colours = Palette::forScheme (dark);
    applyColours();
}

void HubLookAndFeel::applyColours()
{
    // The scheme reaches JUCE's own windows (alerts, file choosers, menus); the ids below the controls drawn here.
    auto scheme = colours.dark ? getDarkColourScheme() : getLightColourScheme();
    scheme.setUIColour (ColourScheme::windowBackground, colours.background);
    scheme.setUIColour (ColourScheme::widgetBackground, colours.controlFill);
    scheme.setUIColour (ColourScheme::menuBackground, colours.controlFill);
    scheme.setUIColour (ColourScheme::outline, colours.controlOutline);
    scheme.setUIColour (ColourScheme::defaultText, colours.text);
    scheme.setUIColour (ColourScheme::defaultFill, colours.accent);
    scheme.setUIColour (ColourScheme::highlightedText, colours.onAccent);
    scheme.setUIColour (ColourScheme::highlightedFill, colours.accent);
    scheme.setUIColour (ColourScheme::menuText, colours.text);
    // Must come before the setColour calls below: in LookAndFeel_V4, setting a scheme resets the
    // colour ids to that scheme's defaults and would undo them.
    setColourScheme (scheme);

    setColour (juce::ResizableWindow::backgroundColourId, colours.background);
    setColour (juce::DocumentWindow::textColourId, colours.text);
    setColour (juce::Label::textColourId, colours.text);
    // Labels have no fill of their own, so they show whatever surface they lie on.
    setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    setColour (juce::TextButton::buttonColourId, colours.controlFill);
    setColour (juce::TextButton::buttonOnColourId, colours.accent);
    setColour (juce::TextButton::textColourOffId, colours.text);
    setColour (juce::TextButton::textColourOnId, colours.onAccent);
    setColour (juce::ToggleButton::textColourId, colours.text);
    setColour (juce::ToggleButton::tickColourId, colours.onAccent);
    setColour (juce::ToggleButton::tickDisabledColourId, colours.disabledText);
    setColour (juce::TextEditor::backgroundColourId, colours.fieldFill);
    setColour (juce::TextEditor::textColourId, colours.text);
    setColour (juce::TextEditor::outlineColourId, colours.controlOutline);
    setColour (juce::TextEditor::focusedOutlineColourId, colours.focusRing);
    // The selection is a light tint, so selected text can keep its normal colour, which is set in
    // the next line.
    setColour (juce::TextEditor::highlightColourId, colours.accent.withAlpha (0.3f));
    setColour (juce::TextEditor::highlightedTextColourId, colours.text);
    setColour (juce::CaretComponent::caretColourId, colours.text);
    setColour (juce::ScrollBar::thumbColourId, colours.secondaryText.withAlpha (0.6f));
    setColour (juce::ScrollBar::trackColourId, colours.tableBackground);
    setColour (juce::ScrollBar::backgroundColourId, colours.tableBackground);
    setColour (juce::TooltipWindow::backgroundColourId, colours.controlFill);
    setColour (juce::TooltipWindow::textColourId, colours.text);
    setColour (juce::TooltipWindow::outlineColourId, colours.controlOutline);
    setColour (juce::PopupMenu::backgroundColourId, colours.controlFill);
    setColour (juce::PopupMenu::textColourId, colours.text);
    setColour (juce::PopupMenu::headerTextColourId, colours.secondaryText);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, colours.accent);
    setColour (juce::PopupMenu::highlightedTextColourId, colours.onAccent);
    setColour (juce::AlertWindow::backgroundColourId, colours.sheet);
    setColour (juce::AlertWindow::textColourId, colours.text);
    setColour (juce::AlertWindow::outlineColourId, colours.controlOutline);
    setColour (juce::ListBox::backgroundColourId, colours.fieldFill);
    setColour (juce::ListBox::textColourId, colours.text);
    setColour (juce::DirectoryContentsDisplayComponent::highlightColourId, colours.accent);
    setColour (juce::DirectoryContentsDisplayComponent::textColourId, colours.text);
    setColour (juce::DirectoryContentsDisplayComponent::highlightedTextColourId, colours.onAccent);
    setColour (juce::FileBrowserComponent::currentPathBoxBackgroundColourId, colours.fieldFill);
    setColour (juce::FileBrowserComponent::currentPathBoxTextColourId, colours.text);
    setColour (juce::FileBrowserComponent::currentPathBoxArrowColourId, colours.text);
    setColour (juce::FileBrowserComponent::filenameBoxBackgroundColourId, colours.fieldFill);
    setColour (juce::FileBrowserComponent::filenameBoxTextColourId, colours.text);
    setColour (juce::FileChooserDialogBox::titleTextColourId, colours.text);
    setColour (juce::ComboBox::backgroundColourId, colours.fieldFill);
    setColour (juce::ComboBox::textColourId, colours.text);
    setColour (juce::ComboBox::outlineColourId, colours.controlOutline);
    setColour (juce::ComboBox::arrowColourId, colours.text);
}

// The bundled faces, when given, answer for every font drawn through this look, whatever family
// the font names. Only without them does JUCE do the lookup.
juce::Typeface::Ptr HubLookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    if (faces)
        return faces->forFont (font);
    return LookAndFeel_V4::getTypefaceForFont (font);
}

// The height is ignored, so button texts have the same size in buttons of any height. placeButton
// measures with the same style, and a change in only one place would cut off texts or leave uneven
// margins.
juce::Font HubLookAndFeel::getTextButtonFont (juce::TextButton&, int)
{
    return TextStyle::control();
}

// Each label keeps the font it was given, unlike buttons and menus, where the look decides.
juce::Font HubLookAndFeel::getLabelFont (juce::Label& label)
{
    return label.getFont();
}

juce::Font HubLookAndFeel::getPopupMenuFont()
{
    return TextStyle::body();
}

juce::Font HubLookAndFeel::getMenuBarFont (juce::MenuBarComponent&, int, const juce::String&)
{
    return TextStyle::body();
}

juce::Font HubLookAndFeel::getAlertWindowTitleFont()
{
    return TextStyle::headline();
}

juce::Font HubLookAndFeel::getAlertWindowMessageFont()
{
    return TextStyle::body();
}

juce::Font HubLookAndFeel::getAlertWindowFont()
{
    return TextStyle::body();
}

// The separator takes the bottom pixel row. drawMenuBarItem leaves that row free in its highlight
// so that the line runs through unbroken.
void HubLookAndFeel::drawMenuBarBackground (juce::Graphics& g, int width, int height, bool, juce::MenuBarComponent&)
{
    g.fillAll (colours.menuBar);
    g.setColour (colours.separator);
    g.fillRect (0, height - 1, width, 1);
}

void HubLookAndFeel::drawMenuBarItem (juce::Graphics& g, int width, int height, int, const juce::String& itemText,
                                      bool isMouseOverItem, bool isMenuOpen, bool, juce::MenuBarComponent& menuBar)
{
    // A disabled menu bar greys its items and ignores both the mouse and an open menu.
    auto text = menuBar.isEnabled() ? colours.text : colours.disabledText;
    if (menuBar.isEnabled() && (isMenuOpen || isMouseOverItem))
    {
        g.setColour (colours.accent);
        g.fillRect (0, 0, width, height - 1);
        text = colours.onAccent;
    }
    g.setColour (text);
    g.setFont (TextStyle::body());
    g.drawFittedText (itemText, 0, 0, width, height, juce::Justification::centred, 1);
}

// Measures the tip, wrapped at 320 pixels, and adds 16 to the width and 10 to the height, the
// margins that drawTooltip takes off again. The box opens towards the middle of the area: for a
// 116 wide tip with the pointer at x = 900, right of the centre, it starts at 900 - 128 = 772, and
// with the pointer at x = 100, left of it, at 124. The final constraint keeps it inside the area
// near the edges.
juce::Rectangle<int> HubLookAndFeel::getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                                       juce::Rectangle<int> parentArea)
{
    juce::AttributedString text (tipText);
    text.setFont (TextStyle::caption());
    juce::TextLayout layout;
    layout.createLayout (text, 320.0f);
    const auto width = static_cast<int> (std::ceil (layout.getWidth())) + 16;
    const auto height = static_cast<int> (std::ceil (layout.getHeight())) + 10;
    return juce::Rectangle<int> (screenPos.x > parentArea.getCentreX() ? screenPos.x - (width + 12) : screenPos.x + 24,
                                 screenPos.y > parentArea.getCentreY() ? screenPos.y - (height + 6) : screenPos.y + 6, width,
                                 height)
        .constrainedWithin (parentArea);
}

void HubLookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& tipText, int width, int height)
{
    const auto bounds = juce::Rectangle<int> (width, height).toFloat();
    g.setColour (colours.controlFill);
    g.fillRoundedRectangle (bounds, 5.0f);
    g.setColour (colours.controlOutline);
    // A one pixel line is centred on its path, so the path is moved in by half a pixel to keep the
    // whole line inside the bounds.
    g.drawRoundedRectangle (bounds.reduced (0.5f), 5.0f, 1.0f);

    juce::AttributedString text (tipText);
    text.setFont (TextStyle::caption());
    text.setColour (colours.text);
    juce::TextLayout layout;
    // Wraps at the width that getTooltipBounds reserved for the text. Different margins or another
    // font here would break the lines differently from how they were measured, and the text could
    // run out of its box.
    layout.createLayout (text, static_cast<float> (width - 16));
    layout.draw (g, bounds.reduced (8.0f, 5.0f));
}

// The two pixel line lies on a path one pixel inside the bounds, so its outer edge meets them and
// a component's clipping cuts nothing off.
void HubLookAndFeel::drawFocusRing (juce::Graphics& g, juce::Rectangle<float> bounds, float corner) const
{
    g.setColour (colours.focusRing);
    g.drawRoundedRectangle (bounds.reduced (1.0f), corner, 2.0f);
}

// Fills, outlines and then rings the button, in that order, so the focus ring lies on top. The
// label is drawn separately by drawButtonText.
void HubLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& background,
                                           bool highlighted, bool down)
{
    auto bounds = button.getLocalBounds().toFloat().reduced (0.5f);
    const auto corner = 5.0f;

    // A disabled button loses its colour too, so a disabled default button reads as disabled.
    auto fill = background;
    // The states are tested in order of weight: disabled wins over pressed, and pressed over
    // hovered. contrasting() moves the fill away from its own brightness, so one amount works for
    // light and dark fills alike.
    if (! button.isEnabled())
        fill = colours.controlFill.withMultipliedAlpha (0.6f);
    else if (down)
        fill = fill.contrasting (0.12f);
    else if (highlighted)
        fill = fill.contrasting (0.05f);

    // Joined segments share their inner edges, as one control.
    const auto left = button.isConnectedOnLeft(), right = button.isConnectedOnRight();
    juce::Path shape;
    // The four flags choose the rounded corners, top left, top right, bottom left, bottom right. A
    // button joined on its left gets square left corners, and one joined on both sides is a plain
    // rectangle.
    shape.addRoundedRectangle (bounds.getX(), bounds.getY(), bounds.getWidth(), bounds.getHeight(), corner, corner, ! left,
                               ! right, ! left, ! right);
    g.setColour (fill);
    g.fillPath (shape);
    g.setColour (colours.controlOutline.withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.6f));
    g.strokePath (shape, juce::PathStrokeType (1.0f));

    // Passing false asks about the button itself and not its children. The ring uses the full
    // bounds, not the ones reduced for the outline.
    if (button.hasKeyboardFocus (false))
        drawFocusRing (g, button.getLocalBounds().toFloat(), corner);
}

void HubLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const auto on = button.getToggleState();
    // Read through the button, so a colour set on one button overrides the look's own. The
    // disabled colour replaces both the on and the off colour.
    auto colour = button.findColour (on ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId);
    if (! button.isEnabled())
        colour = colours.disabledText;

    g.setFont (getTextButtonFont (button, button.getHeight()));
    g.setColour (colour);
    // The margin of 4 on each side fits within the 16 pixels that placeButton adds to a text. A
    // text too long for its column is cut without an ellipsis.
    g.drawText (button.getButtonText(), button.getLocalBounds().reduced (4, 0), juce::Justification::centred, false);
}

// Draws the box alone, at the position and size given. drawToggleButton uses it with a 14 pixel
// box.
void HubLookAndFeel::drawTickBox (juce::Graphics& g, juce::Component&, float x, float y, float w, float h, bool ticked,
                                  bool enabled, bool, bool)
{
    juce::Rectangle<float> box (x, y, w, h);
    g.setColour (ticked ? colours.accent : colours.fieldFill);
    g.fillRoundedRectangle (box, 3.0f);
    // A ticked box has its outline in the fill's colour, so it looks like one solid shape.
    g.setColour (ticked ? colours.accent : colours.controlOutline);
    g.drawRoundedRectangle (box.reduced (0.5f), 3.0f, 1.0f);

    if (ticked)
    {
        juce::Path tick;
        // The tick's points are fractions of the box, so it scales with it. In a 14 pixel box,
        // measured from its corner, it runs from about (3.1, 7) down to (6, 10.5) and up to (11.2,
        // 3.5).
        tick.startNewSubPath (box.getX() + w * 0.22f, box.getCentreY());
        tick.lineTo (box.getX() + w * 0.43f, box.getBottom() - h * 0.25f);
        tick.lineTo (box.getRight() - w * 0.2f, box.getY() + h * 0.25f);
        g.setColour (enabled ? colours.onAccent : colours.disabledText);
        g.strokePath (tick, juce::PathStrokeType (1.8f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
}

void HubLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool down)
{
    const auto box = 14.0f;
    // Centres the box vertically: in a button 24 high it starts at y = 5.
    const auto y = (static_cast<float> (button.getHeight()) - box) * 0.5f;
    drawTickBox (g, button, 3.0f, y, box, box, button.getToggleState(), button.isEnabled(), highlighted, down);

    g.setColour (button.isEnabled() ? button.findColour (juce::ToggleButton::textColourId) : colours.disabledText);
    g.setFont (TextStyle::control());
    // The text starts at 14 + 9 = 23. The box spans 3 to 17, which leaves a gap of 6.
    g.drawText (button.getButtonText(), button.getLocalBounds().withTrimmedLeft (static_cast<int> (box) + 9),
                juce::Justification::centredLeft, false);

    if (button.hasKeyboardFocus (false))
        drawFocusRing (g, button.getLocalBounds().toFloat(), 4.0f);
}

// The corner radius of 5 matches the outline's in drawTextEditorOutline. With a smaller one here,
// the fill would show outside the rounded border.
void HubLookAndFeel::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    g.setColour (editor.findColour (juce::TextEditor::backgroundColourId));
    g.fillRoundedRectangle (juce::Rectangle<int> (width, height).toFloat(), 5.0f);
}

void HubLookAndFeel::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    // Passing true also counts focus held by a child of the editor. A read-only editor keeps the
    // plain outline, since nothing can be typed into it.
    const auto focused = editor.hasKeyboardFocus (true) && ! editor.isReadOnly();
    g.setColour (editor.findColour (focused ? juce::TextEditor::focusedOutlineColourId : juce::TextEditor::outlineColourId));
    // The inset is half of the line's thickness in both states, 1 for the two pixel line and 0.5
    // for the single one, so the outer edge stays put when the focus changes.
    g.drawRoundedRectangle (juce::Rectangle<int> (width, height).toFloat().reduced (focused ? 1.0f : 0.5f), 5.0f,
                            focused ? 2.0f : 1.0f);
}

void HubLookAndFeel::drawCallOutBoxBackground (juce::CallOutBox&, juce::Graphics& g, const juce::Path& outline, juce::Image&)
{
    // A popover is a sheet of its own: opaque, so its texts read against the sheet's colour only.
    g.setColour (juce::Colours::black.withAlpha (colours.dark ? 0.5f : 0.18f));
    g.fillPath (outline, juce::AffineTransform::translation (0.0f, 1.5f));
    g.setColour (colours.sheet);
    g.fillPath (outline);
    g.setColour (colours.separator);
    g.strokePath (outline, juce::PathStrokeType (1.0f));
}

// Works out the texts, colours and areas of a row without drawing, and drawFileBrowserRow draws
// exactly what it returns. A row 500 wide and 20 high has the name from 32 to 350, the size from
// 350 to 392 and the date from 400 to 492, with font heights of 14 and 10.
std::vector<FileRowText> HubLookAndFeel::fileBrowserRowTexts (int width, int height, const juce::String& filename,
                                                              const juce::String& fileSizeDescription,
                                                              const juce::String& fileTimeDescription, bool isDirectory,
                                                              bool isItemSelected, juce::Component& list) const
{
    using Display = juce::DirectoryContentsDisplayComponent;
    // Taken from the list component, so colours set on one list win over the look's own.
    const auto name = list.findColour (isItemSelected ? Display::highlightedTextColourId : Display::textColourId);
    // JUCE draws the size and date in a fixed dark grey, which cannot be read on the dark list.
    const auto details = isItemSelected ? name : colours.secondaryText;
    const auto large = static_cast<float> (height) * 0.7f, small = static_cast<float> (height) * 0.5f;

    // JUCE's columns: the icon, then the name; on a wide row a file's size and date at the right.
    constexpr int nameX = 32;
    // Directories and rows up to and including 450 pixels wide show the name alone, which then
    // gets all the space to the right edge.
    if (width <= 450 || isDirectory)
        return {{filename, name, {nameX, 0, width - nameX, height}, large}};
    const auto sizeX = juce::roundToInt (static_cast<float> (width) * 0.7f);
    const auto dateX = juce::roundToInt (static_cast<float> (width) * 0.8f);
    constexpr auto right = juce::Justification::centredRight;
    return {{filename, name, {nameX, 0, sizeX - nameX, height}, large},
            {fileSizeDescription, details, {sizeX, 0, dateX - sizeX - 8, height}, small, right},
            {fileTimeDescription, details, {dateX, 0, width - 8 - dateX, height}, small, right}};
}

void HubLookAndFeel::drawFileBrowserRow (juce::Graphics& g, int width, int height, const juce::File&,
                                         const juce::String& filename, juce::Image* icon, const juce::String& fileSizeDescription,
                                         const juce::String& fileTimeDescription, bool isDirectory, bool isItemSelected, int,
                                         juce::DirectoryContentsDisplayComponent& dcc)
{
    // JUCE's display class is not itself a Component, so the cast crosses over to the component
    // side, which is needed to look up colours. If that fails, nothing is drawn for the row.
    auto* list = dynamic_cast<juce::Component*> (&dcc);
    if (list == nullptr)
        return;
    // The highlight goes down first, under the icon and texts. An unselected row paints no
    // background and shows the list's own.
    if (isItemSelected)
        g.fillAll (list->findColour (juce::DirectoryContentsDisplayComponent::highlightColourId));

    // The icon's area ends at x = 30, two pixels before the names start. Icons are shrunk to fit
    // but not enlarged, so small ones stay sharp.
    const auto iconArea = juce::Rectangle<float> (2.0f, 2.0f, 28.0f, static_cast<float> (height) - 4.0f);
    const auto placement = juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize;
    // The file's own icon is preferred when it is present and valid. Otherwise the default folder
    // or document drawing is used, and the space stays blank if there is none.
    if (icon != nullptr && icon->isValid())
        g.drawImageWithin (*icon, 2, 2, 28, height - 4, placement, false);
    else if (auto* image = isDirectory ? getDefaultFolderImage() : getDefaultDocumentFileImage())
        image->drawWithin (g, iconArea, placement, 1.0f);

    for (const auto& text : fileBrowserRowTexts (width, height, filename, fileSizeDescription, fileTimeDescription, isDirectory,
                                                 isItemSelected, *list))
    {
        g.setColour (text.colour);
        // Passing a number changes only the height of the font in use, so the typeface is the one
        // the graphics context already has.
        g.setFont (text.fontHeight);
        g.drawFittedText (text.text, text.area, text.justification, 1);
    }
}
} // namespace tsh
