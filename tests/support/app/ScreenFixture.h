#pragma once

#include "WindowFixture.h"
#include "support/MessagePump.h"
#include "support/app/RecordingActions.h"
#include "ui/library/LibraryScreen.h"
#include "ui/look/HubTheme.h"

#include <memory>
#include <string>
#include <vector>

namespace tsh::test
{
/** A library screen on a fixture model, with actions that record what they were asked. */
struct ScreenFixture
{
    ModelFixture fixture;
    LibraryState& model = *fixture.model;
    std::vector<std::string> calls;
    double now = 10.0;
    bool reduceMotion = false;
    bool dark = false;
    /** The program's look, installed as it is in the program: JUCE's controls and every font use it. */
    std::unique_ptr<HubTheme> theme;
    Published<bool> refreshing{false};
    std::unique_ptr<LibraryScreen> screen;

    explicit ScreenFixture (bool withArtwork = true)
        : fixture (withArtwork)
    {
    }

    LibraryActions recordingActions() { return test::recordingActions (calls); }

    LibraryScreen& make (int width = 1000, int height = 720)
    {
        screen.reset();
        theme.reset();
        theme = std::make_unique<HubTheme> (dark, BundleResources (TSH_BUILD_RESOURCES));
        ScreenEnvironment environment{dark, reduceMotion};
        environment.refreshing = &refreshing;
        environment.clock = [this] { return now; };
        screen = std::make_unique<LibraryScreen> (model, recordingActions(), std::move (environment));
        screen->setSize (width, height);
        return *screen;
    }

    /** The fixture catalogue: a few of each type, with the maker's artwork where it exists. */
    void useCatalogue()
    {
        model.products = std::vector<Product>{product ("kelphall", "Kelp Hall", "Instrument"),
                                              product ("glasswing-strings", "Glasswing Strings", "Instrument"),
                                              product ("tindle-swellforge", "Swellforge", "Effect"),
                                              product ("lanternverb", "Lanternverb", "Effect"),
                                              product ("hollow-echo", "Hollow Echo", "Effect"),
                                              product ("track-nest", "TrackNest", "Application"),
                                              product ("kiko-tuner", "Kiko Tuner", "Application")};
    }

    /** Signed in with grants, a running transfer, an update and an installed product. */
    void signInWithGrants()
    {
        model.session = account ({grant ("kelphall", "2.4", "universal"), grant ("glasswing-strings", "1.0", "arm64"),
                                  grant ("tindle-swellforge", "3.2", "x86_64"), grant ("lanternverb", "1.6", "universal"),
                                  grant ("track-nest", "5.0.2", "universal")});
        model.installed = Versions{{"kelphall", "2.1"}, {"lanternverb", "1.6"}, {"kiko-tuner", "0.9"}};
        model.downloadStatus = Versions{{"tindle-swellforge", "4.1 MB of 18.6 MB"}};
    }
};
} // namespace tsh::test
