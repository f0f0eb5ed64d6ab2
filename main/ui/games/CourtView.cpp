/*
 * Keeps the court's picture in step with the model: observers of the shot and the distance ask for
 * repaints, a timer adds steady frames while a shot runs, and each paint reads the aim and the
 * time afresh.
 */
#include "CourtView.h"

namespace tsh
{
CourtView::CourtView (Games& games, CourtImagesSource source)
    : game (games)
    , imagesSource (std::move (source))
{
    setTitle (accessibilityLabel);
    setInterceptsMouseClicks (false, false);
    observations.push_back (game.shot.observe ([this] (const auto&) { shotChanged(); }));
    // A new position (distance) moves the mascot; nothing else of the model changes the idle picture.
    observations.push_back (game.distance.observe ([this] (double) { repaint(); }));
    // Picks up a shot that is already running when the view is made.
    shotChanged();
}

CourtView::~CourtView()
{
    stopTimer();
}

void CourtView::shotChanged()
{
    if (game.shot->has_value())
        startTimer (frameInterval);
    else
        stopTimer();
    repaint();
}

void CourtView::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    juce::Path corners;
    corners.addRoundedRectangle (bounds, 10.0f);
    g.reduceClipRegion (corners);
    paintCourt (g, bounds, game.aim(), game.secondsIntoShot(), pictures());
}

const CourtImages& CourtView::pictures()
{
    // The source is asked once and its answer is kept, even if pictures are missing from it;
    // without a source the court is drawn with none.
    if (! images)
        images = imagesSource ? imagesSource() : CourtImages{};
    return *images;
}

std::unique_ptr<juce::AccessibilityHandler> CourtView::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::image);
}
} // namespace tsh
