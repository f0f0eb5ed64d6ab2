#pragma once

#include "ui/controls/TextCell.h"
#include "ui/controls/TextField.h"
#include "ui/look/HubLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <string>

namespace tsh
{
/**
    The sign-in and registration panel: what the user types goes to the site's own form through
    the account form script; the site's pages are never shown. Its mode follows the script's answers.
*/
class AccountPanel final : public juce::Component
{
public:
    static constexpr int inset = 24, spacing = 12, fieldWidth = 360;

    /** Drawn in the palette given, else in that of the theme in use. */
    explicit AccountPanel (bool registration, std::optional<Palette> = std::nullopt);
    ~AccountPanel() override;

    bool registration() const { return registering; }
    const std::string& mode() const { return currentMode; }
    std::string status() const { return statusLabel.text().toStdString(); }

    /** Sets the mode (visibility, enabling and titles of the controls) and the status message. */
    void update (const std::string& mode, const std::string& message);
    void setStatus (const std::string& message);

    std::string emailText() const { return email.getText().toStdString(); }
    std::string passwordText() const { return password.getText().toStdString(); }
    std::string codeText() const { return code.getText().toStdString(); }

    /** Empties the password and code fields (and their undo history). */
    void emptySecrets();

    /** The size the layout needs, from the visible items. */
    juce::Rectangle<int> preferredBounds() const;

    // The button actions.
    void send();
    void reload();
    void cancel();

    std::function<void()> onSubmit, onRetry, onClose;

    // The controls, for the sheet and for tests.
    juce::Label heading;
    TextCell statusLabel;
    TextField email, password, code;
    juce::TextButton submit, retry{"Try again"}, close{"Return to library"};

    void resized() override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;

private:
    int statusHeight() const;
    /** The visible items of the vertical stack, top to bottom, with their heights. */
    std::vector<std::pair<juce::Component*, int>> stack() const;

    const bool registering;
    const Palette palette;
    std::string currentMode;
};
} // namespace tsh
