// Kiko's drawing: one picture cut into bands and pieces (cut once, kept for the mascot's life) and
// put together again each frame with scaled blits, plus a few vector shapes for the eyes, the
// instruments and the texts.
#include "Band.h"
#include "BuddyAssets.h"
#include "BuddyCloseUpPose.h"
#include "PortraitCuts.h"
#include "WindowBuddy.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tn::ui
{
namespace
{
    const juce::Colour standingEyes (0xfffff3cb), dancingEyes (0xfffff9c4), callout (0xffffda84);
    // The instruments' navy: the bubble's words (about 10 : 1 on its fill) and its outline, which
    // sets the pale bubble off a light window (the fill alone is about 1.2 : 1 on one).
    const juce::Colour bubbleInk (0xff193245);
    constexpr float pi = juce::MathConstants<float>::pi;
    constexpr double laughAfterSeconds = 1.68, caughtLaughAfterSeconds = 3.36;
    constexpr int laughFirstFrame = 70, laughLastFrame = 81;

    /** Draws the source rectangle of the image stretched over the target, with the context's resampling. */
    void drawStretched (juce::Graphics& g, const juce::Image& image, juce::Rectangle<int> source, juce::Rectangle<float> target)
    {
        source = source.getIntersection (image.getBounds());
        if (source.isEmpty() || target.isEmpty())
            return;
        const auto piece = source == image.getBounds() ? image : image.getClippedImage (source);
        g.drawImageTransformed (piece, juce::AffineTransform::scale (target.getWidth() / static_cast<float> (source.getWidth()),
                                                                     target.getHeight() / static_cast<float> (source.getHeight()))
                                           .translated (target.getPosition()));
    }

    void drawWholeStretched (juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> target)
    {
        drawStretched (g, image, image.getBounds(), target);
    }

    /** The 36 × 48 figure space laid over a rectangle of the component. */
    juce::AffineTransform figureSpace (juce::Rectangle<int> r)
    {
        return juce::AffineTransform::scale (static_cast<float> (r.getWidth()) / WindowBuddy::figureWidth,
                                             static_cast<float> (r.getHeight()) / WindowBuddy::figureHeight)
            .translated (static_cast<float> (r.getX()), static_cast<float> (r.getY()));
    }

    /** The bubble around a word: as wide as the word needs with a little room, never beyond its area. */
    juce::Rectangle<float> bubbleAround (const juce::String& text, float height, juce::Rectangle<float> area)
    {
        const auto width = juce::Font (height, juce::Font::bold).getStringWidthFloat (text) + 0.4f * height;
        return area.withSizeKeepingCentre (std::min (width, area.getWidth()), std::min (1.15f * height, area.getHeight()));
    }

    void callOut (juce::Graphics& g, const juce::String& text, float height, juce::Rectangle<float> area)
    {
        // At least a pixel and a bit of outline whatever the size, so the bubble always has its edge.
        const auto pixels = std::max (g.getInternalContext().getPhysicalPixelScaleFactor(), 0.01f);
        const auto outline = std::max (1.0f, 1.2f / pixels);
        const auto bubble = bubbleAround (text, height, area).reduced (outline / 2);
        const auto corner = bubble.getHeight() / 2;
        g.setColour (callout);
        g.fillRoundedRectangle (bubble, corner);
        g.setColour (bubbleInk);
        g.drawRoundedRectangle (bubble, corner, outline);
        g.setFont (juce::Font (height, juce::Font::bold));
        g.drawText (text, area, juce::Justification::centred, true);
    }

    /** How a dance move holds the body (angle, sideways shift) and swings the arms and legs at a moment. */
    struct DanceStep
    {
        float body = 0, shift = 0, leftArm = 0, rightArm = 0, legs = 0;
    };

    DanceStep danceStep (int move, double beats)
    {
        const auto s = std::sin (pi * static_cast<float> (beats)); // half a swing per beat
        const auto phi = 2 * pi * static_cast<float> (beats);
        const auto side = s > 0 ? 1.0f : -1.0f;
        constexpr std::array<float, 8> swing{-1.15f, -1.15f, 0.85f, 0.85f, -2.4f, -2.4f, 0.25f, 0.25f};
        const auto k = static_cast<std::size_t> (static_cast<long> (beats) % 8);

        switch (move)
        {
            case 0: // a spin in the first 0.95 beat of every two
            {
                const auto spin = std::min (static_cast<float> (std::fmod (beats, 2.0)) / 0.95f, 1.0f);
                return {1.15f + 2 * pi * spin, 0, -1.5f, 0.65f, std::cos (phi)};
            }
            case 1:
                return {0.13f * s, 2 * s, swing[k], -swing[(k + 7) % 8], s};
            case 2:
                return {0.24f * std::sin (phi), 4 * s, 0.4f * s - 0.8f, 0.4f * s + 0.8f, s};
            case 3:
                return {0.14f * side, 0, std::sin (phi) > 0 ? -1.5f : 0.0f, std::sin (phi) > 0 ? 1.5f : 0.0f, side};
            default:
                return {-0.25f, -4 * s, 0.6f, -0.35f, std::sin (phi)};
        }
    }

    /** One piece of the dancing figure: its share of the picture, its angle and the joint it turns about. */
    struct DancePiece
    {
        float fx, fy, fw, fh;
        float angle;
        juce::Point<float> pivot;
    };
} // namespace

void WindowBuddy::setAssetFolder (juce::File folder)
{
    assets = std::move (folder);
    portrait = headImage = closeUpImage = symmetricBody = headCrop = juce::Image();
    headLevels = {};
}

bool WindowBuddy::loadPortrait()
{
    // A failed load is tried again on the next paint; the mascot still moves meanwhile.
    if (! portrait.isValid())
        portrait = loadAsset (assets, {"generated/kiko-portrait-source.png", "generated/window-buddy.png"});
    return portrait.isValid();
}

void WindowBuddy::paint (juce::Graphics& g)
{
    if (! loadPortrait())
        return;
    const auto figure = closeUpRunning() ? home : getLocalBounds();
    if (figure.isEmpty())
        return;

    juce::Graphics::ScopedSaveState state (g);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.addTransform (figureSpace (figure));

    if (dancing)
        paintDance (g);
    else if (closeUpRunning())
        paintApproach (g, home);
    else
        paintStanding (g);
}

void WindowBuddy::paintStanding (juce::Graphics& g)
{
    if (symmetricBody.isNull())
        symmetricBody = symmetricBodyOf (portrait);
    if (headCrop.isNull())
        headCrop = headCropOf (portrait);

    const auto w = portrait.getWidth(), h = portrait.getHeight();
    const auto bands = PortraitBands::of (portrait);
    const auto bob = walking && ! settings().reducedMotion ? std::sin (static_cast<float> (tick) * 0.55f) : 0.0f;
    const auto headHeight = static_cast<float> (nearest (bands.headCut * 44.0 / h));
    const auto bounce = static_cast<float> (nearest (2.0 * std::abs (bob)));
    const auto top = 2 - bounce;

    // The wink shows the picture's own arms (a wave); every other pose both arms hanging.
    const juce::Rectangle<float> body (3, top + headHeight, 30, 36 - headHeight);
    if (! performing && tick < expressionUntil && expression == 1)
        drawStretched (g, portrait, {0, bands.headCut, w, bands.legTop - bands.headCut}, body);
    else
        drawWholeStretched (g, symmetricBody, body);

    drawWholeStretched (g, headCrop, {3 + 1.2f * gaze.x, top + 0.7f * gaze.y, 30, headHeight});

    // Walking, one leg stretches while the other shortens: 8 and 10 units in turn.
    const auto legRows = h - bands.legTop;
    const auto leftLeg = 9.0f + static_cast<float> (nearest (bob)), rightLeg = 9.0f + static_cast<float> (nearest (-bob));
    drawStretched (g, portrait, {0, bands.legTop, w / 2, legRows}, {3, 37 - bounce, 15, leftLeg});
    drawStretched (g, portrait, {w / 2, bands.legTop, w / 2, legRows}, {18, 37 - bounce, 15, rightLeg});

    paintFace (g, bounce, (now() - cueStart) / 1000.0);
}

void WindowBuddy::paintFace (juce::Graphics& g, float bounce, double sinceCue)
{
    const auto laughing = performing && sinceCue >= (caught ? caughtLaughAfterSeconds : laughAfterSeconds);
    const auto mode = laughing ? 2 : tick < expressionUntil ? expression : 0;

    const auto headX = 3 + 1.2f * gaze.x;
    const auto left = headX + 12.9f + 0.45f * gaze.x, right = headX + 15.9f + 0.45f * gaze.x;
    const auto y = 14.5f - bounce + gaze.y;
    g.setColour (standingEyes);
    if (mode == 1) // wink
    {
        g.drawLine ({left - 1, y, left + 2, y + 1}, 1.4f);
        g.fillEllipse (right, y, 2, 3);
    }
    else // 2 squints, 3 opens wide
    {
        const auto width = mode == 3 ? 3.0f : 2.0f, height = mode == 2 ? 1.2f : 3.0f;
        g.fillEllipse (left, y, width, height);
        g.fillEllipse (right, y, width, height);
    }

    if (performing && ! laughing && settings().instruments)
        band::drawInstrument (g, static_cast<band::Instrument> (instrument), 2 * static_cast<float> (std::sin (sinceCue * 24)));
    if (const auto words = wordsSaid (laughing))
        callOut (g, words->text, words->height, words->area);
}

std::optional<WindowBuddy::Words> WindowBuddy::wordsSaid (bool laughing) const
{
    if (laughing)
        return Words{"ha!", 10, {17, 0, 19, 13}};
    if (caught)
        return Words{"Got me!", 9, {0, 0, 36, 11}};
    return std::nullopt;
}

std::optional<WindowBuddy::SpeechBubble> WindowBuddy::speechBubble() const
{
    if (! isVisible() || dancing || closeUpRunning() || ! portrait.isValid())
        return std::nullopt;
    const auto sinceCue = (now() - cueStart) / 1000.0;
    const auto words = wordsSaid (performing && sinceCue >= (caught ? caughtLaughAfterSeconds : laughAfterSeconds));
    if (! words)
        return std::nullopt;
    const auto area = bubbleAround (words->text, words->height, words->area).transformedBy (figureSpace (getLocalBounds()));
    return SpeechBubble{words->text, bubbleInk, callout, area.getSmallestIntegerContainer()};
}

void WindowBuddy::paintDance (juce::Graphics& g)
{
    const auto s = std::sin (pi * static_cast<float> (beats));
    const auto amp = std::clamp (1.7f * std::sqrt (groove), 0.18f, 1.0f);
    const auto step = danceStep (danceMove, beats);

    juce::Graphics::ScopedSaveState state (g);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    // The figure hops once per beat.
    g.addTransform (juce::AffineTransform::rotation (step.body, 18, 25).translated (step.shift * amp, -3 * std::abs (s) * amp));

    const std::array<DancePiece, 6> pieces{{
        {0, 0, 1, 0.57f, 0.1f * s, {18, 24}},                    // head
        {0.31f, 0.57f, 0.38f, 0.24f, 0, {18, 27}},               // torso
        {0, 0.57f, 0.31f, 0.24f, step.leftArm, {14, 28}},        // left arm
        {0.69f, 0.57f, 0.31f, 0.24f, step.rightArm, {22, 28}},   // right arm
        {0, 0.81f, 0.5f, 0.19f, 0.3f * step.legs, {15, 35}},     // left leg
        {0.5f, 0.81f, 0.5f, 0.19f, -0.3f * step.legs, {21, 35}}, // right leg
    }};
    const auto w = static_cast<float> (portrait.getWidth()), h = static_cast<float> (portrait.getHeight());
    for (auto& piece : pieces)
    {
        juce::Graphics::ScopedSaveState turned (g);
        g.addTransform (juce::AffineTransform::rotation (piece.angle, piece.pivot.x, piece.pivot.y));
        const juce::Rectangle<int> source{static_cast<int> (piece.fx * w), static_cast<int> (piece.fy * h),
                                          static_cast<int> (piece.fw * w), static_cast<int> (piece.fh * h)};
        drawStretched (g, portrait, source, {5 + 26 * piece.fx, 6 + 36 * piece.fy, 26 * piece.fw, 36 * piece.fh});
    }

    g.setColour (dancingEyes);
    g.fillEllipse (14, 17, 2, 2 + std::abs (s));
    g.fillEllipse (21, 17, 2, 2 + std::abs (s));
}

void WindowBuddy::paintApproach (juce::Graphics& g, juce::Rectangle<int> spot)
{
    if (closeUpImage.isNull())
        closeUpImage = closeUpImageOf (portrait);
    const auto w = closeUpImage.getWidth(), h = closeUpImage.getHeight();

    // Between 30 Hz ticks the frame is interpolated, so the growth is smooth at the display's rate.
    const auto t = approachFrame + std::clamp ((now() - lastApproachStep) / 40.0, 0.0, 1.0);
    const auto p = static_cast<float> (std::clamp (t < laughFirstFrame ? t / laughFirstFrame : (95 - t) / 14, 0.0, 1.0));
    const auto eased = p * p * (3 - 2 * p);
    const auto zoom = 0.4f * eased / (1 - 0.6f * eased); // 0 at rest, 1 at full size

    const auto sx = static_cast<float> (spot.getWidth()) / figureWidth, sy = static_cast<float> (spot.getHeight()) / figureHeight;
    const juce::Rectangle<float> layer (static_cast<float> (-spot.getX()) / sx, static_cast<float> (-spot.getY()) / sy,
                                        static_cast<float> (getWidth()) / sx, static_cast<float> (getHeight()) / sy);
    const auto headCut = nearest (0.577 * h);
    const auto headFraction = static_cast<float> (headCut) / static_cast<float> (h);

    // The head (26 units tall per 30 wide) may fill 78 % of the layer's height and 86 % of its width.
    const auto largest = std::max (30.0f, std::min (0.78f * layer.getHeight() * 30 / 26, 0.86f * layer.getWidth()));
    const auto figure = buddyCloseUpPose (layer, 30 + (largest - 30) * zoom, headFraction);
    const auto headHeight = std::max (static_cast<float> (headCut) * 44 / static_cast<float> (h) * figure.getWidth() / 30, 0.0f);

    // The component covers the whole layer, the figure only this much of it: clipped to it, each
    // strip's blit works on a clip the size of the figure instead of the layer's (a tenth of the time).
    g.reduceClipRegion (figure.expanded (1).getSmallestIntegerContainer());

    if (! headImage.isValid())
    {
        headImage = loadAsset (assets, {"generated/kiko-head-retina.png"});
        if (headImage.isValid() || headLevels.isEmpty())
            headLevels = ImageLevels (headImage.isValid() ? headImage : closeUpImage.getClippedImage ({0, 0, w, headCut}));
    }
    const auto pixelWidth = figure.getWidth() * g.getInternalContext().getPhysicalPixelScaleFactor();
    drawWholeStretched (g, headLevels.forWidth (pixelWidth), figure.withHeight (headHeight));

    // The body in strips of picture rows: as wide as the head at the top, narrowing to its own
    // width by 32 % of its height, as a body seen from close above. Each strip overlaps the next
    // by 0.65 screen pixels so no seams show; the strip count stays under 128.
    const auto rows = h - headCut;
    if (rows > 0)
    {
        const auto rowsPerStrip = std::max (1, rows / 64);
        const auto q = std::sqrt (figure.getWidth() / 30);
        const auto bodyHeight = (1 - headFraction) * 44 * q;
        const auto narrow = 30 * q;
        const auto top = figure.getY() + headHeight;
        for (int r = 0; headCut + r < h; r += rowsPerStrip)
        {
            const auto m = std::min (rowsPerStrip, rows - r);
            const auto u = static_cast<float> (r) / static_cast<float> (rows);
            const auto f = std::max (0.0f, 1 - u / 0.32f);
            const auto stripWidth = (figure.getWidth() - narrow) * f * f + narrow;
            drawStretched (g, closeUpImage, {0, headCut + r, w, m},
                           {figure.getCentreX() - stripWidth / 2, top + bodyHeight * u, stripWidth,
                            static_cast<float> (m) * bodyHeight / static_cast<float> (rows) + 0.65f / sy});
        }
    }

    paintCloseUpEyes (g, figure, headHeight, 1 - eased); // the pointer's pull fades as Kiko comes close
}

void WindowBuddy::paintCloseUpEyes (juce::Graphics& g, juce::Rectangle<float> figure, float headHeight, float pull) const
{
    const auto pw = figure.getWidth();
    const auto y = figure.getY() + headHeight * (0.49f + 0.015f * gaze.y * pull);
    const auto laughing = approachFrame >= laughFirstFrame && approachFrame <= laughLastFrame;
    g.setColour (standingEyes);
    for (auto share : {0.43f, 0.55f})
    {
        const auto x = figure.getX() + pw * (share + 0.015f * gaze.x * pull);
        if (laughing) // closed, smiling eyes
        {
            juce::Path arc;
            arc.startNewSubPath (x - 0.024f * pw, y);
            arc.quadraticTo (x, y - 0.055f * headHeight, x + 0.024f * pw, y);
            g.strokePath (arc, juce::PathStrokeType (0.014f * pw, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        }
        else
        {
            g.fillEllipse (x - 0.023f * pw, y - 0.042f * headHeight, 0.046f * pw, 0.084f * headHeight);
        }
    }
}

void WindowBuddy::showPose (const Pose& pose)
{
    tick = pose.tick;
    walking = pose.walking;
    gaze = pose.gaze;
    expression = pose.expression;
    expressionUntil = pose.expressionShowing ? tick + 1 : tick;
    performing = pose.performing;
    caught = pose.caught;
    cueStart = now() - pose.sinceCue;
    instrument = pose.instrument;
    dancing = pose.dancing;
    danceMove = pose.danceMove;
    beats = pose.beats;
    groove = pose.groove;
    approachFrame = pose.approachFrame;
    home = pose.home;
    lastApproachStep = now() - pose.sinceApproachStep;
    repaint();
}
} // namespace tn::ui
