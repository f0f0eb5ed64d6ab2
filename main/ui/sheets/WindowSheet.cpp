#include "WindowSheet.h"
#include "ui/controls/ReadingOrderFocus.h"

namespace tsh
{
/** Keeps the sheet over the content when the window or its content moves or is resized. */
struct WindowSheet::Follower final : juce::ComponentListener
{
    explicit Follower (WindowSheet& s)
        : sheet (s)
        , covered (&s.coveredArea())
    {
        sheet.window.addComponentListener (this);
        if (covered != &sheet.window)
            covered->addComponentListener (this);
    }
    ~Follower() override
    {
        sheet.window.removeComponentListener (this);
        if (covered != nullptr && covered != &sheet.window)
            covered->removeComponentListener (this);
    }
    void componentMovedOrResized (juce::Component&, bool, bool) override { sheet.follow(); }

    WindowSheet& sheet;
    juce::Component::SafePointer<juce::Component> covered; // the content may be replaced first; nothing is posted through it
};

bool isOnMenuBarOf (const juce::Component& window, const juce::Component* target)
{
    for (auto* c = target; c != nullptr; c = c->getParentComponent())
        if (dynamic_cast<const juce::MenuBarComponent*> (c) != nullptr)
            return c->getTopLevelComponent() == window.getTopLevelComponent();
    return false;
}

WindowSheet::WindowSheet (juce::Component& content, juce::Component& parentWindow, juce::Colour dim)
    : panel (content)
    , window (parentWindow)
    , dimming (dim)
{
    // The panel may be a member of a subclass, not built yet: it is added when the sheet begins.
    setFocusContainerType (FocusContainerType::keyboardFocusContainer);
}

WindowSheet::~WindowSheet()
{
    end();
}

juce::Component& WindowSheet::coveredArea() const
{
    if (auto* resizable = dynamic_cast<juce::ResizableWindow*> (&window))
        if (auto* content = resizable->getContentComponent())
            return *content;
    return window;
}

void WindowSheet::begin()
{
    if (! focusReturn)
        focusReturn.emplace();
    if (panel.getParentComponent() != this)
        addAndMakeVisible (panel);
    window.addAndMakeVisible (this);
    follower = std::make_unique<Follower> (*this);
    follow();
    toFront (false);
    enterModalState (false);
    focusFirstControl();
}

void WindowSheet::end()
{
    follower.reset();
    if (isCurrentlyModal (false))
        exitModalState (0);
    if (auto* parent = getParentComponent())
        parent->removeChildComponent (this);
    focusReturn.reset();
}

void WindowSheet::focusFirstControl()
{
    focusFirstControlIn (panel);
}

void WindowSheet::follow()
{
    auto& covered = coveredArea();
    setBounds (&covered == &window ? window.getLocalBounds() : covered.getBounds());
}

bool WindowSheet::canModalEventBeSentToComponent (const juce::Component* target)
{
    return isOnMenuBarOf (window, target);
}

std::unique_ptr<juce::ComponentTraverser> WindowSheet::createKeyboardFocusTraverser()
{
    return std::make_unique<ReadingOrderFocus>();
}

void WindowSheet::resized()
{
    const auto before = panel.getBounds();
    auto size = panelSize();
    panel.setBounds (size.withCentre ({getWidth() / 2, 0}).withY (std::max (0, getHeight() / 8)));
    // The panel repaints only its own areas; the dimming and the frame around it are the sheet's,
    // and a panel that grew with a longer message would otherwise show its outline only along its
    // old edges.
    if (const auto after = panel.getBounds(); after != before)
        repaint (before.getUnion (after).expanded (frameWidth));
}

void WindowSheet::paint (juce::Graphics& g)
{
    g.fillAll (dimming);
    g.setColour (juce::Colours::black.withAlpha (0.2f));
    g.drawRect (panel.getBounds().expanded (frameWidth), frameWidth);
}
} // namespace tsh
