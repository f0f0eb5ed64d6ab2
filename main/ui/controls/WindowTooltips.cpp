#include "WindowTooltips.h"

namespace tsh
{
namespace
{
    /** A pointer moving this far between events is passing by, not resting. */
    constexpr int restingDistance = 12;
    /** Just after a tip went, the next one shows at once, as the pointer goes along a row of controls. */
    constexpr juce::uint32 followOnMilliseconds = 500;
} // namespace

WindowTooltips::WindowTooltips (juce::Component& shownIn, int delayMilliseconds)
    : juce::Component ("tooltip")
    , delay (delayMilliseconds)
{
    setAlwaysOnTop (true);
    setOpaque (true);
    setAccessible (false);
    setInterceptsMouseClicks (false, false);
    shownIn.addChildComponent (this);
}

WindowTooltips::~WindowTooltips()
{
    stopTimer();
    watch (nullptr);
}

void WindowTooltips::paint (juce::Graphics& g)
{
    getLookAndFeel().drawTooltip (g, shown, getWidth(), getHeight());
}

void WindowTooltips::parentHierarchyChanged()
{
    watch (getParentComponent() != nullptr ? getTopLevelComponent() : nullptr);
}

void WindowTooltips::watch (juce::Component* window)
{
    if (window == watched.getComponent())
        return;
    if (watched != nullptr)
        watched->removeMouseListener (&pointer);
    watched = window;
    if (watched != nullptr)
        watched->addMouseListener (&pointer, true);
}

juce::String WindowTooltips::tipFor (juce::Component* component)
{
    if (component == nullptr || juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown())
        return {};
    auto* client = dynamic_cast<juce::TooltipClient*> (component);
    if (client == nullptr || component->isCurrentlyBlockedByAnotherModalComponent())
        return {};
    return client->getTooltip();
}

void WindowTooltips::pointerOver (const juce::MouseEvent& event)
{
    auto* under = event.eventComponent;
    const auto at = event.getScreenPosition();
    const auto tip = tipFor (under);
    if (under == resting.getComponent() && tip == restingTip)
    {
        // Still on the same control: only a quick move starts the wait again.
        if (shown.isEmpty() && ! dismissed && tip.isNotEmpty() && at.getDistanceFrom (restingAt) > restingDistance)
            startTimer (delay);
        restingAt = at;
        return;
    }

    resting = under;
    restingTip = tip;
    restingAt = at;
    dismissed = false;
    stopTimer();
    if (tip.isEmpty())
        return hide();
    if (shown.isNotEmpty() || juce::Time::getApproximateMillisecondCounter() < hiddenAt + followOnMilliseconds)
        return show();
    startTimer (delay);
}

void WindowTooltips::pointerLeft()
{
    // An enter follows at once when the pointer went on to another part of the window.
    stopTimer();
    resting = nullptr;
    restingTip = {};
    hide();
}

void WindowTooltips::dismiss()
{
    stopTimer();
    dismissed = true;
    hide();
}

void WindowTooltips::timerCallback()
{
    stopTimer();
    if (resting != nullptr && ! dismissed && tipFor (resting.getComponent()) == restingTip && restingTip.isNotEmpty())
        show();
}

void WindowTooltips::show()
{
    auto* parent = getParentComponent();
    if (parent == nullptr)
        return;
    shown = restingTip;
    setBounds (getLookAndFeel().getTooltipBounds (shown, parent->getLocalPoint (nullptr, restingAt), parent->getLocalBounds()));
    setVisible (true);
    toFront (false);
    repaint();
}

void WindowTooltips::hide()
{
    if (shown.isEmpty())
        return;
    shown = {};
    setVisible (false);
    hiddenAt = juce::Time::getApproximateMillisecondCounter();
}
} // namespace tsh
