#include "AccountPanel.h"
#include "site/AccountForm.h"
#include "site/WebSessionRules.h"

namespace tsh
{
namespace
{
    constexpr int fieldHeight = 28, headingHeight = 30, buttonHeight = 28;

    void placeholder (juce::TextEditor& field, const char* text)
    {
        field.setTextToShowWhenEmpty (text, juce::Colours::grey);
        // The placeholder is also the field's accessibility label.
        field.setTitle (text);
        field.setDescription (text);
    }
} // namespace

AccountPanel::AccountPanel (bool registration)
    : registering (registration)
{
    heading.setText (registering ? "Create a Tindle account" : "Sign in to Tindle", juce::dontSendNotification);
    heading.setFont (juce::Font (22.0f).boldened());
    heading.setJustificationType (juce::Justification::centredLeft);

    placeholder (email, registering ? "Email address" : "Email address or username");
    placeholder (password, "Password");
    placeholder (code, "Verification code");
    password.setPasswordCharacter (static_cast<juce::juce_wchar> (0x2022));
    for (auto* field : {&email, &password, &code})
    {
        field->setMultiLine (false);
        field->setSelectAllWhenFocused (false);
        field->onReturnKey = [this] { send(); };
        field->onEscapeKey = [this] { cancel(); };
    }

    statusLabel.setJustificationType (juce::Justification::topLeft);
    statusLabel.setMinimumHorizontalScale (1.0f);

    submit.onClick = [this] { send(); };
    retry.onClick = [this] { reload(); };
    close.onClick = [this] { cancel(); };

    for (auto* component :
         std::initializer_list<juce::Component*>{&heading, &email, &password, &code, &statusLabel, &submit, &retry, &close})
        addChildComponent (component);
    heading.setVisible (true);
    statusLabel.setVisible (true);
    close.setVisible (true);
    setWantsKeyboardFocus (true);

    update (AccountMode::empty, SessionMessages::connecting);
}

AccountPanel::~AccountPanel()
{
    emptySecrets();
}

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
    setStatus (message);

    if (mode == AccountMode::code && isShowing())
        code.grabKeyboardFocus();
}

void AccountPanel::setStatus (const std::string& message)
{
    statusLabel.setText (juce::String::fromUTF8 (message.c_str()), juce::dontSendNotification);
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
    auto text = statusLabel.getText();
    if (text.isEmpty())
        return 0;
    juce::AttributedString attributed (text);
    attributed.setFont (statusLabel.getFont());
    juce::TextLayout layout;
    layout.createLayout (attributed, static_cast<float> (fieldWidth - 10));
    return static_cast<int> (std::ceil (layout.getHeight())) + 6;
}

std::vector<std::pair<juce::Component*, int>> AccountPanel::stack() const
{
    std::vector<std::pair<juce::Component*, int>> items;
    auto* self = const_cast<AccountPanel*> (this);
    items.emplace_back (&self->heading, headingHeight);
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
                auto width = std::max (90, button->getBestWidthForHeight (buttonHeight));
                button->setBounds (x, y, width, buttonHeight);
                x += width + 8;
            }
        }
        else
        {
            component->setBounds (inset, y, component == &heading ? getWidth() - 2 * inset : fieldWidth, height);
        }
        y += height + spacing;
    }
}

void AccountPanel::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xfffbfaf7));
}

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
