#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tsh
{
/**
    Tab order as JUCE reads it (top to bottom, then left to right) but with no default control: a
    click on an empty spot, or a focused control that hides, never hands the keyboard focus to the
    first control of a container, where Return or Space would press a button the user cannot see.
    The focus goes up to the window instead.
*/
class ReadingOrderFocus final : public juce::KeyboardFocusTraverser
{
public:
    juce::Component* getDefaultComponent (juce::Component*) override { return nullptr; }
};

/** The control is reached by Tab only: a click presses it but leaves the keyboard focus where it was. */
inline void focusByTabOnly (juce::Component& control)
{
    control.setMouseClickGrabsKeyboardFocus (false);
}

/** A text as a view draws it itself: the words, their colour and where they go, in the view's coordinates. */
struct DrawnText
{
    juce::String text;
    juce::Colour colour;
    juce::Rectangle<int> area;
};

/** One line of drawn text; its accessibility label is its title, the text when none is set. */
class TextCell final : public juce::Component
{
public:
    TextCell();

    void setText (const juce::String& text, const juce::Font&, juce::Colour,
                  juce::Justification = juce::Justification::centredLeft);
    void setAccessibilityLabel (const juce::String& label) { setTitle (label); }
    /** Long texts wrap onto up to this many lines; one by default. */
    void setMaximumLines (int lines) { maximumLines = lines; }

    const juce::String& text() const { return content; }
    const juce::Font& font() const { return style; }
    juce::Colour textColour() const { return colour; }
    int preferredWidth() const;
    /** The height the text needs at a width, wrapping onto at most the maximum number of lines. */
    int preferredHeight (int width) const;
    /** True when the text does not fit the cell's width. */
    bool clipped() const;

    std::vector<DrawnText> drawnTexts() const;

    void paint (juce::Graphics&) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    juce::String content;
    juce::Font style;
    juce::Colour colour;
    juce::Justification justification = juce::Justification::centredLeft;
    int maximumLines = 1;
};

/** An image scaled to fit the view, keeping its proportions; optionally drawn as a template in one colour. */
class ArtworkView final : public juce::Component
{
public:
    ArtworkView();

    void setImage (const juce::Image&, juce::RectanglePlacement = juce::RectanglePlacement::centred);
    void setTemplateColour (std::optional<juce::Colour>);
    const juce::Image& image() const { return picture; }

    void paint (juce::Graphics&) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    juce::Image picture;
    juce::RectanglePlacement placement = juce::RectanglePlacement::centred;
    std::optional<juce::Colour> templateColour;
};

/** A row of joined buttons of which exactly one is selected. */
class SegmentedPicker final : public juce::Component
{
public:
    SegmentedPicker (const juce::String& title, std::vector<std::string> options);

    void setSelected (const std::string& option);
    std::string selected() const;
    const std::vector<std::string>& options() const { return values; }
    juce::TextButton& segment (size_t index) { return *segments[index]; }

    /** The width the segments need, at most the given limit. */
    int preferredWidth (int limit) const;

    std::function<void (const std::string&)> onChange;

    void resized() override;

private:
    std::vector<std::string> values;
    std::vector<std::unique_ptr<juce::TextButton>> segments;
};

/** A button that opens a menu; drawn with a small arrow after its title. */
class MenuButton final : public juce::TextButton
{
public:
    explicit MenuButton (const juce::String& title);

    std::function<juce::PopupMenu()> menu;

    void paintButton (juce::Graphics&, bool highlighted, bool down) override;
    void clicked() override;

    int preferredWidth() const;
};
} // namespace tsh
