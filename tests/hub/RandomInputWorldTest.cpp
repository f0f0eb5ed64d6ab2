// A random-input run: seeded clicks, drags, scrolls and keys at random over every screen the
// window shows (the library, the sign-in sheet, the save sheet, alerts, the games, Kiko's popover),
// through the X server under a real window manager, inside the demo world, while faults of the
// world are switched on and off under it. The window must answer throughout (checked every two
// seconds from the thread that drives it), and nothing outside the run's own home may change.
// TSH_RANDOM_SECONDS sets the length (default 60), TSH_RANDOM_SEED repeats a run.
#include "WorldFixture.h"
#include "support/EnvironmentChange.h"
#include "support/app/PrivateDesktop.h"
#include "support/app/XInput.h"

#include <atomic>
#include <future>
#include <list>
#include <random>
#include <set>
#include <thread>

namespace tsh
{
namespace
{
    namespace fs = std::filesystem;
    using namespace std::chrono_literals;
    using Clock = std::chrono::steady_clock;

    unsigned seed()
    {
        static const unsigned chosen = std::getenv ("TSH_RANDOM_SEED") != nullptr
                                           ? static_cast<unsigned> (std::stoul (std::getenv ("TSH_RANDOM_SEED")))
                                           : std::random_device{}();
        return chosen;
    }

    std::chrono::seconds length()
    {
        auto* text = std::getenv ("TSH_RANDOM_SECONDS");
        return std::chrono::seconds (text != nullptr ? std::stoi (text) : 60);
    }

    /** What could be aimed at: the screen rectangles of the components a person can see, and what screen is up. */
    struct Targets
    {
        std::vector<juce::Rectangle<int>> controls;
        juce::Rectangle<int> window;
        std::string screen;
    };

    /** Names and contents of a folder tree, to tell that nothing in it changed. */
    std::set<std::string> snapshot (const fs::path& root)
    {
        std::set<std::string> seen;
        std::error_code error;
        for (fs::recursive_directory_iterator it (root, fs::directory_options::skip_permission_denied, error), end;
             ! error && it != end; it.increment (error))
        {
            auto status = it->symlink_status (error);
            auto size = status.type() == fs::file_type::regular ? it->file_size (error) : 0;
            seen.insert (it->path().string() + " " + std::to_string (size));
        }
        return seen;
    }

    struct RandomInputInWorld : test::HubInWorld
    {
        test::PrivateDesktop desktop{"1280x900"};
        std::mt19937 random{seed()};
        std::set<std::string> screensSeen;
        std::atomic<long> longestAnswerMs{0};
        fs::path userHome = std::getenv ("HOME") != nullptr ? std::getenv ("HOME") : "/root";
        std::list<test::EnvironmentChange> ownHome;

        void SetUp() override
        {
            HubInWorld::SetUp();
            ASSERT_TRUE (desktop.problem().empty()) << desktop.problem();
            // The run's own home: the Trash, the chooser's folders and whatever is saved land there.
            ownHome.emplace_back ("HOME", (folder / "home").string());
            for (auto* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"})
                ownHome.emplace_back (name, (folder / "home" / name).string());
            fs::create_directories (folder / "home" / "Downloads");
            std::cout << "random seed " << seed() << " (TSH_RANDOM_SEED repeats it)\n";
        }

        /** The places of the user's real home the program would write to if it strayed. */
        std::set<std::string> programPlacesOfTheRealHome()
        {
            std::set<std::string> seen;
            for (auto* place : {".config/tindle-sounds-hub", ".local/share/Trash", ".local/state/tindle-sounds-hub",
                                ".local/share/tindle-sounds-hub", ".cache/tindle-sounds-hub", "Downloads", "Desktop"})
                seen.merge (snapshot (userHome / place));
            return seen;
        }

        int pick (int below) { return std::uniform_int_distribution<int> (0, below - 1) (random); }

        /** Asks the message thread what is on screen; no value when it does not answer in time. */
        std::optional<Targets> ask()
        {
            auto promise = std::make_shared<std::promise<Targets>>();
            auto answer = promise->get_future();
            const auto sent = Clock::now();
            juce::MessageManager::callAsync ([this, promise] { promise->set_value (targets()); });
            // Far beyond any turn of a working loop: a window that takes this long does not answer.
            if (answer.wait_for (10s) != std::future_status::ready)
                return std::nullopt;
            auto waited = std::chrono::duration_cast<std::chrono::milliseconds> (Clock::now() - sent).count();
            longestAnswerMs = std::max (longestAnswerMs.load(), static_cast<long> (waited));
            return answer.get();
        }

        /** Message thread: everything visible that can be aimed at, in every window of the program. */
        Targets targets()
        {
            Targets found;
            if (hub->window() != nullptr)
                found.window = hub->window()->getScreenBounds();
            found.screen = hub->accountSheet() != nullptr ? "sign-in sheet"
                           : hub->saveSheet() != nullptr  ? "save sheet"
                           : ! hub->alertsShown().empty()
                               ? "alert"
                               : "library tab " + std::to_string (static_cast<int> (model().tab.get()));
            auto& desktopWindows = juce::Desktop::getInstance();
            for (int i = 0; i < desktopWindows.getNumComponents(); ++i)
            {
                collect (*desktopWindows.getComponent (i), found.controls);
                if (holdsPopover (*desktopWindows.getComponent (i)))
                    found.screen += ", popover";
            }
            return found;
        }

        /**
            Message thread: brings up one of the screens, in turn, as a person would reach it, so
            that a short run still spends time on each; the random input then goes on from there.
        */
        void steer (int phase)
        {
            switch (phase % 6)
            {
                case 0:
                    model().tab = LibraryTab::games;
                    break;
                case 1:
                    hub->signOut();
                    break;
                case 2:
                    hub->signIn (false);
                    break;
                case 3:
                    hub->notice ("Installer unavailable", "A random-input run shows this alert.");
                    break;
                case 4:
                    pressKiko();
                    break;
                default:
                    model().tab = LibraryTab::library;
                    if (model().session.get())
                        hub->fetch (installerOf ("kelphall"), false);
                    break;
            }
        }

        /** The bottom bar's "Kiko" button, which opens the mascot's popover. */
        void pressKiko()
        {
            std::function<juce::Button*(juce::Component&)> find = [&] (juce::Component& view) -> juce::Button*
            {
                if (auto* button = dynamic_cast<juce::Button*> (&view); button != nullptr && button->getButtonText() == "Kiko")
                    return button;
                for (auto* child : view.getChildren())
                    if (auto* found = find (*child))
                        return found;
                return nullptr;
            };
            if (auto* kiko = hub->window() != nullptr ? find (*hub->window()) : nullptr)
                kiko->triggerClick();
        }

        static bool holdsPopover (juce::Component& view)
        {
            if (dynamic_cast<juce::CallOutBox*> (&view) != nullptr && view.isShowing())
                return true;
            auto children = view.getChildren();
            return std::any_of (children.begin(), children.end(), [] (auto* child) { return holdsPopover (*child); });
        }

        static void collect (juce::Component& view, std::vector<juce::Rectangle<int>>& into)
        {
            if (! view.isShowing() || ! view.isEnabled())
                return;
            if (view.getWidth() >= 4 && view.getHeight() >= 4 &&
                (view.getNumChildComponents() == 0 || dynamic_cast<juce::Button*> (&view) != nullptr))
                into.push_back (view.getScreenBounds());
            for (auto* child : view.getChildren())
                collect (*child, into);
        }

        juce::Point<int> pointIn (juce::Rectangle<int> area)
        {
            return {area.getX() + pick (std::max (1, area.getWidth())), area.getY() + pick (std::max (1, area.getHeight()))};
        }

        static void xdotool (std::vector<std::string> arguments)
        {
            arguments.insert (arguments.begin(), "xdotool");
            test::x11Query (arguments);
        }

        /** One thing a person might do: mostly a click on something visible, sometimes keys, a scroll or a drag. */
        void act (const Targets& on)
        {
            static const std::vector<std::string> keys{"Return", "Escape", "Tab",       "shift+Tab", "space", "Up",  "Down",
                                                       "Left",   "Right",  "Page_Down", "Page_Up",   "Home",  "End", "BackSpace",
                                                       "ctrl+a", "ctrl+c", "ctrl+v",    "ctrl+x",    "ctrl+f"};
            auto at = [&] (juce::Point<int> p) { return std::vector<std::string>{std::to_string (p.x), std::to_string (p.y)}; };
            const auto roll = pick (100);
            if (roll < 65 && ! on.controls.empty())
            {
                auto p = pointIn (on.controls[static_cast<size_t> (pick (static_cast<int> (on.controls.size())))]);
                xdotool ({"mousemove", at (p)[0], at (p)[1], "click", "1"});
            }
            else if (roll < 72 && ! on.window.isEmpty())
            {
                auto p = pointIn (on.window);
                xdotool ({"mousemove", at (p)[0], at (p)[1], "click", "1"});
            }
            else if (roll < 85)
                xdotool ({"key", keys[static_cast<size_t> (pick (static_cast<int> (keys.size())))]});
            else if (roll < 90)
                xdotool ({"type", "--delay", "2", pick (2) == 0 ? "demo" : "Kelp ü 42 <&>"});
            else if (roll < 95 && ! on.window.isEmpty())
            {
                auto p = pointIn (on.window);
                xdotool ({"mousemove", at (p)[0], at (p)[1], "click", "--repeat", "3", pick (2) == 0 ? "4" : "5"});
            }
            else if (! on.window.isEmpty())
            {
                auto from = pointIn (on.window), to = pointIn (on.window);
                xdotool ({"mousemove", at (from)[0], at (from)[1], "mousedown", "1", "mousemove", at (to)[0], at (to)[1],
                          "mouseup", "1"});
            }
        }

        /** Switches a random fault of the world on, or all off. */
        void switchFaults()
        {
            static const std::vector<nlohmann::json> faults{{{"kind", "stall"}, {"seconds", 3}},
                                                            {{"kind", "cut"}},
                                                            {{"kind", "status"}, {"code", 500}},
                                                            {{"kind", "expired"}},
                                                            {{"kind", "html"}},
                                                            {{"kind", "tamper"}},
                                                            {{"kind", "stall-body"}, {"seconds", 3}},
                                                            {{"kind", "unsized"}}};
            world.clearFaults();
            if (pick (3) != 0)
                world.fault (faults[static_cast<size_t> (pick (static_cast<int> (faults.size())))]);
        }

        /** The driver, on a thread of its own: acts, checks the window answers every two seconds, flips faults. */
        std::string drive()
        {
            const auto end = Clock::now() + length();
            auto nextCheck = Clock::now(), nextFaults = Clock::now() + 5s, nextScreen = Clock::now();
            int phase = 0;
            std::optional<Targets> on;
            int actions = 0;
            while (Clock::now() < end)
            {
                if (Clock::now() >= nextScreen)
                {
                    juce::MessageManager::callAsync ([this, phase = phase++] { steer (phase); });
                    nextScreen = Clock::now() + std::chrono::duration_cast<Clock::duration> (length()) / 12;
                    nextCheck = Clock::now(); // to see what came up, and aim at it
                }
                if (Clock::now() >= nextFaults)
                {
                    switchFaults();
                    nextFaults = Clock::now() + 5s;
                }
                // Every few actions, and at least every two seconds, it must answer.
                if (Clock::now() >= nextCheck || actions % 4 == 0)
                {
                    on = ask();
                    if (! on)
                        return "the window stopped answering after " + std::to_string (actions) + " actions";
                    screensSeen.insert (on->screen);
                    nextCheck = Clock::now() + 2s;
                }
                act (*on);
                ++actions;
            }
            world.clearFaults();
            std::cout << actions << " actions in " << length().count() << " s; longest answer " << longestAnswerMs
                      << " ms; screens:";
            for (const auto& screen : screensSeen)
                std::cout << " [" << screen << "]";
            std::cout << "\n";
            return {};
        }
    };

    TEST_F (RandomInputInWorld, ClicksKeysScrollsAndDragsNeverStopTheWindow)
    {
        const auto before = programPlacesOfTheRealHome();
        auto env = environment();
        // The world's home with its installed demo bundles: uninstalling may touch nothing else.
        env.installRoots = {std::getenv ("TINDLE_WORLD_HOME")};
        launch (std::move (env));
        ASSERT_NO_FATAL_FAILURE (signInAsDemo());

        std::string failure = "(still running)";
        std::atomic<bool> done{false};
        std::thread driver (
            [&]
            {
                failure = drive();
                done = true;
            });
        test::pumpUntil ([&] { return done.load(); }, length() + 120s);
        driver.join();
        EXPECT_EQ (failure, "");

        hub.reset();
        test::pumpPending();
        EXPECT_EQ (programPlacesOfTheRealHome(), before) << "something outside the run's home changed";
    }
} // namespace
} // namespace tsh
