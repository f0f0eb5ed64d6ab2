#include "MainWindow.h"
#include "WindowManagerHints.h"

#include "buddy/WindowActivity.h"
#include "platform/desktop/WindowPlacement.h"
#include "ui/controls/SpaceKey.h"
#include "ui/look/HubTheme.h"

namespace tsh
{
namespace
{
    /** How long the window rests after a move or a size change before its bounds are kept. */
    constexpr int restMilliseconds = 500;

    Box boxOf (juce::Rectangle<int> r)
    {
        return {r.getX(), r.getY(), r.getWidth(), r.getHeight()};
    }
} // namespace

MainWindow::MainWindow (std::unique_ptr<juce::Component> content, juce::MenuBarModel& menus,
                        juce::ApplicationCommandManager& commandManager, Callbacks windowCallbacks, Placement placement)
    // Put on the desktop only once it is set up: each of the settings below would otherwise make
    // its X window anew, and the title bar's would show it early and then replace it.
    : juce::DocumentWindow (title, currentPalette().background, juce::DocumentWindow::allButtons, false)
    , callbacks (std::move (windowCallbacks))
    , menuModel (menus)
    , commands (commandManager)
    , remember (std::move (placement.remember))
{
    setUsingNativeTitleBar (true);
    setMenuBar (&menus);
    getMenuBarComponent()->setEnabled (true);
    content->setSize (initialWidth, initialHeight);
    setContentOwned (content.release(), true);
    setResizable (true, false);

    contentMinimumWidth = std::max (contentMinimumWidth, placement.contentWidth);
    contentMinimumHeight = std::max (contentMinimumHeight, placement.contentHeight);
    applyLimits();

    addKeyListener (commands.getKeyMappings());
    // The frame is not known yet: the window is fitted again once the window manager has framed it.
    intendedBounds = placedBounds (placement.stored, {});
    setBounds (intendedBounds);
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

std::optional<juce::BorderSize<int>> MainWindow::knownFrame() const
{
    auto* peer = getPeer();
    const auto known = peer != nullptr ? peer->getFrameSizeIfPresent() : juce::ComponentPeer::OptionalBorderSize{};
    if (! known)
        return std::nullopt;
    // The peer measures it in the desktop's units, which the global scale makes larger than the window's.
    const auto scale = getDesktopScaleFactor();
    auto inWindowUnits = [scale] (int size) { return juce::roundToInt (size / scale); };
    return juce::BorderSize<int> (inWindowUnits ((*known).getTop()), inWindowUnits ((*known).getLeft()),
                                  inWindowUnits ((*known).getBottom()), inWindowUnits ((*known).getRight()));
}

juce::Rectangle<int> MainWindow::placedBounds (const std::optional<std::string>& stored, juce::BorderSize<int> frame) const
{
    PlacementInput input;
    input.stored = stored;
    // The screens less the window manager's panels: JUCE's own work areas are the whole screens.
    for (const auto& area : screenWorkAreas())
        input.workAreas.push_back (boxOf (area));

    // The menu bar sits above the content, inside the window.
    const auto* content = getContentComponent();
    const auto chromeWidth = content != nullptr ? getWidth() - content->getWidth() : 0;
    const auto chromeHeight = content != nullptr ? getHeight() - content->getHeight() : 0;
    input.minimumWidth = contentMinimumWidth + chromeWidth;
    input.minimumHeight = contentMinimumHeight + chromeHeight;
    input.defaultWidth = initialWidth + chromeWidth;
    input.defaultHeight = initialHeight + chromeHeight;
    input.frame = {frame.getLeft(), frame.getTop(), frame.getRight(), frame.getBottom()};

    const auto box = placeWindow (input);
    return {box.x, box.y, box.width, box.height};
}

void MainWindow::noteBounds()
{
    if (! isOnDesktop() || isMinimised() || isFullScreen())
        return;

    // Once framed, the window is placed once more, now with its title bar, on the screen. Before
    // the frame was known the window manager may have put the frame's corner where the window's
    // was asked for, or placed the window by its own rule: it is moved even when its bounds read right.
    if (! fittedToFrame)
        if (const auto frame = knownFrame(); frame && frame->getTopAndBottom() > 0)
        {
            fittedToFrame = true;
            const auto fitted = placedBounds (storedBoundsText (boxOf (intendedBounds)), *frame);
            if (auto* peer = getPeer())
            {
                peer->setBounds ((fitted.toFloat() * getDesktopScaleFactor()).toNearestInt(), false);
                return; // noted by the move this makes
            }
        }

    restingBounds = getBounds();
    if (remember)
        startTimer (restMilliseconds);
}

void MainWindow::timerCallback()
{
    stopTimer();
    if (remember && restingBounds)
        remember (storedBoundsText (boxOf (*restingBounds)));
}

void MainWindow::applyLimits()
{
    auto* content = getContentComponent();
    if (content == nullptr)
        return;

    // The menu bar sits above the content; a window manager's frame, once it is known, around both.
    const auto frame = knownFrame().value_or (juce::BorderSize<int>());
    const auto width = contentMinimumWidth + getWidth() - content->getWidth() + frame.getLeftAndRight();
    const auto height = contentMinimumHeight + getHeight() - content->getHeight() + frame.getTopAndBottom();

    const auto* limits = getConstrainer();
    if (limits == nullptr || limits->getMinimumWidth() != width || limits->getMinimumHeight() != height)
        setResizeLimits (width, height, 16384, 16384);
    // Called after every move and size change, so the manager always has the limits last; JUCE
    // gave the peer the window's own limits again on the way.
    if (auto* peer = getPeer())
        publishSizeLimits (*peer, peerLimits, width - frame.getLeftAndRight(), height - frame.getTopAndBottom());
}

void MainWindow::resized()
{
    juce::DocumentWindow::resized();
    applyLimits();
    noteBounds();
}

void MainWindow::moved()
{
    juce::DocumentWindow::moved();
    // The window manager's frame becomes known when it places the window.
    applyLimits();
    noteBounds();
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
    // Where the window is left at quitting is kept, whether it rested there yet or not.
    stopTimer();
    if (remember && restingBounds)
        remember (storedBoundsText (boxOf (*restingBounds)));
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
