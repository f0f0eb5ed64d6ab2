#pragma once

#include "CourtPainter.h"
#include "games/Games.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>
#include <vector>

namespace tsh
{
/**
    The basketball court with the mascot and the ball. While a shot runs it is redrawn every 25 ms
    to follow the ball; otherwise it is drawn only when the mascot moves, so an idle court costs
    nothing.
*/
class CourtView final : public juce::Component, private juce::Timer
{
public:
    static constexpr int maximumWidth = 760, minimumHeight = 135, maximumHeight = 300;
    static constexpr const char* accessibilityLabel = "Outdoor basketball court. Kiko holds the ball.";

    CourtView (Games&, CourtImagesSource);
    ~CourtView() override;

    /** True while the court follows a running shot. */
    bool animating() const { return isTimerRunning(); }

    void paint (juce::Graphics&) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    static constexpr int frameInterval = 25; // milliseconds

    void timerCallback() override { repaint(); }
    void shotChanged();

    const CourtImages& pictures();

    Games& game;
    CourtImagesSource imagesSource;
    std::optional<CourtImages> images;
    std::vector<Observation> observations;
};
} // namespace tsh
