/*
 * Shows one basketball shot as a centred column of texts, court, sliders and buttons, and turns
 * the player's input into changes of the shared Games model. Moving a slider writes the angle or
 * power straight into the model, and the buttons call its shoot and reset. The way back is
 * refresh(), which rereads the model, rewrites the texts, moves the sliders silently and lays the
 * column out again. The view keeps no copy of the game's state, so its owner must call refresh()
 * after the model changes.
 */
#include "BasketballView.h"
#include "games/BasketballTexts.h"
#include "ui/controls/ReadingOrderFocus.h"

#include <algorithm>

namespace tsh
{
namespace
{
    constexpr int labelGap = 8, sliderGap = 14;

    juce::String utf8 (const std::string& text)
    {
        return juce::String::fromUTF8 (text.c_str());
    }

    /** A label as wide as its widest value, so that the slider beside it never moves. */
    int labelWidth (const std::string& widest)
    {
        return textWidth (TextStyle::body(), utf8 (widest)) + 2;
    }
} // namespace

AimSlider::AimSlider (const juce::String& title, double minimum, double maximum, const juce::String& unit, const Palette& palette)
    : juce::Slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox)
    , colours (palette)
{
    setTitle (title);
    setRange (minimum, maximum, 1.0);
    setTextValueSuffix (unit);
    setNumDecimalPlacesToDisplay (0);
    // Reached with Tab like every other control; the arrow keys then move it a degree or a percent.
    setWantsKeyboardFocus (true);
    applyColours();
}

// The track and thumb colours depend on the enabled state, but a colour set on a component stays
// as it is, so this must run again after each change of palette or enablement.
void AimSlider::applyColours()
{
    const auto fill = isEnabled() ? colours.accent : colours.disabledText;
    setColour (juce::Slider::backgroundColourId, colours.separator);
    setColour (juce::Slider::trackColourId, fill);
    setColour (juce::Slider::thumbColourId, fill);
}

void AimSlider::setPalette (const Palette& palette)
{
    colours = palette;
    applyColours();
    repaint();
}

void AimSlider::enablementChanged()
{
    applyColours();
    repaint();
}

void AimSlider::paint (juce::Graphics& g)
{
    juce::Slider::paint (g);
    if (hasKeyboardFocus (false))
        if (auto* look = dynamic_cast<HubLookAndFeel*> (&getLookAndFeel()))
            look->drawFocusRing (g, getLocalBounds().toFloat(), 5.0f);
}

BasketballView::BasketballView (Games& games, const Palette& palette, CourtImagesSource images)
    : game (games)
    , colours (palette)
    , courtView (games, std::move (images))
    , angleSlider ("Angle", 25.0, 75.0, juce::String::fromUTF8 ("\xc2\xb0"), palette)
    , powerSlider ("Power", 45.0, 100.0, "%", palette)
{
    // Clicks in the gaps pass through to whatever lies behind, while the children still get
    // theirs; the two row containers below are set the same way.
    setInterceptsMouseClicks (false, true);
    heading.setText ("Basketball", TextStyle::title(), colours.text, juce::Justification::centred);

    angleSlider.onValueChange = [this] { game.angle = angleSlider.getValue(); };
    powerSlider.onValueChange = [this] { game.power = powerSlider.getValue(); };
    shootButton.onClick = [this] { game.shoot(); };
    resetButton.onClick = [this] { game.resetCourt(); };
    shootButton.setColour (juce::TextButton::buttonColourId, colours.accent);
    shootButton.setColour (juce::TextButton::textColourOffId, colours.onAccent);
    focusByTabOnly (shootButton);
    focusByTabOnly (resetButton);

    for (auto* child : std::initializer_list<juce::Component*>{&angleText, &angleSlider, &powerText, &powerSlider})
        sliders.addAndMakeVisible (child);
    for (auto* child : std::initializer_list<juce::Component*>{&shootButton, &resetButton})
        buttons.addAndMakeVisible (child);
    sliders.setInterceptsMouseClicks (false, true);
    buttons.setInterceptsMouseClicks (false, true);
    for (auto* child : std::initializer_list<juce::Component*>{&heading, &scoreLine, &courtView, &aimLine, &sliders, &buttons})
        addAndMakeVisible (child);
    refresh();
}

void BasketballView::setPalette (const Palette& palette)
{
    colours = palette;
    angleSlider.setPalette (palette);
    powerSlider.setPalette (palette);
    heading.setText ("Basketball", TextStyle::title(), colours.text, juce::Justification::centred);
    shootButton.setColour (juce::TextButton::buttonColourId, colours.accent);
    shootButton.setColour (juce::TextButton::textColourOffId, colours.onAccent);
    refresh();
}

void BasketballView::refresh()
{
    scoreLine.setText (utf8 (BasketballTexts::scoreLine (game.scored, game.attempts, game.shotMessage)), TextStyle::body(),
                       colours.text, juce::Justification::centred);
    aimLine.setText (utf8 (BasketballTexts::aimLine (game.distance, game.wind)),
                     TextStyle::monospacedDigits (TextStyle::callout()), colours.text, juce::Justification::centred);
    angleText.setText (utf8 (BasketballTexts::angleLabel (game.angle)), TextStyle::body(), colours.text,
                       juce::Justification::centredRight);
    powerText.setText (utf8 (BasketballTexts::powerLabel (game.power)), TextStyle::body(), colours.text,
                       juce::Justification::centredRight);
    // Without a notification, since onValueChange would write the value back into the model that
    // is just being read.
    angleSlider.setValue (game.angle, juce::dontSendNotification);
    powerSlider.setValue (game.power, juce::dontSendNotification);

    // A running shot locks its aim and bars a second shot; the reset button stays usable.
    // Disabling a slider also greys it, through enablementChanged().
    const auto running = game.shot->has_value();
    angleSlider.setEnabled (! running);
    powerSlider.setEnabled (! running);
    shootButton.setEnabled (! running);
    // The new texts may have other widths while the view's own bounds stay the same, so JUCE would
    // not lay it out by itself.
    resized();
}

std::vector<GameLayout::Item> BasketballView::items (int courtHeight)
{
    using namespace GameLayout;
    return {textItem (heading, TextStyle::title()),
            textItem (scoreLine, TextStyle::body()),
            {&courtView, CourtView::maximumWidth, courtHeight},
            textItem (aimLine, TextStyle::callout()),
            {&sliders, slidersWidth, controlHeight},
            {&buttons, buttonWidth (shootButton) + 8 + buttonWidth (resetButton), controlHeight}};
}

// With a court of height 0 the sum still holds the other items and all five gaps, so adding a
// court height gives the whole column.
int BasketballView::fixedHeight()
{
    return GameLayout::columnHeight (items (0));
}

int BasketballView::preferredWidth()
{
    return GameLayout::columnWidth (items (0));
}

// With a fixed part of 220, an offer of 500 leaves the court 280 and returns 500. An offer of 600
// caps the court at 300 and returns 520. An offer of 300 still gives the court 135 and returns
// 355, more than offered, so the caller must cope with that.
int BasketballView::preferredHeight (int offered)
{
    const auto fixed = fixedHeight();
    return fixed + std::clamp (offered - fixed, CourtView::minimumHeight, CourtView::maximumHeight);
}

void BasketballView::resized()
{
    const auto fixed = fixedHeight();
    const auto courtHeight = std::clamp (getHeight() - fixed, CourtView::minimumHeight, CourtView::maximumHeight);
    GameLayout::layOutColumn (getLocalBounds(), items (courtHeight));
    layOutSliders();
    layOutButtons();
}

void BasketballView::layOutSliders()
{
    auto row = sliders.getLocalBounds();
    // 75 and 100 are the upper ends of the slider ranges set in the constructor and must follow
    // them.
    const auto angleWidth = labelWidth (BasketballTexts::angleLabel (75)),
               powerWidth = labelWidth (BasketballTexts::powerLabel (100));
    // Both sliders share what the labels and gaps leave: in a row of 490 with labels of 80 and 90,
    // (490 - 80 - 90 - 16 - 14) / 2 = 145 each. A narrow column can make this negative, hence the
    // floor of 0.
    const auto sliderWidth = std::max (0, (row.getWidth() - angleWidth - powerWidth - 2 * labelGap - sliderGap) / 2);
    const auto textHeight = GameLayout::lineHeight (TextStyle::body());

    angleText.setBounds (row.removeFromLeft (angleWidth).withSizeKeepingCentre (angleWidth, textHeight));
    row.removeFromLeft (labelGap);
    angleSlider.setBounds (row.removeFromLeft (sliderWidth));
    row.removeFromLeft (sliderGap);
    powerText.setBounds (row.removeFromLeft (powerWidth).withSizeKeepingCentre (powerWidth, textHeight));
    row.removeFromLeft (labelGap);
    powerSlider.setBounds (row.removeFromLeft (sliderWidth));
}

void BasketballView::layOutButtons()
{
    auto row = buttons.getLocalBounds();
    shootButton.setBounds (row.removeFromLeft (GameLayout::buttonWidth (shootButton)));
    // The same 8 that items() counts in the row's width; change both together, or the second
    // button no longer fits its row.
    row.removeFromLeft (8);
    resetButton.setBounds (row.removeFromLeft (GameLayout::buttonWidth (resetButton)));
}
} // namespace tsh
