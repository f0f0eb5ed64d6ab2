#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tsh
{
/** A button that opens a menu; drawn with a small arrow after its title. */
class MenuButton final : public juce::TextButton
{
public:
    explicit MenuButton (const juce::String& title);

    std::function<juce::PopupMenu()> menu;

    void paintButton (juce::Graphics&, bool highlighted, bool down) override;
    void clicked() override;

    int preferredWidth() const;
};
} // namespace tsh
