/*
 * Shows a message with one button: AlertPanel measures its height from its text, and WindowAlert
 * is the modal sheet around it. The button, Return and Escape all end in dismiss(), which only
 * tells the owner; ending the sheet is left to onDismiss.
 */
#include "WindowAlert.h"
#include "ui/controls/ReadingOrderFocus.h"

namespace tsh
{
namespace
{
    constexpr int buttonWidth = 80, buttonHeight = 26;
    int lineHeight (const juce::Font& font)
    {
        // Rounded up so that a fractional height does not cut the line: 18.4 gives 19.
        return static_cast<int> (std::ceil (font.getHeight()));
    }
} // namespace

// The palette is kept by reference and must outlive the panel.
AlertPanel::AlertPanel (const juce::String& titleText, const juce::String& messageText, const Palette& colours)
    : palette (colours)
{
    setTitle (titleText);
    setWantsKeyboardFocus (true);
    title.setText (titleText, TextStyle::headline(), palette.text);
    message.setText (messageText, TextStyle::body(), palette.text, juce::Justification::topLeft);
    message.setMaximumLines (12);
    ok.setColour (juce::TextButton::buttonColourId, palette.accent);
    ok.setColour (juce::TextButton::textColourOffId, palette.onAccent);
    focusByTabOnly (ok);
    ok.onClick = [this] { dismiss(); };

    addAndMakeVisible (title);
    addAndMakeVisible (message);
    addAndMakeVisible (ok);
    // Comes after the texts are set, because the height is measured from them.
    setSize (width, preferredHeight());
}

int AlertPanel::preferredHeight() const
{
    // 380 - 2 * 20 = 340, the width at which resized() measures the message again. The fixed parts
    // add up to 96.
    const auto textWidth = width - 2 * inset;
    return inset + lineHeight (TextStyle::headline()) + spacing + message.preferredHeight (textWidth) + 2 * spacing +
           buttonHeight + inset;
}

void AlertPanel::resized()
{
    auto area = getLocalBounds().reduced (inset);
    title.setBounds (area.removeFromTop (lineHeight (TextStyle::headline())));
    area.removeFromTop (spacing);
    message.setBounds (area.removeFromTop (message.preferredHeight (area.getWidth())));
    ok.setBounds (area.removeFromBottom (buttonHeight).removeFromRight (buttonWidth));
}

void AlertPanel::paint (juce::Graphics& g)
{
    g.fillAll (palette.sheet);
}

bool AlertPanel::keyPressed (const juce::KeyPress& key)
{
    if (key != juce::KeyPress::returnKey && key != juce::KeyPress::escapeKey)
        return false;
    dismiss();
    return true;
}

void AlertPanel::dismiss()
{
    // Without a callback the alert does not count as dismissed. The flag is set before the call,
    // so a press during it cannot repeat it.
    if (dismissed || ! onDismiss)
        return;
    dismissed = true;
    onDismiss();
}

WindowAlert::WindowAlert (const juce::String& title, const juce::String& message, juce::Component& parentWindow,
                          const Palette& palette)
    : WindowSheet (content, parentWindow, palette.dimming)
    , content (title, message, palette)
{
    setName (title);
    setTitle (title);
}
} // namespace tsh
