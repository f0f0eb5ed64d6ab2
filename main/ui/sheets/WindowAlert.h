#pragma once

#include "WindowSheet.h"
#include "ui/controls/TextCell.h"
#include "ui/look/HubLookAndFeel.h"

#include <functional>

namespace tsh
{
/** The standard alert's panel: its title, its informative text and one default button, "OK". */
class AlertPanel final : public juce::Component
{
public:
    static constexpr int width = 380, inset = 20, spacing = 10;

    AlertPanel (const juce::String& title, const juce::String& message, const Palette&);

    TextCell title, message;
    juce::TextButton ok{"OK"};

    /** Called once, by the button, Return or Escape. */
    std::function<void()> onDismiss;

    int preferredHeight() const;
    void resized() override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;

private:
    void dismiss();

    const Palette& palette;
    bool dismissed = false;
};

/** An alert shown as a sheet on a window: modal to that window only, its menus stay usable. */
class WindowAlert final : public WindowSheet
{
public:
    WindowAlert (const juce::String& title, const juce::String& message, juce::Component& window, const Palette&);

    AlertPanel& panel() { return content; }

private:
    AlertPanel content;
};
} // namespace tsh
