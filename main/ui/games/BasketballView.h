#pragma once

#include "CourtView.h"
#include "GameLayout.h"
#include "games/Games.h"
#include "ui/controls/TextCell.h"
#include "ui/look/HubLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tsh
{
/** A slider in the Hub's colours, greyed while disabled, with the focus ring while it has the keyboard. */
class AimSlider final : public juce::Slider
{
public:
    AimSlider (const juce::String& title, double minimum, double maximum, const juce::String& unit, const Palette&);

    void paint (juce::Graphics&) override;
    void enablementChanged() override;
    /** Draws in another palette from now on (the desktop changed its colour scheme). */
    void setPalette (const Palette&);

private:
    void applyColours();

    Palette colours;
};

/**
    The basketball shot: the title, the score, the court, the distance and the wind, the angle and
    power sliders and the "Shoot" and "Reset score" buttons. The court takes the height the column
    has to spare, within its own limits.
*/
class BasketballView final : public juce::Component
{
public:
    BasketballView (Games&, const Palette&, CourtImagesSource);

    void refresh();
    /** Draws in another palette from now on (the desktop changed its colour scheme). */
    void setPalette (const Palette&);

    int preferredWidth();

    /** The height the column needs when it may use up to the offered height. */
    int preferredHeight (int offered);
    void resized() override;

    TextCell& title() { return heading; }
    TextCell& score() { return scoreLine; }
    CourtView& court() { return courtView; }
    TextCell& aim() { return aimLine; }
    TextCell& angleLabel() { return angleText; }
    AimSlider& angle() { return angleSlider; }
    TextCell& powerLabel() { return powerText; }
    AimSlider& power() { return powerSlider; }
    juce::TextButton& shoot() { return shootButton; }
    juce::TextButton& resetScore() { return resetButton; }

private:
    static constexpr int slidersWidth = 490;

    /** The column with the court at this height. */
    std::vector<GameLayout::Item> items (int courtHeight);
    int fixedHeight();
    void layOutSliders();
    void layOutButtons();

    Games& game;
    Palette colours;
    TextCell heading, scoreLine, aimLine, angleText, powerText;
    CourtView courtView;
    AimSlider angleSlider, powerSlider;
    juce::Component sliders, buttons;
    juce::TextButton shootButton{"Shoot"}, resetButton{"Reset score"};
};
} // namespace tsh
