#include "MainWindow.h"
#include "WindowManagerHints.h"

#include "buddy/WindowActivity.h"
#include "ui/controls/SpaceKey.h"
#include "ui/look/HubTheme.h"

namespace tsh
{
MainWindow::MainWindow (std::unique_ptr<juce::Component> content, juce::MenuBarModel& menus,
                        juce::ApplicationCommandManager& commandManager, Callbacks windowCallbacks)
    // Put on the desktop only once it is set up: each of the settings below would otherwise make
    // its X window anew, and the title bar's would show it early and then replace it.
    : juce::DocumentWindow (title, currentPalette().background, juce::DocumentWindow::allButtons, false)
    , callbacks (std::move (windowCallbacks))
    , menuModel (menus)
    , commands (commandManager)
{
    setUsingNativeTitleBar (true);
    setMenuBar (&menus);
    getMenuBarComponent()->setEnabled (true);
    content->setSize (initialWidth, initialHeight);
    setContentOwned (content.release(), true);
    setResizable (true, false);

    applyLimits();

    addKeyListener (commands.getKeyMappings());
    centreWithSize (getWidth(), getHeight());
    addToDesktop();
    setVisible (true);
    toFront (true);
}

void MainWindow::requireContentSize (int width, int height)
{
    contentMinimumWidth = std::max (contentMinimumWidth, width);
    contentMinimumHeight = std::max (contentMinimumHeight, height);
    applyLimits();
}

void MainWindow::applyLimits()
{
    auto* content = getContentComponent();
    if (content == nullptr)
        return;

    // The menu bar sits above the content; a window manager's frame, once it is known, around both.
    juce::BorderSize<int> frame;
    if (auto* peer = getPeer())
        if (const auto known = peer->getFrameSizeIfPresent())
            frame = *known;
    const auto width = contentMinimumWidth + getWidth() - content->getWidth() + frame.getLeftAndRight();
    const auto height = contentMinimumHeight + getHeight() - content->getHeight() + frame.getTopAndBottom();

    const auto* limits = getConstrainer();
    if (limits == nullptr || limits->getMinimumWidth() != width || limits->getMinimumHeight() != height)
        setResizeLimits (width, height, 16384, 16384);
    // Called after every move and size change, so the manager always has the limits last.
    if (auto* peer = getPeer())
        republishSizeLimits (*peer);
}

void MainWindow::resized()
{
    juce::DocumentWindow::resized();
    applyLimits();
}

void MainWindow::moved()
{
    juce::DocumentWindow::moved();
    // The window manager's frame becomes known when it places the window.
    applyLimits();
}

void MainWindow::paintOverChildren (juce::Graphics& g)
{
    juce::DocumentWindow::paintOverChildren (g);
    if (paintedOnce)
        return;
    paintedOnce = true;
    // Before its first paint JUCE places the window once more, writing over the limits it gave the
    // window manager without telling the window it moved: give them again once that paint is over.
    lifetime.post ([this] { applyLimits(); });
}

bool MainWindow::keyPressed (const juce::KeyPress& key)
{
    const auto tab = juce::KeyPress (juce::KeyPress::tabKey);
    const auto backTab = juce::KeyPress (juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier, 0);
    // Every key the focused control and those holding it left unused arrives here.
    if (pressFocusedButtonOnSpace (key))
        return true;
    auto* content = getContentComponent();
    if ((key != tab && key != backTab) || content == nullptr || ! hasKeyboardFocus (false))
        return juce::DocumentWindow::keyPressed (key);

    auto controls = content->createKeyboardFocusTraverser()->getAllComponents (content);
    if (controls.empty())
        return false;
    (key == tab ? controls.front() : controls.back())->grabKeyboardFocus();
    return true;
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
    // JUCE disables the menu bar of a window without the focus (and one not shown yet); its menus
    // stay usable and readable here whatever has the focus, as other programs' menus do.
    juce::DocumentWindow::activeWindowStatusChanged();
    if (auto* bar = getMenuBarComponent())
        bar->setEnabled (true);

    // The mascot steps only while its window is the active one.
    tn::ui::announceWindowActivity (*this);

    const auto active = isActiveWindow();
    if (active && ! wasActive && callbacks.becameActive)
        callbacks.becameActive();
    wasActive = active;
}
} // namespace tsh
