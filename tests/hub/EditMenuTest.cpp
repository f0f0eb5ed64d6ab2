// The Edit menu as a person uses it, through the X server (xdotool): a real click on "Edit" in
// the menu bar, the pointer onto the item, then a click on it. Each item acts on the text field that had the focus, as its
// shortcut does, and the items are disabled while no text field has it.
#include "support/MessagePump.h"
#include "support/app/ScreenFixture.h"
#include "support/app/WindowActivation.h"
#include "support/app/XInput.h"

#include <gtest/gtest.h>

namespace tsh
{
namespace
{
    namespace Ids = juce::StandardApplicationCommandIDs;
    using test::XInput::click;

    struct EditMenu : testing::Test
    {
        test::ScreenFixture program;
        MainWindow& window = program.openWindow();
        juce::TextEditor& search = program.screen->parts().searchField;

        void SetUp() override
        {
            ASSERT_NE (std::getenv ("DISPLAY"), nullptr) << "runs under an X server (Xvfb)";
            program.useCatalogue();
            ASSERT_EQ (test::activate (window), "");
        }

        /** The window of the menu that opened, once it shows: a desktop window other than the main one, with items. */
        juce::Component* openMenu()
        {
            juce::Component* menu = nullptr;
            test::pumpUntil (
                [&]
                {
                    menu = findMenu();
                    return menu != nullptr;
                },
                std::chrono::seconds (5));
            return menu;
        }

        juce::Component* findMenu()
        {
            auto& desktop = juce::Desktop::getInstance();
            for (int i = 0; i < desktop.getNumComponents(); ++i)
                if (auto* c = desktop.getComponent (i); c != &window && c->isShowing() && c->getNumChildComponents() > 0)
                    return c;
            return nullptr;
        }

        /** Chooses an item of the Edit menu with two clicks, as a person does. */
        void choose (int item)
        {
            auto* menuBar = window.getMenuBarComponent();
            ASSERT_NE (menuBar, nullptr);
            ASSERT_EQ (menuBar->getNumChildComponents(), 2) << "the application menu and Edit";
            auto* edit = menuBar->getChildComponent (1);
            click (*menuBar, edit->getBounds().getCentre());
            auto* menu = openMenu();
            const auto opened = juce::Time::getMillisecondCounter();
            ASSERT_NE (menu, nullptr) << "the Edit menu opens";
            ASSERT_EQ (menu->getNumChildComponents(), 4) << "Cut, Copy, Paste, Select All";
            auto* entry = menu->getChildComponent (item);
            // Onto the item first, as a hand does, until the menu shows it highlighted.
            const auto centre = entry->getScreenBounds().getCentre();
            test::x11Query ({"xdotool", "mousemove", "--sync", std::to_string (centre.x), std::to_string (centre.y)});
            ASSERT_TRUE (test::pumpUntil ([entry] { return entry->getAccessibilityHandler()->getCurrentState().isSelected(); }))
                << "the item under the pointer is highlighted";
            // JUCE takes no release for a choice in a menu's first quarter second (the press that
            // opened it may still be coming up): a hand is never that quick.
            test::pumpUntil ([opened] { return juce::Time::getMillisecondCounter() > opened + 300; });
            // A pixel on, so that the click's own move is a move.
            click (*entry, entry->getLocalBounds().getCentre().translated (1, 0));
            ASSERT_TRUE (test::pumpUntil ([this] { return findMenu() == nullptr; })) << "the menu closes";
        }

        bool editItemsActive()
        {
            juce::ApplicationCommandInfo info (Ids::cut);
            return program.commands().getTargetForCommand (Ids::cut, info) != nullptr &&
                   (info.flags & juce::ApplicationCommandInfo::isDisabled) == 0;
        }
    };

    TEST_F (EditMenu, EachItemActsOnTheSearchFieldAndGivesTheFocusBack)
    {
        click (search, search.getLocalBounds().getCentre());
        ASSERT_TRUE (test::pumpUntil ([&] { return search.hasKeyboardFocus (true); }));
        search.setText ("kelp hall");
        juce::SystemClipboard::copyTextToClipboard ("");

        choose (3); // Select All
        ASSERT_TRUE (test::pumpUntil ([&] { return search.getHighlightedText() == "kelp hall"; }));
        EXPECT_TRUE (search.hasKeyboardFocus (true)) << "the field has the focus again";

        choose (1); // Copy
        ASSERT_TRUE (test::pumpUntil ([] { return juce::SystemClipboard::getTextFromClipboard() == "kelp hall"; }));

        choose (0); // Cut
        ASSERT_TRUE (test::pumpUntil ([&] { return search.getText().isEmpty(); }));

        choose (2); // Paste
        ASSERT_TRUE (test::pumpUntil ([&] { return search.getText() == "kelp hall"; }))
            << search.getText() << " / " << juce::SystemClipboard::getTextFromClipboard();
        EXPECT_TRUE (search.hasKeyboardFocus (true));
    }

    TEST_F (EditMenu, ItemsAreDisabledWhileNoTextFieldHasTheFocus)
    {
        click (search, search.getLocalBounds().getCentre());
        ASSERT_TRUE (test::pumpUntil ([&] { return search.hasKeyboardFocus (true); }));
        ASSERT_TRUE (test::pumpUntil ([&] { return editItemsActive(); }));

        auto& groupByType = program.screen->parts().groupByType;
        groupByType.grabKeyboardFocus();
        ASSERT_TRUE (test::pumpUntil ([&] { return groupByType.hasKeyboardFocus (false); }));
        EXPECT_TRUE (test::pumpUntil ([&] { return ! editItemsActive(); })) << "another control took the focus";
    }
} // namespace
} // namespace tsh
