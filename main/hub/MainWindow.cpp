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

    requireContentSize (minimumWidth, minimumHeight);

    addKeyListener (commands.getKeyMappings());
    centreWithSize (getWidth(), getHeight());
    setVisible (true);
    toFront (true);
}

void MainWindow::requireContentSize (int width, int height)
{
    // The limits apply to the whole window, which also holds the menu bar above the content.
    const auto extraWidth = getWidth() - getContentComponent()->getWidth();
    const auto extraHeight = getHeight() - getContentComponent()->getHeight();
    const auto* limits = getConstrainer();
    const auto currentWidth = limits != nullptr ? limits->getMinimumWidth() - extraWidth : 0;
    const auto currentHeight = limits != nullptr ? limits->getMinimumHeight() - extraHeight : 0;
    setResizeLimits (std::max ({ minimumWidth, currentWidth, width }) + extraWidth,
                     std::max ({ minimumHeight, currentHeight, height }) + extraHeight, 16384, 16384);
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
