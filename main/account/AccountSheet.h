#pragma once

#include "AccountPanel.h"
#include "ui/sheets/WindowSheet.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tsh
{
/**
    The sign-in sheet over the main window's content: it takes every click and key meant for the
    content while it is shown and holds the account panel at the top centre; the menu bar stays
    usable. Titled "Tindle Sounds Hub", with no close, minimise or resize controls of its own.
*/
class AccountSheet final : public WindowSheet
{
public:
    static constexpr const char* title = "Tindle Sounds Hub";

    AccountSheet (std::unique_ptr<AccountPanel>, juce::Component& window);
    ~AccountSheet() override;

    AccountPanel& panel() { return *content; }

private:
    void focusFirstControl() override;
    juce::Rectangle<int> panelSize() const override { return content->preferredBounds(); }

    std::unique_ptr<AccountPanel> content;
};
} // namespace tsh
