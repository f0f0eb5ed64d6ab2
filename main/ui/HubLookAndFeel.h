#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tsh
{
/** The colours of the library window in one colour scheme. */
struct Palette
{
    bool dark = false;
    juce::Colour background, text, secondaryText, separator, tableBackground, headingBackground;
    juce::Colour controlFill, controlOutline, controlText, selectedFill, selectedText, defaultFill, defaultText;
    juce::Colour fieldFill, disabledText;

    static Palette light();
    static Palette darkScheme();
};

/** The window's text styles; DejaVu Sans, whose digits all have the same width. */
namespace TextStyle
{
    juce::Font title();    // the window title
    juce::Font headline(); // product names
    juce::Font body();
    juce::Font callout();  // the message line
    juce::Font caption();  // headings, versions, secondary texts
    juce::Font caption2(); // the smallest caption: categories
    juce::Font control();  // texts of small controls
} // namespace TextStyle

/** Draws the window's controls in the palette of its colour scheme. */
class HubLookAndFeel final : public juce::LookAndFeel_V4
{
public:
    explicit HubLookAndFeel (bool dark);

    const Palette& palette() const { return colours; }

    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& background, bool highlighted, bool down) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool highlighted, bool down) override;
    void drawTickBox (juce::Graphics&, juce::Component&, float x, float y, float w, float h, bool ticked, bool enabled,
                      bool highlighted, bool down) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool highlighted, bool down) override;
    void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    juce::Font getPopupMenuFont() override;

private:
    Palette colours;
};

/** Lays text out on one line as the text styles measure it. */
int textWidth (const juce::Font&, const juce::String&);
} // namespace tsh
