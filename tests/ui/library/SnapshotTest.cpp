/*
 * Builds library screens in several states and sizes, saves a picture of each and checks that its
 * text and controls can be read. Tests set up the model before make() builds the screen, or call
 * refresh() after a later change. expectLegible() then looks for ink where the title should be and
 * has checkLayout() walk the component tree, collecting problems as sentences instead of stopping
 * at the first. The last test spoils a good layout to prove that the walk notices.
 */
#include "support/app/ScreenFixture.h"
#include "ui/library/HubUpdateButton.h"

#include <gtest/gtest.h>

namespace tsh
{
namespace
{
    // Names a component for a failure message. A cell or button is described by its text even when
    // that is empty; only other components fall back to their title.
    std::string describe (juce::Component& view)
    {
        if (auto* cell = dynamic_cast<TextCell*> (&view))
            return "text \"" + cell->text().toStdString() + "\"";
        if (auto* button = dynamic_cast<juce::Button*> (&view))
            return "button \"" + button->getButtonText().toStdString() + "\"";
        if (view.getTitle().isNotEmpty())
            return "\"" + view.getTitle().toStdString() + "\"";
        // The dynamic type's name as the compiler spells it, which may be mangled.
        return typeid (view).name();
    }

    /** Text that does not fit its control, in words; empty when it fits. */
    std::string clippedText (juce::Component& view)
    {
        if (auto* cell = dynamic_cast<TextCell*> (&view))
            return cell->clipped() ? "clipped " + describe (view) : "";
        // The first matching type decides, so the order counts for a class that fits several of
        // these tests. This button is judged by its own preferredWidth(), not by text width plus a
        // margin.
        if (auto* update = dynamic_cast<HubUpdateButton*> (&view))
            return update->preferredWidth() > update->getWidth() ? "clipped " + describe (view) : "";
        // A toggle needs 23 pixels besides its text: a text of 80 fits a width of 103 and is
        // reported at 102.
        if (auto* toggle = dynamic_cast<juce::ToggleButton*> (&view))
            return textWidth (TextStyle::control(), toggle->getButtonText()) + 23 > toggle->getWidth()
                       ? "clipped " + describe (view)
                       : "";
        if (auto* button = dynamic_cast<juce::TextButton*> (&view))
        {
            // A text 60 pixels wide needs 68 in a plain text button but 89 in a MenuButton.
            const auto extra = dynamic_cast<MenuButton*> (&view) != nullptr ? 29 : 8;
            return textWidth (TextStyle::control(), button->getButtonText()) + extra > button->getWidth()
                       ? "clipped " + describe (view)
                       : "";
        }
        // Other components are not measured and count as fitting.
        return {};
    }

    // Picks out the layers that checkLayout() skips together with their children. One that covers
    // its siblings would otherwise be reported as an overlap.
    bool overlayOrTooltip (juce::Component& view)
    {
        return dynamic_cast<HubRoamingLayer*> (&view) != nullptr || dynamic_cast<WindowTooltips*> (&view) != nullptr;
    }

    /** Every control of the tree must show its whole text, stay inside its parent and keep off its siblings. */
    void checkLayout (juce::Component& view, std::vector<std::string>& problems)
    {
        if (auto text = clippedText (view); ! text.empty())
            problems.push_back (text);

        // JUCE's Viewport keeps its content in a holder component, and that holder is the view
        // meant here. Only the bounds test of its direct children is dropped; overlaps and
        // everything deeper are checked as usual.
        const bool scrolled = dynamic_cast<juce::Viewport*> (view.getParentComponent()) != nullptr;
        std::vector<juce::Component*> shown;
        for (auto* child : view.getChildren())
        {
            // Children skipped here are not descended into either, since the recursion follows the
            // shown list.
            if (! child->isVisible() || child->getBounds().isEmpty() || overlayOrTooltip (*child))
                continue;
            // A scrolled table's content is larger than what it shows, on purpose.
            if (! scrolled && ! view.getLocalBounds().contains (child->getBounds()))
                problems.push_back (describe (*child) + " sticks out of " + describe (view));
            // A child that sticks out is still listed, so its overlaps and its own children are
            // checked too.
            shown.push_back (child);
        }

        // Starting j after i compares each pair once. Controls that merely touch, such as x 0 to
        // 50 and 50 to 90, do not intersect.
        for (size_t i = 0; i < shown.size(); ++i)
            for (size_t j = i + 1; j < shown.size(); ++j)
                if (shown[i]->getBounds().intersects (shown[j]->getBounds()))
                    problems.push_back (describe (*shown[i]) + " overlaps " + describe (*shown[j]));

        for (auto* child : shown)
            checkLayout (*child, problems);
    }

    /** Counts pixels that differ clearly from the background inside an area: drawn text or artwork. */
    int inkIn (const juce::Image& image, juce::Rectangle<int> area, juce::Colour background)
    {
        int ink = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                auto c = image.getPixelAt (x, y);
                // The difference counts in both directions, so light text on dark works like dark
                // on light. On a background of brightness 1.0 a pixel of 0.65 is ink and one of
                // 0.75 is not.
                if (std::abs (c.getBrightness() - background.getBrightness()) > 0.3f)
                    ++ink;
            }
        return ink;
    }

    struct Snapshots : testing::Test, test::ScreenFixture
    {
        std::vector<std::string> problemsOf (LibraryScreen& view)
        {
            std::vector<std::string> problems;
            checkLayout (view, problems);
            return problems;
        }

        void expectLegible (LibraryScreen& view, const std::string& name)
        {
            auto file = test::writeSnapshot (view, name);
            EXPECT_TRUE (file.existsAsFile()) << file.getFullPathName();

            auto image = view.createComponentSnapshot (view.getLocalBounds());
            auto p = view.parts();
            // The title's bounds are relative to the header, so adding the header's position turns
            // them into view coordinates: a title at (16, 8) in a header at (0, 40) is looked for
            // at (16, 48).
            const auto titleArea = p.title.getBounds() + p.header.getPosition();
            EXPECT_GT (inkIn (image, titleArea, view.palette().background), 100) << "the title is drawn (fonts present)";

            auto problems = problemsOf (view);
            std::string report;
            for (const auto& line : problems)
                report += line + "\n";
            EXPECT_TRUE (problems.empty()) << name << ":\n" << report;
        }
    };

    TEST_F (Snapshots, SignedOut)
    {
        ASSERT_GT (model.products->size(), 10u) << "the built-in catalogue";
        expectLegible (make (1000, 720), "library-signed-out");
    }

    TEST_F (Snapshots, SignedInWithGrantsStatusesAndAnUpdate)
    {
        useCatalogue();
        signInWithUpdate();
        auto& view = make (1000, 720);
        expectLegible (view, "library-signed-in");

        auto* swellforge = view.parts().table.row ("tindle-swellforge");
        // The row comes back as a pointer, so it is checked before use. Its status text and
        // disabled install button show a transfer under way.
        ASSERT_NE (swellforge, nullptr);
        EXPECT_TRUE (swellforge->downloadText().isVisible());
        EXPECT_FALSE (swellforge->installButton().isEnabled());
    }

    TEST_F (Snapshots, DarkSchemeGrouped)
    {
        dark = true;
        signInWithUpdate();
        model.groupByType = true;
        expectLegible (make (1000, 720), "library-dark-grouped");
    }

    TEST_F (Snapshots, AtTheMinimumSize)
    {
        signInWithUpdate();
        expectLegible (make (LibraryScreen::minimumWidth, LibraryScreen::minimumHeight), "library-minimum");

        // Reuses the screen built above, so the layout must also hold after a change at the
        // smallest size. Without refresh() the controls would not follow the model.
        model.session = std::nullopt;
        model.message =
            "A much longer message that explains what happened in a full sentence, so that it has to wrap onto a second line.";
        screen->refresh();
        expectLegible (*screen, "library-minimum-signed-out");
    }

    TEST_F (Snapshots, GamesTabWithEachGameAtTheDefaultAndTheMinimumSize)
    {
        model.tab = LibraryTab::games;
        auto& games = model.games();
        games.word = "CRESCENDO"; // the longest word
        games.guesses = Guesses{'E', 'S', 'Q'};
        games.scored = 12;
        games.attempts = 140;
        games.shotMessage = "Basket! New position.";
        for (auto [width, height] : {std::pair{1000, 720}, std::pair{LibraryScreen::minimumWidth, LibraryScreen::minimumHeight}})
            for (auto tab : Games::tabs)
            {
                games.tab = tab;
                // A raw value of two words, say A B, gives library-games-a-b-1000. The width in
                // the name keeps the two sizes from sharing a file.
                const auto name = "library-games-" +
                                  juce::String (std::string (rawValue (tab))).toLowerCase().replace (" ", "-").toStdString() +
                                  "-" + std::to_string (width);
                expectLegible (make (width, height), name);
            }
    }

    TEST_F (Snapshots, TheLayoutCheckFindsOverlapsAndClippedText)
    {
        auto& view = make (1000, 720);
        auto p = view.parts();
        // The layout must start without problems, or the ones found below would prove nothing.
        ASSERT_TRUE (problemsOf (view).empty());

        // Narrowing a button creates no overlap, so what is found here is text that no longer
        // fits.
        p.refreshButton.setBounds (p.refreshButton.getBounds().withWidth (20));
        EXPECT_FALSE (problemsOf (view).empty());
        // Lays the children out again, which undoes the narrowing before the next change.
        view.resized();
        ASSERT_TRUE (problemsOf (view).empty());

        // Takes the library tab's bounds moved ten pixels to the right, so the two controls
        // overlap.
        p.localFiles.setBounds (p.libraryTab.getBounds().translated (10, 0));
        EXPECT_FALSE (problemsOf (view).empty());
    }
} // namespace
} // namespace tsh
