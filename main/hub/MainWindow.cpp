#include "MainWindow.h"

namespace tsh
{
MainWindow::MainWindow (std::unique_ptr<juce::Component> content, juce::MenuBarModel& menus,
                        juce::ApplicationCommandManager& commandManager, Callbacks windowCallbacks)
    : juce::DocumentWindow (title, juce::Colours::white, juce::DocumentWindow::allButtons, true),
      callbacks (std::move (windowCallbacks)),
      menuModel (menus),
      commands (commandManager)
{
    setUsingNativeTitleBar (true);
    setMenuBar (&menus);
    content->setSize (initialWidth, initialHeight);
    setContentOwned (content.release(), true);
    setResizable (true, false);

    // The limits apply to the whole window, which also holds the menu bar above the content.
    const auto extraWidth = getWidth() - getContentComponent()->getWidth();
    const auto extraHeight = getHeight() - getContentComponent()->getHeight();
    setResizeLimits (minimumWidth + extraWidth, minimumHeight + extraHeight, 16384, 16384);

    addKeyListener (commands.getKeyMappings());
    centreWithSize (getWidth(), getHeight());
    setVisible (true);
    toFront (true);
}

MainWindow::~MainWindow()
{
    removeKeyListener (commands.getKeyMappings());
    setMenuBar (nullptr);
}

void MainWindow::closeButtonPressed()
{
    if (callbacks.closed)
        callbacks.closed();
}

void MainWindow::activeWindowStatusChanged()
{
    const auto active = isActiveWindow();
    if (active && ! wasActive && callbacks.becameActive)
        callbacks.becameActive();
    wasActive = active;
}
} // namespace tsh
