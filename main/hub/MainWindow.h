#pragma once

#include "platform/threads/MessageThread.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>
#include <string>

namespace tsh
{
/** Where the main window opens and who keeps where it was left. */
struct MainWindowPlacement
{
    /** The bounds kept from the last run, as storedBoundsText writes them. */
    std::optional<std::string> stored;
    /** The content's minimum, known before the window is placed (none: the window's own). */
    int contentWidth = 0, contentHeight = 0;
    /** Receives the window's bounds as storedBoundsText writes them. */
    std::function<void (const std::string&)> remember;
};

/**
    The library window: closing it quits, becoming active is reported. It opens where it was left
    when that still fits a connected screen, else centred; where it is left is handed back to be
    kept, a moment after it stops moving and when it closes.
*/
class MainWindow final : public juce::DocumentWindow, private juce::Timer
{
public:
    static constexpr const char* title = "Tindle Sounds Hub";
    static constexpr int initialWidth = 1000, initialHeight = 720;
    static constexpr int minimumWidth = 680, minimumHeight = 460;

    struct Callbacks
    {
        std::function<void()> closed;
        std::function<void()> becameActive;
    };

    using Placement = MainWindowPlacement;

    MainWindow (std::unique_ptr<juce::Component> content, juce::MenuBarModel& menus, juce::ApplicationCommandManager& commands,
                Callbacks, MainWindowPlacement = {});
    ~MainWindow() override;

    juce::MenuBarModel& menus() const { return menuModel; }

    /**
        Raises the window's minimum so that its content (below the menu bar) gets at least this
        size, also under a window manager: JUCE counts the manager's frame into the limits.
    */
    void requireContentSize (int width, int height);

    void closeButtonPressed() override;
    void activeWindowStatusChanged() override;
    void resized() override;
    void moved() override;
    void paintOverChildren (juce::Graphics&) override;
    /** Tab from the window itself (after a click on an empty spot) enters the content's controls. */
    bool keyPressed (const juce::KeyPress&) override;

private:
    /** The bounds to use for these stored ones (or the current ones) on the screens connected now. */
    juce::Rectangle<int> placedBounds (const std::optional<std::string>& stored, juce::BorderSize<int> frame) const;
    /** The window manager's frame in the window's own units, once it is known. */
    std::optional<juce::BorderSize<int>> knownFrame() const;
    /** Notes the window's bounds after a move or a size change and hands them on once it rests. */
    void noteBounds();
    void timerCallback() override;

    /** Sets the limits for the content's minimum, the menu bar and the frame as they are now. */
    void applyLimits();

    int contentMinimumWidth = minimumWidth, contentMinimumHeight = minimumHeight;
    Callbacks callbacks;
    juce::MenuBarModel& menuModel;
    juce::ApplicationCommandManager& commands;
    bool wasActive = false;
    bool paintedOnce = false;
    bool fittedToFrame = false;
    juce::Rectangle<int> intendedBounds; // where it was placed, before the window manager framed it
    std::function<void (const std::string&)> remember;
    juce::ComponentBoundsConstrainer peerLimits;       // the limits in the peer's units, for the window manager
    std::optional<juce::Rectangle<int>> restingBounds; // the last bounds not minimised nor full screen
    LifetimeGuard lifetime;
};
} // namespace tsh
