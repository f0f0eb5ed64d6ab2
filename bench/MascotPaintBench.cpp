// What one frame of Kiko costs to paint, off screen into an image as JUCE's software renderer
// paints a window: at size 100 and 300 % cycling through every pose (walking, faces, gaze, the
// eight instruments, the texts, the five dance moves), and during the close-up over a 1000 × 720
// layer through all its frames. Each is set beside a plain blit of an image of the component's
// size, the least any paint of that area costs. A frame's time is the 95th percentile of the
// frames' paint times, so the slowest poses count and not only the usual ones; the goals are
// 2 ms, 2 ms and 8 ms. An argument sets the frames per case (default 3000).
#include "buddy/BuddyAssets.h"
#include "buddy/WindowBuddy.h"
#include "platform/files/BundleResources.h"
#include "ui/look/HubTheme.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace
{
using Pose = tn::ui::WindowBuddy::Pose;

struct Timings
{
    double median = 0, p95 = 0, worst = 0;
};

/** The CPU time this thread spent on the work, in milliseconds: on a machine shared with other work,
    a frame preempted half way is not counted as slow. */
template <typename Work>
double cpuMilliseconds (Work&& work)
{
    timespec start{}, end{};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &start);
    work();
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &end);
    return static_cast<double> (end.tv_sec - start.tv_sec) * 1e3 + static_cast<double> (end.tv_nsec - start.tv_nsec) / 1e6;
}

Timings summarise (std::vector<double> times)
{
    std::sort (times.begin(), times.end());
    return {times[times.size() / 2], times[times.size() * 95 / 100], times.back()};
}

std::vector<Pose> everyStandingPose()
{
    std::vector<Pose> poses{{}};
    for (int tick = 0; tick < 12; ++tick)
        poses.push_back ({.tick = tick, .walking = true, .gaze = {0.3f, -0.2f}});
    for (int expression = 1; expression <= 3; ++expression)
        poses.push_back ({.expression = expression, .expressionShowing = true});
    poses.push_back ({.gaze = {-1, 1}});
    for (int instrument = 0; instrument < 8; ++instrument)
        poses.push_back ({.performing = true, .sinceCue = 300.0 + 100 * instrument, .instrument = instrument});
    poses.push_back ({.performing = true, .caught = true, .sinceCue = 1000, .instrument = 3});
    poses.push_back ({.performing = true, .sinceCue = 2000});
    for (int move = 0; move < 5; ++move)
        for (double beats : {0.2, 0.7, 1.4})
            poses.push_back ({.dancing = true, .danceMove = move, .beats = beats + 2 * move, .groove = 0.09f});
    return poses;
}

std::vector<Pose> everyCloseUpFrame (juce::Rectangle<int> home)
{
    std::vector<Pose> poses;
    for (int frame = 0; frame <= tn::ui::WindowBuddy::lastApproachFrame; ++frame)
        for (double since : {0.0, 17.0}) // on the tick, and half way to the next
            poses.push_back ({.gaze = {0.5f, -0.3f}, .approachFrame = frame, .home = home, .sinceApproachStep = since});
    return poses;
}

/** Paints the mascot in each pose in turn, `frames` times in all, into an image of its size; the times in milliseconds. */
std::vector<double> paintFrames (tn::ui::WindowBuddy& buddy, const std::vector<Pose>& poses, int frames)
{
    juce::Image target (juce::Image::ARGB, buddy.getWidth(), buddy.getHeight(), true);
    juce::Graphics g (target);
    std::vector<double> times;
    times.reserve (static_cast<std::size_t> (frames));
    for (int i = 0; i < frames; ++i)
    {
        buddy.showPose (poses[static_cast<std::size_t> (i) % poses.size()]);
        times.push_back (cpuMilliseconds ([&] { buddy.paintEntireComponent (g, false); }));
    }
    return times;
}

/** A plain blit of an opaque-free image of the given size into a target of that size. */
std::vector<double> blitFrames (juce::Rectangle<int> area, int frames)
{
    juce::Image source (juce::Image::ARGB, area.getWidth(), area.getHeight(), true);
    source.clear (source.getBounds(), juce::Colour (0x80336699));
    juce::Image target (juce::Image::ARGB, area.getWidth(), area.getHeight(), true);
    juce::Graphics g (target);
    std::vector<double> times;
    for (int i = 0; i < frames; ++i)
        times.push_back (cpuMilliseconds ([&] { g.drawImageAt (source, 0, 0); }));
    return times;
}

struct Case
{
    const char* name;
    double goal; // milliseconds
    Timings paint, blit;
};
} // namespace

int main (int argc, char** argv)
{
    const int frames = argc > 1 ? std::max (100, std::atoi (argv[1])) : 3000;

    juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* { return nullptr; };
    juce::ScopedJuceInitialiser_GUI juce;
    // The program's look, so the texts are drawn in its typeface.
    tsh::HubTheme theme (false, tsh::BundleResources::besideExecutable());

    if (! tn::ui::assetFile ("generated/kiko-portrait-source.png").existsAsFile())
    {
        std::fprintf (stderr, "bench-mascot-paint: Kiko's pictures are missing beside the executable (%s)\n",
                      tn::ui::assetFolder().getFullPathName().toRawUTF8());
        return 1;
    }

    tn::ui::LearnerPreferences preferences;
    double clock = 100000;
    tn::ui::WindowBuddy buddy (preferences, juce::Random (1), [&clock] { return clock; });

    // The first paint of each kind loads the pictures and cuts their pieces.
    buddy.setBounds (0, 0, 36, 48);
    const auto firstStanding = paintFrames (buddy, {{}}, 1).front();
    buddy.setBounds (0, 0, 1000, 720);
    const auto home = juce::Rectangle<int> (620, 520, 36, 48);
    const auto firstCloseUp = paintFrames (buddy, {{.approachFrame = 40, .home = home}}, 1).front();

    std::vector<Case> cases;
    for (int size : {100, 300})
    {
        buddy.setBounds (0, 0, size * 36 / 100, size * 48 / 100);
        cases.push_back ({size == 100 ? "size 100 % (36 x 48)" : "size 300 % (108 x 144)", 2.0,
                          summarise (paintFrames (buddy, everyStandingPose(), frames)),
                          summarise (blitFrames (buddy.getLocalBounds(), frames))});
    }
    buddy.setBounds (0, 0, 1000, 720);
    cases.push_back ({"close-up over 1000 x 720", 8.0, summarise (paintFrames (buddy, everyCloseUpFrame (home), frames)),
                      summarise (blitFrames (buddy.getLocalBounds(), frames))});

    std::printf ("first paint (loads the pictures, cuts the pieces): standing %.3f ms, close-up %.3f ms\n", firstStanding,
                 firstCloseUp);
    std::printf ("%d frames per case; times in ms: median, 95th percentile, slowest; blit of the same size: median\n", frames);
    double worst = 0;
    for (auto& c : cases)
    {
        const auto ratio = c.paint.p95 / c.goal;
        worst = std::max (worst, ratio);
        std::printf ("%-26s paint %.3f / %.3f / %.3f (goal %.0f ms, %.2f of it)   blit %.4f   paint / blit %.1f\n", c.name,
                     c.paint.median, c.paint.p95, c.paint.worst, c.goal, ratio, c.blit.median, c.paint.median / c.blit.median);
    }
    std::printf ("mascot-paint: ratio %.3f (goal 1.0)\n", worst);
    return 0;
}
