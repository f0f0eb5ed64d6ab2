// The Hub's own typeface: made from the bytes shipped in Resources, used for every font, with
// digits of one width, and never a scan of the system's font folders.
#include "support/app/ScreenFixture.h"
#include "ui/look/HubTheme.h"
#include "ui/look/HubTypeface.h"

#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

namespace tsh
{
namespace
{
    BundleResources builtResources()
    {
        return BundleResources (TSH_BUILD_RESOURCES);
    }

    TEST (Typeface, LoadsTheThreeWeightsFromTheResources)
    {
        const auto load = loadHubTypefaces (builtResources());
        ASSERT_TRUE (load.ok()) << load.failure().reason;
        EXPECT_EQ (load.value().regular->getName(), "Open Sans");
        EXPECT_EQ (load.value().semibold->getStyle(), "Semibold");
        EXPECT_EQ (load.value().bold->getStyle(), "Bold");

        test::TempFolder empty;
        const auto missing = loadHubTypefaces (BundleResources (empty.path()));
        EXPECT_FALSE (missing.ok());
        EXPECT_EQ (missing.failure(),
                   Failure{"The typeface fonts/OpenSans-Regular.ttf is missing from the program's resources."});
    }

    TEST (Typeface, EveryFontOfTheProgramFindsIt)
    {
        HubTheme theme (false, builtResources());
        ASSERT_FALSE (theme.typefaceFailure()) << theme.typefaceFailure()->reason;
        const auto load = loadHubTypefaces (builtResources());
        struct Case
        {
            juce::Font font;
            juce::String style;
        };
        for (const auto& [font, style] :
             {Case{TextStyle::body(), "Regular"}, Case{TextStyle::title(), "Bold"}, Case{TextStyle::sheetHeading(), "Semibold"},
              Case{juce::Font (14.0f), "Regular"}, Case{juce::Font ("DejaVu Sans", 14.0f, juce::Font::bold), "Bold"}})
        {
            auto* typeface = font.getTypefacePtr().get();
            ASSERT_NE (typeface, nullptr);
            EXPECT_NE (dynamic_cast<HubTypeface*> (typeface), nullptr) << font.getTypefaceName();
            EXPECT_EQ (typeface->getStyle(), style) << font.getTypefaceName();
        }
        // Its line height in points is what the text styles assume.
        EXPECT_NEAR (TextStyle::sheetHeading().getHeight() / TextStyle::lineHeightPerPoint, 22.0f, 0.01f);
        EXPECT_NEAR (load.value().regular->getAscent() + load.value().regular->getDescent(), 1.0f, 0.001f);
    }

    TEST (Typeface, DigitsAllHaveOneWidthSoCountingTextsKeepTheirWidth)
    {
        HubTheme theme (false, builtResources());
        for (const auto& font :
             {TextStyle::monospacedDigits (TextStyle::caption()), TextStyle::monospacedDigits (TextStyle::body())})
        {
            const auto zero = font.getStringWidthFloat ("0");
            for (const auto* digit : {"1", "2", "3", "4", "5", "6", "7", "8", "9"})
                EXPECT_FLOAT_EQ (font.getStringWidthFloat (digit), zero) << digit;
            EXPECT_FLOAT_EQ (font.getStringWidthFloat ("1.1 MB of 18.6 MB"), font.getStringWidthFloat ("8.0 MB of 18.6 MB"));
            EXPECT_FLOAT_EQ (font.getStringWidthFloat ("Hub update 11%"), font.getStringWidthFloat ("Hub update 88%"));
        }
    }

    /** How much ink each column of a picture of the text holds, from the left. */
    std::vector<int> inkPerColumn (const juce::String& text, const juce::Font& font)
    {
        const auto width = textWidth (font, text) + 4, height = static_cast<int> (std::ceil (font.getHeight())) + 4;
        juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
        {
            juce::Graphics g (image);
            g.setColour (juce::Colours::black);
            g.setFont (font);
            g.drawText (text, 2, 2, width - 4, height - 4, juce::Justification::centredLeft, false);
        }
        std::vector<int> columns (static_cast<size_t> (width));
        for (int x = 0; x < width; ++x)
            for (int y = 0; y < height; ++y)
                columns[static_cast<size_t> (x)] += image.getPixelAt (x, y).getAlpha() > 128 ? 1 : 0;
        return columns;
    }

    TEST (Typeface, DrawsTheGamesSymbolsOpenSansLacks)
    {
        HubTheme theme (false, builtResources());
        // Large, so that every stroke covers whole pixels.
        const auto font = juce::Font (HubTypefaces::family, "Regular", 48.0f * TextStyle::lineHeightPerPoint);
        const auto em = 48.0f;
        const auto left = juce::String::fromUTF8 ("\xe2\x86\x90"), right = juce::String::fromUTF8 ("\xe2\x86\x92");
        const auto hidden = juce::String::fromUTF8 ("\xef\xbc\xbf");

        // A full-width low line is one em wide, the arrows a little less, and all of them draw.
        EXPECT_NEAR (font.getStringWidthFloat (hidden), em, 0.01f * em);
        EXPECT_NEAR (font.getStringWidthFloat (right), 0.84f * em, 0.01f * em);
        EXPECT_FLOAT_EQ (font.getStringWidthFloat (left), font.getStringWidthFloat (right));
        for (const auto& symbol : {left, right, hidden})
        {
            const auto ink = inkPerColumn (symbol, font);
            EXPECT_GT (std::ranges::count_if (ink, [] (int column) { return column > 0; }), static_cast<long> (0.6f * em))
                << symbol;
        }

        // The arrows point their own way: the head, the column with the most ink, is at the front.
        auto head = [&] (const juce::String& arrow)
        {
            const auto ink = inkPerColumn (arrow, font);
            return static_cast<float> (std::ranges::max_element (ink) - ink.begin()) / static_cast<float> (ink.size());
        };
        EXPECT_GT (head (right), 0.5f);
        EXPECT_LT (head (left), 0.5f);
    }

    /** Watches a folder for being listed. */
    struct FolderWatch
    {
        int fd = inotify_init1 (IN_NONBLOCK);
        explicit FolderWatch (const std::filesystem::path& folder)
        {
            inotify_add_watch (fd, folder.c_str(), IN_OPEN | IN_ACCESS);
        }
        ~FolderWatch() { close (fd); }
        bool opened() const
        {
            alignas (inotify_event) char buffer[4096];
            return read (fd, buffer, sizeof (buffer)) > 0;
        }
    };

    TEST (Typeface, DrawingEveryScreenNeverLooksAtTheSystemsFonts)
    {
        // JUCE reads its font folders from this variable when it is set: a folder the test watches.
        test::TempFolder fonts;
        setenv ("JUCE_FONT_PATH", fonts.path().c_str(), 1);
        FolderWatch watch (fonts.path());

        {
            test::ScreenFixture screens;
            screens.useCatalogue();
            screens.signInWithGrants();
            for (auto dark : {false, true})
            {
                screens.dark = dark;
                auto& screen = screens.make();
                screen.createComponentSnapshot (screen.getLocalBounds());
            }
            // Every game, with the symbols the games show: hidden letters, the wind's arrow.
            screens.model.tab = LibraryTab::games;
            screens.model.games().wind = -0.5;
            for (auto tab : Games::tabs)
            {
                screens.model.games().tab = tab;
                screens.screen->createComponentSnapshot (screens.screen->getLocalBounds());
            }
        }
        EXPECT_FALSE (watch.opened()) << "JUCE scanned the font folders";

        // The watch sees a scan when there is one.
        juce::Font::findAllTypefaceNames();
        EXPECT_TRUE (watch.opened());
    }
} // namespace
} // namespace tsh
