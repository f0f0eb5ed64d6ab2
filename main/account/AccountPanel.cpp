/*
 * Shows the sign-in or account-creation form, whose fields and buttons follow the mode it is
 * given. update() has accountPanelLayout choose what is shown, then sets the status text, which
 * lays the panel out again. Return, Escape and the buttons lead to send(), reload() or cancel(),
 * which only call the owner's callbacks. preferredBounds() and resized() both work from stack(),
 * so the size asked for and the placing agree.
 */
#include "AccountPanel.h"
#include "site/AccountForm.h"
#include "site/WebSessionRules.h"
#include "ui/controls/ReadingOrderFocus.h"
#include "ui/look/HubTheme.h"

namespace tsh
{
namespace
{
    constexpr int fieldHeight = 28, buttonHeight = 28;

    int headingHeight()
    {
        // Rounded up, so that a fractional font height does not clip the heading.
        return static_cast<int> (std::ceil (TextStyle::sheetHeading().getHeight()));
    }
} // namespace

AccountPanel::AccountPanel (bool registration, std::optional<Palette> colours)
    : registering (registration)
    , palette (colours.value_or (currentPalette()))
{
    heading.setText (registering ? "Create a Tindle account" : "Sign in to Tindle", juce::dontSendNotification);
    heading.setFont (TextStyle::sheetHeading());
    heading.setJustificationType (juce::Justification::centredLeft);
    heading.setBorderSize ({});
    heading.setColour (juce::Label::textColourId, palette.text);

    // The placeholder is also the field's accessibility label.
    email.setPlaceholder (registering ? "Email address" : "Email address or username", palette.secondaryText);
    password.setPlaceholder ("Password", palette.secondaryText);
    code.setPlaceholder ("Verification code", palette.secondaryText);
    password.setPasswordCharacter (static_cast<juce::juce_wchar> (0x2022));
    for (auto* field : {&email, &password, &code})
    {
        field->setFont (TextStyle::body());
        field->setIndents (8, 7);
        // A focused editor takes Return and Escape itself, so they would not reach the panel's
        // keyPressed().
        field->onReturnKey = [this] { send(); };
        field->onEscapeKey = [this] { cancel(); };
    }

    statusLabel.setMaximumLines (4);

    // "Sign in", "Create account" and "Verify code" answer Return: they look like the default button.
    submit.setColour (juce::TextButton::buttonColourId, palette.accent);
    submit.setColour (juce::TextButton::textColourOffId, palette.onAccent);
    for (auto* button : {&submit, &retry, &close})
        focusByTabOnly (*button);

    submit.onClick = [this] { send(); };
    retry.onClick = [this] { reload(); };
    close.onClick = [this] { cancel(); };

    // Children are added hidden. The heading, status and close button are shown once here, as
    // update() never changes their visibility; the rest wait for it.
    for (auto* component :
         std::initializer_list<juce::Component*>{&heading, &email, &password, &code, &statusLabel, &submit, &retry, &close})
        addChildComponent (component);
    heading.setVisible (true);
    statusLabel.setVisible (true);
    close.setVisible (true);
    setWantsKeyboardFocus (true);
    setFocusContainerType (FocusContainerType::keyboardFocusContainer);

    update (AccountMode::empty, SessionMessages::connecting);
}

AccountPanel::~AccountPanel()
{
    emptySecrets();
}

// Text already typed stays in the fields across a change of mode; only emptySecrets() clears the
// password and code.
void AccountPanel::update (const std::string& mode, const std::string& message)
{
    currentMode = mode;
    auto layout = accountPanelLayout (mode, registering);
    email.setVisible (layout.emailShown);
    password.setVisible (layout.passwordShown);
    code.setVisible (layout.codeShown);
    submit.setVisible (true);
    submit.setEnabled (layout.submitEnabled);
    submit.setButtonText (layout.submitTitle);
    retry.setVisible (layout.retryShown);
    // Comes after the visibility changes, because the layout it starts skips hidden fields and
    // buttons.
    setStatus (message);

    // JUCE expects a component to be on screen when it grabs the focus, and the constructor's own
    // call comes before that.
    if (mode == AccountMode::code && isShowing())
        code.grabKeyboardFocus();
}

void AccountPanel::setStatus (const std::string& message)
{
    statusLabel.setText (juce::String::fromUTF8 (message.c_str()), TextStyle::body(), palette.text, juce::Justification::topLeft);
    // A longer message can change the preferred height, so the parent lays out first. The panel's
    // own resized() still has to follow: JUCE does not call it when the bounds stay the same.
    if (auto* parent = getParentComponent())
        parent->resized();
    resized();
}

void AccountPanel::emptySecrets()
{
    // Setting the text also drops the editor's undo history, which would keep the old text.
    password.setText ({}, false);
    code.setText ({}, false);
}

int AccountPanel::statusHeight() const
{
    // An empty status has no height but keeps its place in stack(), so the spacing after it
    // remains.
    if (statusLabel.text().isEmpty())
        return 0;
    return statusLabel.preferredHeight (fieldWidth) + 2;
}

// The visible rows from top to bottom with their heights. The submit button stands for its whole
// row, so retry and close are not listed. The cast lets the const preferredBounds() share the list
// with resized(), which moves the components.
std::vector<std::pair<juce::Component*, int>> AccountPanel::stack() const
{
    std::vector<std::pair<juce::Component*, int>> items;
    auto* self = const_cast<AccountPanel*> (this);
    items.emplace_back (&self->heading, headingHeight());
    for (auto* field : {&self->email, &self->password, &self->code})
        if (field->isVisible())
            items.emplace_back (field, fieldHeight);
    items.emplace_back (&self->statusLabel, statusHeight());
    items.emplace_back (&self->submit, buttonHeight); // the button row
    return items;
}

juce::Rectangle<int> AccountPanel::preferredBounds() const
{
    int height = inset;
    auto items = stack();
    // Spacing goes between rows only: heading, email, password, status and buttons make five rows
    // and four gaps, with the inset above and below.
    for (size_t i = 0; i < items.size(); ++i)
        height += items[i].second + (i + 1 < items.size() ? spacing : 0);
    return {0, 0, fieldWidth + 2 * inset, height + inset};
}

void AccountPanel::resized()
{
    int y = inset;
    for (auto& [component, height] : stack())
    {
        if (component == &submit)
        {
            // The button row: submit, retry, close, left to right; hidden buttons take no room.
            int x = inset;
            for (auto* button : {&submit, &retry, &close})
            {
                if (! button->isVisible())
                    continue;
                // No button is narrower than 90. With submit at 90 and retry hidden, close starts
                // 98 to the right of submit.
                auto width = std::max (90, button->getBestWidthForHeight (buttonHeight));
                button->setBounds (x, y, width, buttonHeight);
                x += width + 8;
            }
        }
        else
        {
            // The heading uses the panel's actual width less the insets, while the fields and
            // status keep fieldWidth, the width statusHeight() measures the text with.
            component->setBounds (inset, y, component == &heading ? getWidth() - 2 * inset : fieldWidth, height);
        }
        y += height + spacing;
    }
}

void AccountPanel::paint (juce::Graphics& g)
{
    g.fillAll (palette.sheet);
}

// Gets the keys that the focused child leaves unhandled, or all keys when the panel itself has the
// focus. Return counts as handled even when send() does nothing because submit is disabled.
bool AccountPanel::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::returnKey)
    {
        send();
        return true;
    }
    if (key == juce::KeyPress::escapeKey)
    {
        cancel();
        return true;
    }
    return false;
}

void AccountPanel::send()
{
    // Return presses the submit button only where it is enabled.
    if (submit.isEnabled() && onSubmit)
        onSubmit();
}

void AccountPanel::reload()
{
    if (onRetry)
        onRetry();
}

void AccountPanel::cancel()
{
    if (onClose)
        onClose();
}
} // namespace tsh
