#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tsh
{
/**
    Keeps a key listener on the window a component is in, so keys typed anywhere in that window
    reach it; follows the component into another window and lets go when it leaves or dies.
*/
class WindowKeys
{
public:
    explicit WindowKeys (juce::KeyListener& keyListener)
        : listener (keyListener)
    {
    }
    ~WindowKeys() { follow (nullptr); }

    WindowKeys (const WindowKeys&) = delete;
    WindowKeys& operator= (const WindowKeys&) = delete;

    /** Call from the component's parentHierarchyChanged. */
    void follow (juce::Component& component)
    {
        auto* top = component.getTopLevelComponent();
        follow (top != &component ? top : nullptr);
    }

private:
    void follow (juce::Component* top)
    {
        if (top == window)
            return;
        if (window != nullptr)
            window->removeKeyListener (&listener);
        window = top;
        if (window != nullptr)
            window->addKeyListener (&listener);
    }

    juce::KeyListener& listener;
    juce::Component::SafePointer<juce::Component> window; // the window may die first; nothing is posted through it
};
} // namespace tsh
