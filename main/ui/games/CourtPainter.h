#pragma once

#include "games/ShotPhysics.h"
#include "library/LibraryState.h"

#include <juce_graphics/juce_graphics.h>

#include <functional>

namespace tsh
{
/** The court's pictures; any may be missing (invalid), and is then simply not drawn. */
struct CourtImages
{
    juce::Image scenery;  // "Court"
    juce::Image kiko;     // "Kiko": standing, ready with the ball
    juce::Image throwing; // "KikoThrow": the throwing pose, in profile

    static CourtImages from (const Artwork&);
};

/** Where a court takes its images from, asked when it is first drawn: no earlier frame waits for them. */
using CourtImagesSource = std::function<CourtImages()>;

/**
    Where the court's metres land on a canvas. The scenery's box keeps 3 : 1, fills the canvas's
    width or height (whichever needs the larger box), stands on the canvas's right edge and is
    centred vertically, so it may overhang left, top and bottom. The hoop stays put in the box;
    the mascot stands the shot's distance to its left.
*/
struct CourtMapping
{
    juce::Rectangle<float> box;
    float ground = 0.0f;  // the y of the ground line
    float scale = 0.0f;   // points per metre
    float hoop = 0.0f;    // the x of the rim's centre
    float release = 0.0f; // the x of the release point

    static CourtMapping forCanvas (float width, float height, double distance);

    juce::Point<float> toCanvas (CourtPoint) const;

    /** True when the canvas's width, not the ground line's height, sets the scale. */
    bool scaledByWidth (float width) const;
};

/** Where the ball is this many seconds into a shot: dribbled once, then in flight; never below its radius. */
CourtPoint ballPosition (const ShotAim&, double secondsIntoShot);

/** How much the throwing pose shows, 0 to 1: it fades in after the dribble and out after the landing. */
float throwWeight (const ShotAim&, double secondsIntoShot);

/**
    Draws the court on the canvas: the scenery, the hoop's support, the backboard, the net and the
    rim, the mascot's shadow and poses, and the ball.
*/
void paintCourt (juce::Graphics&, juce::Rectangle<float> canvas, const ShotAim&, double secondsIntoShot, const CourtImages&);
} // namespace tsh
