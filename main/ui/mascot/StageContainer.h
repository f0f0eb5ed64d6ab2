#pragma once

#include "platform/threads/MessageThread.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace tsh
{
/**
    Holds the mascot's host view and lets a click through unless it lands on the visible mascot,
    so every control under the mascot layer keeps working.
*/
class StageContainer final : public juce::Component
{
public:
    StageContainer();

    /** The host view made by the mascot component; passed to its bridge functions. */
    void* buddy() const { return host.get(); }

    /** Re-applies the settings and obstacles; set by the mascot stage, run after every layout. */
    std::function<void()> update;

    bool hitTest (int x, int y) override;
    void resized() override;
    void parentHierarchyChanged() override;

private:
    std::unique_ptr<juce::Component> host;
    bool updatePosted = false; // several changes in one turn make one update
    LifetimeGuard lifetime;
};
} // namespace tsh
