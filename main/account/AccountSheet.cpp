/*
 * Wraps an account panel in a window sheet and picks its first focus: the email field while it is
 * visible, otherwise the panel itself.
 */
#include "AccountSheet.h"
#include "ui/look/HubTheme.h"

namespace tsh
{
// The base takes `*panel` before `content` takes ownership, because bases are initialised before
// members.
AccountSheet::AccountSheet (std::unique_ptr<AccountPanel> panel, juce::Component& parentWindow)
    : WindowSheet (*panel, parentWindow, currentPalette().dimming)
    , content (std::move (panel))
{
    setName (title);
    setTitle (title);
}

AccountSheet::~AccountSheet()
{
    // Called here because `content` is destroyed before the base destructor runs.
    end();
}

void AccountSheet::focusFirstControl()
{
    if (content->email.isVisible())
        content->email.grabKeyboardFocus();
    else
        content->grabKeyboardFocus();
}
} // namespace tsh
