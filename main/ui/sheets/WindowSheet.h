#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/controls/FocusReturn.h"

#include <memory>
#include <optional>

namespace tsh
{
/**
    A sheet over a window's content: while it is shown it dims the content and takes every click
    and key meant for it, and holds its panel at the top centre. It is modal to its window only:
    the window's menu bar stays usable. Message thread only.
*/
class WindowSheet : public juce::Component
{
public:
    /** The window is a ResizableWindow whose content the sheet covers, or any component it covers whole. */
    WindowSheet (juce::Component& panel, juce::Component& window, juce::Colour dimming);
    ~WindowSheet() override;

    /**
        Attaches the sheet to the window, makes it modal there and gives the panel the keyboard
        focus; end() gives the focus back to the control that had it.
    */
    void begin();
    /** Detaches it from the window. */
    void end();

    void paint (juce::Graphics&) override;
    void resized() override;
    void inputAttemptWhenModal() override {}
    bool canModalEventBeSentToComponent (const juce::Component*) override;
    std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override;

protected:
    /** Where the keyboard focus goes when the sheet begins; the panel's first control by default. */
    virtual void focusFirstControl();
    /** The panel's size, asked at every layout; the size it has by default. */
    virtual juce::Rectangle<int> panelSize() const { return panel.getLocalBounds(); }

private:
    static constexpr int frameWidth = 1;

    juce::Component& coveredArea() const;
    void follow();

    juce::Component& panel;
    juce::Component& window;
    juce::Colour dimming;

    struct Follower;
    std::unique_ptr<Follower> follower;
    std::optional<FocusReturn> focusReturn;
};

/** True when the target is on a menu bar of the given window: its menus stay usable under a sheet. */
bool isOnMenuBarOf (const juce::Component& window, const juce::Component* target);
} // namespace tsh
