#pragma once

#include "ui/controls/TextCell.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tsh
{
/** "Update Hub " and the version: no button chrome, lit (yellow on black) or plain (black on yellow). */
class HubUpdateButton final : public juce::Button
{
public:
    HubUpdateButton();

    void setLit (bool);
    bool lit() const { return isLit; }

    int preferredWidth() const;
    static int preferredHeight();

    void paintButton (juce::Graphics&, bool highlighted, bool down) override;
    std::vector<DrawnText> drawnTexts() const;

    static juce::Font font();

private:
    bool isLit = false;
};
} // namespace tsh
