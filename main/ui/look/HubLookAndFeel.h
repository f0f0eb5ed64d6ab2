#pragma once

#include "HubTypeface.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>
#include <vector>

namespace tsh
{
/** The colours of the Hub in one colour scheme: one set of roles, a value for light and one for dark. */
struct Palette
{
    bool dark = false;
    juce::Colour background; // the window
    juce::Colour text;
    juce::Colour secondaryText; // headings, categories, hints, placeholders
    juce::Colour separator;
    juce::Colour tableBackground;
    juce::Colour controlFill, controlOutline;
    juce::Colour accent, onAccent; // the default button and selected segments, and the text on them
    juce::Colour fieldFill;
    juce::Colour disabledText;
    juce::Colour focusRing;
    juce::Colour menuBar; // the menu bar's background
    juce::Colour sheet;   // the sign-in sheet and alerts
    juce::Colour dimming; // laid over the window while a sheet covers it

    static Palette forScheme (bool dark);
};

/** The window's text styles, in Open Sans, whose digits all have the same width. */
namespace TextStyle
{
    /** JUCE sizes a font by its line height; Open Sans's line is this many times its point size. */
    inline constexpr float lineHeightPerPoint = (2189.0f + 600.0f) / 2048.0f;

    juce::Font title();        // the window title
    juce::Font sheetHeading(); // the sign-in sheet's heading: 22 points, semibold
    juce::Font headline();     // product names, alert titles
    juce::Font body();
    juce::Font callout();  // the message line
    juce::Font caption();  // headings, versions, secondary texts
    juce::Font caption2(); // the smallest caption: categories
    juce::Font control();  // texts of small controls

    /** The same font: its digits are already all as wide as one another, so counting texts keep their width. */
    inline juce::Font monospacedDigits (juce::Font font)
    {
        return font;
    }
} // namespace TextStyle

/** One text of a file browser's row: its words, colour, area in the row, font height and placement. */
struct FileRowText
{
    juce::String text;
    juce::Colour colour;
    juce::Rectangle<int> area;
    float fontHeight = 0.0f;
    juce::Justification justification = juce::Justification::centredLeft;
};

/** Draws every control of the program, in the palette of its colour scheme and with the Hub's typeface. */
class HubLookAndFeel final : public juce::LookAndFeel_V4
{
public:
    /** Without typefaces, fonts are found the way JUCE finds them on the system. */
    explicit HubLookAndFeel (bool dark, std::optional<HubTypefaces> = std::nullopt);

    const Palette& palette() const { return colours; }
    /** Draws in the other scheme's colours from now on; windows repaint to show it. */
    void setScheme (bool dark);

    juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override;

    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& background, bool highlighted,
                               bool down) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool highlighted, bool down) override;
    void drawTickBox (juce::Graphics&, juce::Component&, float x, float y, float w, float h, bool ticked, bool enabled,
                      bool highlighted, bool down) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool highlighted, bool down) override;
    void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    juce::Font getLabelFont (juce::Label&) override;
    juce::Font getPopupMenuFont() override;
    juce::Font getMenuBarFont (juce::MenuBarComponent&, int itemIndex, const juce::String& itemText) override;
    void drawMenuBarBackground (juce::Graphics&, int width, int height, bool isMouseOverBar, juce::MenuBarComponent&) override;
    void drawMenuBarItem (juce::Graphics&, int width, int height, int itemIndex, const juce::String& itemText,
                          bool isMouseOverItem, bool isMenuOpen, bool isMouseOverBar, juce::MenuBarComponent&) override;
    juce::Font getAlertWindowTitleFont() override;
    juce::Font getAlertWindowMessageFont() override;
    juce::Font getAlertWindowFont() override;
    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;
    void drawCallOutBoxBackground (juce::CallOutBox&, juce::Graphics&, const juce::Path&, juce::Image&) override;
    void drawFileBrowserRow (juce::Graphics&, int width, int height, const juce::File&, const juce::String& filename,
                             juce::Image* icon, const juce::String& fileSizeDescription, const juce::String& fileTimeDescription,
                             bool isDirectory, bool isItemSelected, int itemIndex,
                             juce::DirectoryContentsDisplayComponent&) override;

    /**
        The texts drawFileBrowserRow draws in a row of the list: the name in the list's text colour,
        a file's size and date beside it (on a wide row) in the secondary text colour, and all of them
        in the highlighted text colour on a selected row.
    */
    std::vector<FileRowText> fileBrowserRowTexts (int width, int height, const juce::String& filename,
                                                  const juce::String& fileSizeDescription,
                                                  const juce::String& fileTimeDescription, bool isDirectory, bool isItemSelected,
                                                  juce::Component& list) const;

    /** The ring drawn inside a control that has the keyboard focus, so the user sees where Return and Space go. */
    void drawFocusRing (juce::Graphics&, juce::Rectangle<float> bounds, float corner) const;

private:
    void applyColours();

    Palette colours;
    std::optional<HubTypefaces> faces;
};

/** Lays text out on one line as the text styles measure it. */
int textWidth (const juce::Font&, const juce::String&);
} // namespace tsh
