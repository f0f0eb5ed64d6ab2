/*
 * Runs the mascot's behaviour one tick at a time. step() tries the behaviours in a fixed order,
 * and one that claims the tick ends it: close-up, finding a spot, dancing, the catch game, a held
 * pose, then phrase, jump, poke and finally wandering. Delays between actions are tick numbers
 * compared with the counter, so they stand still while step is not called, whereas poses and dance
 * beats follow the clock. The flags performing, caught, dancing and walking carry the current
 * activity from one tick to the next. Sounds go out through the cue callback.
 */
#include "WindowBuddy.h"
#include "BuddyAssets.h"

#include <algorithm>
#include <cmath>

namespace tn::ui
{
namespace
{
    constexpr float quietLevel = 0.004f;
    constexpr double poseMilliseconds = 2100, caughtPoseMilliseconds = 3780;
    constexpr int gridStep = 12, pointerClearance = 25, edgeMargin = 2, pokeReach = 6;

    /** The rectangle around a spot that the pointer must stay out of for the spot to be taken. */
    juce::Rectangle<int> pointerZone (int x, int y, int w, int h)
    {
        return {x - pointerClearance, y - pointerClearance, w + 2 * pointerClearance, h + 2 * pointerClearance};
    }

    // Visits the bounds of the other visible, non-empty children in child order, and stops as soon
    // as visit returns false.
    template <typename Visit>
    void forEachObstacle (const juce::Component& parent, const juce::Component& self, Visit&& visit)
    {
        for (auto* child : parent.getChildren())
            if (child != &self && child->isVisible() && child->getWidth() > 0 && child->getHeight() > 0)
                if (! visit (child->getBounds()))
                    return;
    }
} // namespace

WindowBuddy::WindowBuddy (const LearnerPreferences& learnerPreferences, juce::Random generator, Clock clock)
    : preferences (learnerPreferences)
    , now (std::move (clock))
    , random (generator)
    , assets (assetFolder())
{
    setInterceptsMouseClicks (false, false);
    setAccessible (false);
    setSize (figureWidth, figureHeight);
}

WindowBuddy::~WindowBuddy() = default;

bool WindowBuddy::approachAllowed (float level) const
{
    // Asked before a close-up and again on each of its ticks, so a tune, the catch game or a
    // changed setting also ends one in progress.
    return settings().closeUp && ! settings().reducedMotion && ! catchMode && level < quietLevel && ! performing;
}

void WindowBuddy::request (int code)
{
    if (cue)
        cue (code);
}

juce::Rectangle<int> WindowBuddy::sizedFromSetting (juce::Rectangle<int> around) const
{
    // The size setting is a percentage, and the result keeps the centre of the given spot: a
    // figure 60 wide in a spot 100 wide at x 10 lands at x 30.
    const auto width = settings().size * figureWidth / 100, height = settings().size * figureHeight / 100;
    return {around.getX() + (around.getWidth() - width) / 2, around.getY() + (around.getHeight() - height) / 2, width, height};
}

void WindowBuddy::step (juce::Component& parent, juce::Point<int> mouse, float level, double tempo)
{
    ++tick;
    // The second flag needs the pointer to have changed place since the last tick, so a resting
    // pointer starts no close-up.
    const Conditions pointer{parent.getLocalBounds().contains (mouse),
                             parent.getLocalBounds().contains (mouse) && mouse != lastMouse};
    lastMouse = mouse;

    if (closeUpRunning())
    {
        // False means the close-up has just ended; the rest of the tick then runs as usual.
        if (stepCloseUp (parent, level))
            return;
    }
    else if (startCloseUp (parent, pointer, level))
        return;

    followPointer (mouse, pointer.inside);

    if (! isVisible())
    {
        // The search for a spot is repeated only every fifteenth tick, half a second at thirty
        // ticks a second.
        if (tick % 15 == 1)
            relocate (parent, mouse);
        return;
    }
    if (! fits (parent, getBounds()))
    {
        relocate (parent, mouse);
        return;
    }
    if (dance (level, tempo))
        return;
    if (catchMode)
    {
        dodge (parent, mouse);
        return;
    }
    // A caught mascot goes on to holdPose even with reduced motion, so its pose runs its time and
    // ends there.
    if (settings().reducedMotion && ! caught)
    {
        performing = false; // stands still
        return;
    }
    if (holdPose() || playPhrase() || jump (parent, mouse) || poke (parent, mouse))
        return;
    decideWander();
    walk (parent);
}

bool WindowBuddy::stepCloseUp (juce::Component& parent, float level)
{
    lastApproachStep = now();
    if (approachAllowed (level) && approachFrame < lastApproachFrame)
    {
        ++approachFrame;
        refreshWithDisplay(); // again, after a pause of the clock
        setBounds (parent.getLocalBounds());
        if (approachFrame == 70 && cue && settings().singing)
            request (closeUpLaughCue);
        repaint();
        return true;
    }

    vblank.reset();
    approachFrame = -1;
    setBounds (sizedFromSetting (home));
    nextApproachTick = tick + 500;
    return false;
}

bool WindowBuddy::startCloseUp (juce::Component& parent, const Conditions& pointer, float level)
{
    if (! approachAllowed (level) || ! voiceFree() || ! pointer.moved || tick < nextApproachTick || ! isVisible())
        return false;

    // Must be saved before the bounds become the whole parent, because the end of the close-up
    // returns here.
    home = getBounds();
    approachFrame = 0;
    walking = dancing = false;
    lastApproachStep = now();
    refreshWithDisplay();
    setBounds (parent.getLocalBounds());
    toFront (false);
    repaint();
    return true;
}

void WindowBuddy::refreshWithDisplay()
{
    // Between 30 Hz ticks the close-up is repainted at the display's rate so its growth is smooth.
    if (vblank == nullptr && getPeer() != nullptr)
        vblank = std::make_unique<juce::VBlankAttachment> (this, [this] { repaint(); });
}

void WindowBuddy::followPointer (juce::Point<int> mouse, bool inside)
{
    if (! inside || settings().reducedMotion)
        return;
    const auto target =
        juce::Point<float> (juce::jlimit (-1.0f, 1.0f, static_cast<float> (mouse.x - (getX() + getWidth() / 2)) / 110.0f),
                            juce::jlimit (-1.0f, 1.0f, static_cast<float> (mouse.y - (getY() + getHeight() / 2)) / 100.0f));
    // Covers a fifth of the remaining way on each tick: from 0 towards 1 it goes 0.2, 0.36, 0.488.
    gaze += (target - gaze) * 0.2f;
}

bool WindowBuddy::dance (float level, double tempo)
{
    const auto time = now();
    // The cap keeps a long pause between ticks from throwing the beats forward.
    const auto dt = std::clamp ((time - lastStepTime) / 1000.0, 0.0, 0.12);
    lastStepTime = time;
    // Rises at once with the level and fades by a factor of e^-8 a second. After a level of 0.09
    // it takes about 0.39 s of silence to reach 0.004, so a short rest does not stop the dance.
    groove = std::max (groove * static_cast<float> (std::exp (-8.0 * dt)), level);

    if (groove > quietLevel && ! catchMode && ! settings().reducedMotion)
    {
        if (! dancing)
        {
            beats = 0;
            pickDanceMove();
        }
        // A new move is picked every eight beats; at 115 beats a minute that is about 4.2 s.
        const auto bar = static_cast<long> (beats / 8);
        beats += std::clamp (tempo, 30.0, 280.0) * dt / 60.0;
        if (static_cast<long> (beats / 8) != bar)
            pickDanceMove();
        dancing = true;
        performing = caught = walking = false;
        repaint();
        return true;
    }

    if (dancing)
    {
        dancing = false;
        repaint();
    }
    return false;
}

void WindowBuddy::pickDanceMove()
{
    // Never the same move twice in a row.
    danceMove = (danceMove + random.nextInt (4) + 1) % 5;
}

bool WindowBuddy::dodge (const juce::Component& parent, juce::Point<int> mouse)
{
    if (settings().reducedMotion || tick < nextDodgeTick)
        return true;
    // An activity of 2 makes the mascot flee when the pointer is within 59 px.
    const auto margin = 35 + 12 * settings().activity;
    if (getBounds().expanded (margin).contains (mouse))
    {
        relocate (parent, mouse);
        // Every third dodge is followed by a pause, so the game can be won.
        nextDodgeTick = tick + (dodges % 3 == 2 ? 35 : 6);
        ++dodges;
    }
    return true;
}

bool WindowBuddy::holdPose()
{
    if (! performing)
        return false;
    if (now() - cueStart < (caught ? caughtPoseMilliseconds : poseMilliseconds))
    {
        repaint();
        return true;
    }
    performing = caught = false;
    // Lets decideWander choose a fresh walk on this very tick, unless a phrase, jump or poke
    // claims it first.
    nextWanderTick = tick;
    repaint();
    return false;
}

bool WindowBuddy::playPhrase()
{
    if (tick < nextCueTick)
        return false;
    // Set before the checks below, so a refused phrase waits a full interval too. With an activity
    // of 1 that is 350 to 749 ticks.
    nextCueTick = tick + (700 + 2 * random.nextInt (400)) / (settings().activity + 1);

    const auto voiceReady = voiceIdle && voiceIdle();
    if (! (settings().instruments || settings().singing) || ! voiceReady || ! cue)
        return false;

    instrument = (instrument + random.nextInt (7) + 1) % 8; // never the same one twice in a row
    cueStart = now();
    walking = false;
    performing = true;
    request (instrument + firstPhraseCue);
    repaint();
    return true;
}

bool WindowBuddy::jump (const juce::Component& parent, juce::Point<int> mouse)
{
    if (tick < nextRelocateTick)
        return false;
    nextRelocateTick = tick + (320 + 2 * random.nextInt (170)) / (settings().activity + 1);
    relocate (parent, mouse);
    return true;
}

bool WindowBuddy::poke (const juce::Component& parent, juce::Point<int> mouse)
{
    const auto near = getBounds().expanded (pokeReach).contains (mouse);
    // Reacts only as the pointer comes near, not while it stays. An approach during the 45-tick
    // pause is used up: the pointer must leave and return.
    if (near && ! pointerNear && tick >= nextPokeTick && ! juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown())
    {
        nextPokeTick = tick + 45;
        const auto reaction = random.nextInt (3);
        expression = reaction + 1;
        expressionUntil = tick + 30;
        request (reaction + 1);

        if (reaction == 1) // hop away from the pointer
        {
            // To the right when the mascot's centre lies right of the pointer, to the left
            // otherwise.
            direction = getX() + getWidth() / 2 > mouse.x ? +1 : -1;
            burstUntil = walkUntil = tick + 20;
        }
        else if (reaction == 2) // jump away
        {
            relocate (parent, mouse);
            pointerNear = true;
            return true;
        }
    }
    pointerNear = near;
    return false;
}

void WindowBuddy::decideWander()
{
    if (tick < nextWanderTick)
        return;
    nextWanderTick = tick + (100 + 2 * random.nextInt (65)) / (settings().activity + 1);
    walkUntil = tick + 14 + random.nextInt (22);
    direction = random.nextBool() ? +1 : -1;
    if (tick >= expressionUntil)
    {
        expression = random.nextInt (4);
        expressionUntil = tick + 22;
    }
}

void WindowBuddy::walk (const juce::Component& parent)
{
    walking = false;
    if (tick < walkUntil)
    {
        const auto activity = settings().activity;
        const auto stride = tick < burstUntil ? activity + 3 : activity / 2 + 1;
        const auto candidate = getBounds().translated (direction * stride, 0);
        if (fits (parent, candidate))
        {
            setBounds (candidate);
            walking = true;
        }
        else
        {
            direction = -direction; // turn at the last spot that fits
        }
    }
    repaint();
}

bool WindowBuddy::fits (const juce::Component& parent, juce::Rectangle<int> spot) const
{
    const auto grown = spot.expanded (edgeMargin);
    if (! parent.getLocalBounds().contains (grown))
        return false;
    // A parked mascot sits at the fallback spot, chosen without regard to obstacles, so testing
    // them here could send it off again on the next tick.
    if (parked || parent.getNumChildComponents() == 0)
        return true;

    bool clear = true;
    forEachObstacle (parent, *this, [&] (juce::Rectangle<int> obstacle) { return clear = ! obstacle.intersects (grown); });
    return clear;
}

void WindowBuddy::relocate (const juce::Component& parent, juce::Point<int> mouse)
{
    const auto w = getWidth(), h = getHeight();
    const auto area = parent.getLocalBounds();

    // The top-left corners that keep the grown mascot inside the parent and off every obstacle.
    juce::RectangleList<int> corners;
    // With a parent 160 wide and a mascot 60 wide, x runs from 2 to 98; at 98 the right edge plus
    // margin is exactly 160. A parent too small leaves the list empty.
    corners.add ({edgeMargin, edgeMargin, area.getWidth() - w - 3, area.getHeight() - h - 3});
    forEachObstacle (parent, *this,
                     [&] (juce::Rectangle<int> c)
                     {
                         // Matches the test in fits: for a mascot 60 wide, an obstacle from x 100
                         // to 120 bars 39 to 121, and at 38 the margin just touches it.
                         corners.subtract (juce::Rectangle<int>::leftTopRightBottom (c.getX() - w - 1, c.getY() - h - 1,
                                                                                     c.getRight() + 2, c.getBottom() + 2));
                         return ! corners.isEmpty();
                     });

    // Every corner of the 12-px grid away from the pointer is equally likely.
    int count = 0;
    // One pass suffices: the nth candidate replaces the choice with probability 1/n, so after
    // three each has one chance in three.
    juce::Point<int> choice;
    for (auto& free : corners)
        for (int y = free.getY(); y < free.getBottom(); y += gridStep)
            for (int x = free.getX(); x < free.getRight(); x += gridStep)
                if (! pointerZone (x, y, w, h).contains (mouse) && random.nextInt (++count) == 0)
                    choice = {x, y};

    parked = false;
    // Without a free corner the fallback is tried, and failing that the mascot hides until step
    // searches again.
    if (count > 0)
        showAt ({choice.x, choice.y, w, h});
    else if (! placeAtFallback (parent, mouse, w, h))
        setVisible (false);
    walking = false;
}

bool WindowBuddy::placeAtFallback (const juce::Component& parent, juce::Point<int> mouse, int w, int h)
{
    const auto area = parent.getLocalBounds();
    const auto width = std::max (area.getWidth() - 16, 0);
    // In a 300 by 400 parent a 60 by 80 mascot gets width 284 and height 200, hence x 232 and y
    // 230: it ends at 292 and 310.
    const auto height = area.getHeight() - 16 >= 185 ? area.getHeight() - 200 : 0;
    if (width < w || height < h)
        return false;

    // 8 px from the right edge and 90 px above the bottom, or high up when the pointer is there.
    const auto x = area.getX() + width - w + 8;
    auto y = area.getY() + 110 + height - h;
    if (pointerZone (x, y, w, h).contains (mouse))
        y = area.getY() + 110;
    parked = true;
    showAt ({x, y, w, h});
    return true;
}

void WindowBuddy::showAt (juce::Rectangle<int> spot)
{
    setBounds (spot);
    toFront (false);
    setVisible (true);
}

void WindowBuddy::endCatch()
{
    setCatch (false);
}

void WindowBuddy::setCatch (bool on)
{
    catchMode = on;
    performing = caught = false;
    dodges = 0;
    nextDodgeTick = tick + 10;
    // Outside the catch game, clicks pass through to what lies below.
    setInterceptsMouseClicks (on, false);
    setMouseCursor (on ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
}

void WindowBuddy::mouseDown (const juce::MouseEvent& event)
{
    if (! catchMode || ! event.mods.isLeftButtonDown())
        return;
    // Must come first: setCatch clears performing and caught, which are set next for the pose.
    setCatch (false);
    caught = performing = true;
    walking = false;
    cueStart = now();
    nextCueTick = tick + 400;
    instrument = random.nextInt (8);
    if (cue && voiceFree())
        request (instrument + firstCaughtCue);
    repaint();
}

} // namespace tn::ui
