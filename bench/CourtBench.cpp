// The basketball court while a shot flies: what drawing one frame costs at the largest court the
// panel shows, with the program's artwork, against drawing the scenery picture alone into the same
// canvas (what every frame must do at least). A frame must also stay well inside the 25 ms between
// frames.
#include "BenchTiming.h"
#include "ui/games/CourtPainter.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <cstdlib>

int main (int argc, char** argv)
{
    const int frames = argc > 1 ? std::max (1, std::atoi (argv[1])) : 400;
    const int width = 760, height = 300;

    juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* { return nullptr; };
    juce::ScopedJuceInitialiser_GUI juce;

    const auto resources = juce::File (
        juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory().getChildFile ("Resources"));
    auto load = [&] (const char* name) { return juce::ImageFileFormat::loadFrom (resources.getChildFile (name)); };
    const tsh::CourtImages images{load ("Court.png"), load ("Kiko.png"), load ("KikoThrow.png")};
    if (! images.scenery.isValid() || ! images.kiko.isValid() || ! images.throwing.isValid())
    {
        std::fprintf (stderr, "the court's artwork is missing from %s\n", resources.getFullPathName().toRawUTF8());
        return 1;
    }

    juce::Image canvas (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    const tsh::ShotAim aim{56, 92, 0.4, 5.6};
    const auto shotLength = tsh::Court::dribbleTime + aim.landingTime() + tsh::Court::pauseAfterLanding;

    // Frames spread over a whole shot: the dribble, the throw, the flight and the landing.
    const auto frame = tsh::bench::medianMilliseconds (frames,
                                                       [&] (int i)
                                                       {
                                                           juce::Graphics g (canvas);
                                                           tsh::paintCourt (g, canvas.getBounds().toFloat(), aim,
                                                                            shotLength * i / frames, images);
                                                       });
    std::vector<double> all;
    for (int i = 0; i < frames; ++i)
        all.push_back (tsh::bench::milliseconds (
            [&]
            {
                juce::Graphics g (canvas);
                tsh::paintCourt (g, canvas.getBounds().toFloat(), aim, shotLength * i / frames, images);
            }));
    const auto worst = *std::max_element (all.begin(), all.end());

    const auto map = tsh::CourtMapping::forCanvas (width, height, aim.distance);
    const auto scenery =
        tsh::bench::medianMilliseconds (frames,
                                        [&]
                                        {
                                            juce::Graphics g (canvas);
                                            g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
                                            g.drawImage (images.scenery, map.box, juce::RectanglePlacement::stretchToFit);
                                        });

    std::printf ("court frame %dx%d: median %.2f ms, worst %.2f ms (%.0f %% of the 25 ms between frames)\n", width, height, frame,
                 worst, 100.0 * worst / 25.0);
    std::printf ("scenery alone: median %.2f ms\n", scenery);
    std::printf ("court: ratio %.2f (goal 1.5)\n", frame / scenery);
    return 0;
}
