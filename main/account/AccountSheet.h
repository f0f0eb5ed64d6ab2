#pragma once

#include "AccountPanel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tsh
{
/**
    A sheet over the main window: it covers the window's content, takes every click and key while
    it is shown, and holds the account panel at the top centre. Titled "Tindle Sounds Hub", with
    no close, minimise or resize controls of its own.
*/
class AccountSheet final : public juce::Component
{
public:
    static constexpr const char* title = "Tindle Sounds Hub";

    AccountSheet (std::unique_ptr<AccountPanel>, juce::Component& window);
    ~AccountSheet() override;

    AccountPanel& panel() { return *content; }

    /** Attaches the sheet to the window and gives the first field the keyboard focus. */
    void begin();
    /** Detaches it from the window. */
    void end();

    void paint (juce::Graphics&) override;
    void resized() override;
    void inputAttemptWhenModal() override {}

private:
    void componentParentResized();

    std::unique_ptr<AccountPanel> content;
    juce::Component& window;

    struct Follower;
    std::unique_ptr<Follower> follower;
};
} // namespace tsh
