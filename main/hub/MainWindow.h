#pragma once

#include "platform/threads/MessageThread.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tsh
{
/** The library window: closing it quits, becoming active is reported. */
class MainWindow final : public juce::DocumentWindow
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

    MainWindow (std::unique_ptr<juce::Component> content, juce::MenuBarModel& menus, juce::ApplicationCommandManager& commands,
                Callbacks);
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
    /** Sets the limits for the content's minimum, the menu bar and the frame as they are now. */
    void applyLimits();

    int contentMinimumWidth = minimumWidth, contentMinimumHeight = minimumHeight;
    Callbacks callbacks;
    juce::MenuBarModel& menuModel;
    juce::ApplicationCommandManager& commands;
    bool wasActive = false;
    bool paintedOnce = false;
    LifetimeGuard lifetime;
};
} // namespace tsh
