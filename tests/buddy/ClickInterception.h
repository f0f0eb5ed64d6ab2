#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tn::ui::test
{
/** Whether the component itself takes mouse clicks (JUCE answers through two out-parameters). */
inline bool interceptsClicks (const juce::Component& component)
{
    bool self = false, children = false;
    component.getInterceptsMouseClicks (self, children);
    return self;
}
} // namespace tn::ui::test
