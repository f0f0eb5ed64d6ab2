#pragma once

#include "platform/web/WebView.h"

#include <nlohmann/json.hpp>

#include <string>

namespace tsh
{
/** The account panel's modes; the empty text is the mode while a page loads. */
namespace AccountMode
{
    inline constexpr const char* empty = "";
    inline constexpr const char* login = "login";
    inline constexpr const char* registration = "register";
    inline constexpr const char* code = "code";
    inline constexpr const char* waiting = "waiting";
    inline constexpr const char* done = "done";
    inline constexpr const char* error = "error";
} // namespace AccountMode

namespace AccountMessages
{
    inline constexpr const char* incomplete = "Please complete the fields above.";
    inline constexpr const char* verifying = "Verifying\xe2\x80\xa6";
    inline constexpr const char* enterDetails = "Enter your Tindle account details.";
    inline constexpr const char* registrationLink = "We\xe2\x80\x99ll email you a password setup link.";
    inline constexpr const char* checkDetails = "Please check your account details and try again.";
    inline constexpr const char* enterCode = "Enter the verification code for your Tindle account.";
    inline constexpr const char* checkEmail = "Check your email for your password setup link.";
    inline constexpr const char* enrol = "Enable an authenticator in your Tindle account security settings, then sign in again.";
    inline constexpr const char* failed = "The Tindle account service could not complete this request. Please try again.";
} // namespace AccountMessages

/** What the panel shows in a mode: visibility, enabling and titles of its controls. */
struct AccountPanelLayout
{
    bool emailShown, passwordShown, codeShown, submitEnabled, retryShown;
    std::string submitTitle;

    bool operator== (const AccountPanelLayout&) const = default;
};

AccountPanelLayout accountPanelLayout (const std::string& mode, bool registration);

/** What submitting does with the typed fields: run the script, or ask to complete them. */
enum class SubmitCheck
{
    send,
    incomplete
};

SubmitCheck checkSubmission (const std::string& mode, bool registration, const std::string& email, const std::string& password,
                             const std::string& code);

/** The account form script's four named arguments. */
nlohmann::json accountFormArguments (bool registration, bool submitting, const std::string& mode, const std::string& email,
                                     const std::string& password, const std::string& code);

/** The panel's new mode and status after a script result; secrets are emptied when the form was sent. */
struct AccountFormOutcome
{
    std::string mode, status;
    bool emptySecrets = false;
    /** The panel keeps its mode and status ("sent": it stays waiting for the next page). */
    bool keepsPanel = false;

    bool operator== (const AccountFormOutcome&) const = default;
};

AccountFormOutcome accountFormOutcome (const ScriptResult&, const std::string& rememberedMode,
                                       const std::string& rememberedStatus);

/** The account form script, run as an asynchronous function body in an isolated world. */
const std::string& accountFormScript();
} // namespace tsh
