#include "AccountSheet.h"

namespace tsh
{
/** Keeps the sheet over the window's whole area when the window is resized. */
struct AccountSheet::Follower final : juce::ComponentListener
{
    explicit Follower (AccountSheet& s)
        : sheet (s)
    {
        sheet.window.addComponentListener (this);
    }
    ~Follower() override { sheet.window.removeComponentListener (this); }
    void componentMovedOrResized (juce::Component&, bool, bool) override { sheet.componentParentResized(); }
    AccountSheet& sheet;
};

AccountSheet::AccountSheet (std::unique_ptr<AccountPanel> panel, juce::Component& parentWindow)
    : content (std::move (panel))
    , window (parentWindow)
{
    setName (title);
    setTitle (title);
    addAndMakeVisible (*content);
}

AccountSheet::~AccountSheet()
{
    end();
}

void AccountSheet::begin()
{
    window.addAndMakeVisible (this);
    follower = std::make_unique<Follower> (*this);
    componentParentResized();
    toFront (true);
    enterModalState (false);
    if (content->email.isVisible())
        content->email.grabKeyboardFocus();
}

void AccountSheet::end()
{
    follower.reset();
    if (isCurrentlyModal (false))
        exitModalState (0);
    if (auto* parent = getParentComponent())
        parent->removeChildComponent (this);
}

void AccountSheet::componentParentResized()
{
    setBounds (window.getLocalBounds());
}

void AccountSheet::resized()
{
    auto size = content->preferredBounds();
    content->setBounds (size.withCentre ({getWidth() / 2, 0}).withY (std::max (0, getHeight() / 8)));
}

void AccountSheet::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black.withAlpha (0.25f));
    g.setColour (juce::Colours::black.withAlpha (0.2f));
    g.drawRect (content->getBounds().expanded (1));
}
} // namespace tsh
