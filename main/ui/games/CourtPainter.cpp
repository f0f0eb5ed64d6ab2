/*
 * Draws one frame of the basketball court from an aim and the seconds elapsed, keeping no state
 * between frames. paintCourt() first has CourtMapping::forCanvas() work out where the court's
 * metres land, then paints from back to front: scenery, hoop, mascot, ball. ballPosition() and
 * throwWeight() turn the elapsed time into the ball's place and the mascot's pose, both taking the
 * flight as what follows the dribble. Points in metres count x from the release point and y
 * upwards from the ground.
 */
#include "CourtPainter.h"

#include <algorithm>
#include <cmath>

namespace tsh
{
namespace
{
    constexpr float sceneryRatio = 3.0f;      // the scenery's width over its height
    constexpr float groundInBox = 0.735f;     // the ground line, down the box
    constexpr float hoopInBox = 0.905f;       // the rim's centre, across the box
    constexpr float metresAboveGround = 5.3f; // what must fit above the ground line
    constexpr float metresAcross = 11.4f;     // what must fit across the canvas

    // The hoop's support: its pole behind the board, how far it rises and where its arm meets the board.
    constexpr float poleBehindRim = 0.93f, poleAboveRim = 0.55f, armAboveRim = 0.4f;
    constexpr float boardDepth = 0.32f;
    // The depth is in metres, but the waist is a share of the rim's radius: the net's lower edge
    // is 0.58 times as wide as the rim.
    constexpr float netDepth = 0.43f, netWaist = 0.58f;

    // The mascot's figure, in metres from the release point.
    constexpr float figureHeight = 1.88f;
    constexpr float standingLeft = 1.11f, standingWidth = 1.15f;
    constexpr float throwingReleaseAt = 0.82f; // the release point, across the throwing pose
    constexpr float shadowLeft = 1.07f, shadowWidth = 1.05f;

    juce::Colour grey (float level, float alpha = 1.0f)
    {
        return juce::Colour::fromFloatRGBA (level, level, level, alpha);
    }

    float clamp01 (double value)
    {
        return static_cast<float> (std::clamp (value, 0.0, 1.0));
    }

    // Skips a missing or fully faded image, and sets the opacity back to 1 so that the fade does
    // not carry over to the next drawing.
    void drawImage (juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> area, float opacity)
    {
        if (! image.isValid() || opacity <= 0.0f)
            return;
        g.setOpacity (opacity);
        g.drawImage (image, area, juce::RectanglePlacement::stretchToFit);
        g.setOpacity (1.0f);
    }

    void paintHoop (juce::Graphics& g, const CourtMapping& map, const ShotAim& aim)
    {
        const auto s = map.scale;
        const auto rimY = map.ground - static_cast<float> (Court::rimHeight) * s;
        const auto rimRadius = static_cast<float> (Court::rimRadius) * s;

        juce::Path support;
        support.startNewSubPath (map.hoop + poleBehindRim * s, map.ground);
        support.lineTo (map.hoop + poleBehindRim * s, rimY - poleAboveRim * s);
        support.lineTo (map.hoop + rimRadius + 3.0f, rimY - armAboveRim * s);
        g.setColour (grey (0.19f));
        g.strokePath (support, juce::PathStrokeType (std::max (0.095f * s, 3.0f), juce::PathStrokeType::curved,
                                                     juce::PathStrokeType::rounded));

        // The x counts from the release point, so the distance cancels out: release + (distance +
        // boardBehindRim) * scale equals hoop + boardBehindRim * scale, and the board stays with
        // the hoop wherever the mascot stands.
        const auto boardTopLeft = map.toCanvas ({aim.distance + Court::boardBehindRim, Court::boardTop});
        const juce::Rectangle<float> board (boardTopLeft.x, boardTopLeft.y, boardDepth * s,
                                            static_cast<float> (Court::boardTop - Court::boardBottom) * s);
        g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.8f), board.getTopLeft(),
                                                 juce::Colours::cyan.withAlpha (0.32f), board.getBottomRight(), false));
        g.fillRect (board);
        g.setColour (juce::Colours::white.withAlpha (0.95f));
        g.drawRect (board, 2.0f);

        juce::Path net;
        const auto bottom = rimY + netDepth * s;
        for (int i = 0; i <= 6; ++i)
        {
            const auto share = static_cast<float> (i) / 6.0f;
            const juce::Point<float> top (map.hoop - rimRadius + share * 2.0f * rimRadius, rimY + 1.0f);
            // Each of the seven points on the rim sends down two strands, which cross those of its
            // neighbours. The middle point, share 0.5, ends at k = -0.46 and 0.46; the first,
            // share 0, at -1 and -0.54. The limits keep the ends within the waist.
            for (auto k : {2.0f * std::max (0.0f, share - 0.23f) - 1.0f, std::min (1.0f, 2.0f * (share + 0.23f) - 1.0f)})
            {
                net.startNewSubPath (top);
                net.lineTo (map.hoop + k * netWaist * rimRadius, bottom);
            }
        }
        g.setColour (juce::Colours::white.withAlpha (0.9f));
        g.strokePath (net, juce::PathStrokeType (1.1f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

        g.setColour (juce::Colour::fromFloatRGBA (1.0f, 0.29f, 0.07f, 1.0f));
        g.drawEllipse (juce::Rectangle<float> (2.0f * rimRadius, 5.0f).withCentre ({map.hoop, rimY}), 3.0f);
    }

    void paintMascot (juce::Graphics& g, const CourtMapping& map, const CourtImages& images, float weight)
    {
        const auto s = map.scale, top = map.ground - figureHeight * s;

        g.setColour (juce::Colours::black.withAlpha (0.4f));
        g.fillEllipse (map.release - shadowLeft * s, map.ground - 3.0f, shadowWidth * s, 6.0f);

        // The two poses cross-fade with opacities that add up to 1: a weight of 0.25 shows the
        // standing pose at 0.75 and the throwing one at 0.25.
        if (weight < 1.0f)
            drawImage (g, images.kiko, {map.release - standingLeft * s, top, standingWidth * s, figureHeight * s}, 1.0f - weight);

        if (weight > 0.0f && images.throwing.isValid())
        {
            const auto height = figureHeight * s;
            const auto width =
                static_cast<float> (images.throwing.getWidth()) * height / static_cast<float> (images.throwing.getHeight());
            drawImage (g, images.throwing, {map.release - throwingReleaseAt * width, top, width, height}, weight);
        }
    }

    void paintBall (juce::Graphics& g, juce::Point<float> centre, float radius, float turn)
    {
        const juce::Graphics::ScopedSaveState saved (g);
        // The ball is drawn around the origin, so the rotation turns it about its own centre
        // before it is moved into place; shading and seams turn with it.
        g.addTransform (juce::AffineTransform::rotation (turn).translated (centre));

        const auto ball = juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre ({});
        juce::ColourGradient shading (juce::Colour::fromFloatRGBA (1.0f, 0.68f, 0.25f, 1.0f), -0.4f * radius, -0.45f * radius,
                                      juce::Colour::fromFloatRGBA (0.34f, 0.1f, 0.04f, 1.0f), -0.4f * radius + 1.6f * radius,
                                      -0.45f * radius, true);
        shading.addColour (0.5, juce::Colour::fromFloatRGBA (0.8f, 0.31f, 0.075f, 1.0f));
        g.setGradientFill (shading);
        g.fillEllipse (ball);

        juce::Path outline;
        outline.addEllipse (ball);
        // The curved seams start and end outside the circle, so this clip must come before them;
        // the saved state lifts it again on return.
        g.reduceClipRegion (outline);
        g.setColour (grey (0.14f));

        juce::Path diameters;
        diameters.startNewSubPath (0.0f, -radius);
        diameters.lineTo (0.0f, radius);
        diameters.startNewSubPath (-radius, 0.0f);
        diameters.lineTo (radius, 0.0f);
        g.strokePath (diameters, juce::PathStrokeType (1.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

        juce::Path seams;
        for (auto side : {-1.0f, 1.0f})
        {
            seams.startNewSubPath (side * 0.8f * radius, -radius);
            seams.quadraticTo (side * 0.15f * radius, 0.0f, side * 0.8f * radius, radius);
        }
        g.strokePath (seams, juce::PathStrokeType (0.9f));
    }
} // namespace

CourtImages CourtImages::from (const Artwork& artwork)
{
    auto find = [&artwork] (const char* key)
    {
        auto found = artwork.find (key);
        return found != artwork.end() ? found->second : juce::Image();
    };
    return {find ("Court"), find ("Kiko"), find ("KikoThrow")};
}

CourtMapping CourtMapping::forCanvas (float width, float height, double distance)
{
    CourtMapping map;
    const auto boxWidth = std::max (width, sceneryRatio * height);
    const auto boxHeight = boxWidth / sceneryRatio;
    map.box = {width - boxWidth, (height - boxHeight) * 0.5f, boxWidth, boxHeight};
    map.ground = map.box.getY() + groundInBox * boxHeight;
    map.scale = std::min (map.ground / metresAboveGround, width / metresAcross);
    map.hoop = map.box.getX() + hoopInBox * boxWidth;
    map.release = map.hoop - static_cast<float> (distance) * map.scale;
    return map;
}

juce::Point<float> CourtMapping::toCanvas (CourtPoint point) const
{
    return {release + static_cast<float> (point.x) * scale, ground - static_cast<float> (point.y) * scale};
}

bool CourtMapping::scaledByWidth (float width) const
{
    // Compares the same two quotients as forCanvas(), so it needs the width the mapping was made
    // with.
    return width / metresAcross < ground / metresAboveGround;
}

CourtPoint ballPosition (const ShotAim& aim, double elapsed)
{
    CourtPoint ball;
    if (elapsed < Court::dribbleTime)
    {
        // Down to the ground and back up into the hands, once.
        const auto q = elapsed / Court::dribbleTime;
        // r rises from 0 to 0.5 and falls back, and squaring it makes the drop start slowly. At q
        // = 0.25 the ball still has three quarters of its height above the lowest point, at q =
        // 0.5 it touches the ground, and towards q = 1 it nears the release height again.
        const auto r = q < 0.5 ? q : 1.0 - q;
        ball = {0.0, Court::ballRadius + (Court::releaseHeight - Court::ballRadius) * (1.0 - (2.0 * r) * (2.0 * r))};
    }
    else
    {
        ball = aim.point (elapsed - Court::dribbleTime);
    }
    ball.y = std::max (ball.y, Court::ballRadius);
    return ball;
}

// The product of a fade in and a fade out. The first runs from 0.32 to 0.56 seconds into the shot,
// so at 0.44 it is half done. The second runs on flight time, from 0.14 seconds before the landing
// to 0.1 after it.
float throwWeight (const ShotAim& aim, double elapsed)
{
    const auto flight = std::max (0.0, elapsed - Court::dribbleTime);
    const auto landing = aim.landingTime();
    return clamp01 ((elapsed - 0.32) / 0.24) * clamp01 ((landing + 0.1 - flight) / 0.24);
}

void paintCourt (juce::Graphics& g, juce::Rectangle<float> canvas, const ShotAim& aim, double elapsed, const CourtImages& images)
{
    const juce::Graphics::ScopedSaveState saved (g);
    // The scenery's box may overhang the canvas, so it is clipped, and in the caller's
    // coordinates, before the shift. After the shift the canvas's corner is the origin that
    // forCanvas() assumes.
    g.reduceClipRegion (canvas.getSmallestIntegerContainer());
    g.addTransform (juce::AffineTransform::translation (canvas.getPosition()));
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);

    const auto map = CourtMapping::forCanvas (canvas.getWidth(), canvas.getHeight(), aim.distance);
    if (images.scenery.isValid())
        g.drawImage (images.scenery, map.box, juce::RectanglePlacement::stretchToFit);

    paintHoop (g, map, aim);

    // Without a throwing picture the weight stays 0, or the standing pose would fade away with
    // nothing in its place.
    const auto weight = images.throwing.isValid() ? throwWeight (aim, elapsed) : 0.0f;
    paintMascot (g, map, images, weight);

    const auto flight = std::max (0.0, elapsed - Court::dribbleTime);
    // The ball turns 7 radians for each second of flight and not at all during the dribble; its
    // radius is at least 5 points, however small the canvas.
    paintBall (g, map.toCanvas (ballPosition (aim, elapsed)), std::max (static_cast<float> (Court::ballRadius) * map.scale, 5.0f),
               static_cast<float> (7.0 * flight));
}
} // namespace tsh
