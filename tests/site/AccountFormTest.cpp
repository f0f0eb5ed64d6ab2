/*
 * Checks the rules behind the account form as plain function calls on strings and flags. A mode
 * string links the rules: it selects the controls and button label, decides which typed fields
 * must be filled, and picks what goes into the script's arguments. The script's answer then gives
 * the next mode and status text. Because the same mode names run through all these steps, changing
 * one in a single rule breaks the agreement that these tables record.
 */
#include "site/AccountForm.h"

#include "BuildSettings.h"

#include <gtest/gtest.h>

namespace tsh
{
namespace
{
    // Stands for a script that ran and returned a text: the first flag is set, the second clear,
    // and the error text stays empty. The failing shapes are written out in full in the outcome
    // table.
    ScriptResult textResult (const std::string& text)
    {
        return {true, false, text, {}};
    }

    TEST (AccountPanelModes, EveryModeShowsExactlyItsControls)
    {
        struct Case
        {
            std::string mode;
            bool registration;
            AccountPanelLayout expected;
        };
        // The layouts are positional, so reordering the members of AccountPanelLayout would
        // silently change what each row means. The third flag is set only for code, the fourth for
        // login, register and code, and the fifth only for error. The waiting mode expects the
        // same layout as the empty mode, and done hides every control but keeps the registration
        // label.
        const Case cases[] = {
            {"", false, {true, true, false, false, false, "Sign in"}},
            {"", true, {true, false, false, false, false, "Create account"}},
            {"login", false, {true, true, false, true, false, "Sign in"}},
            {"register", true, {true, false, false, true, false, "Create account"}},
            {"code", false, {false, false, true, true, false, "Verify code"}},
            {"waiting", false, {true, true, false, false, false, "Sign in"}},
            {"waiting", true, {true, false, false, false, false, "Create account"}},
            {"done", true, {false, false, false, false, false, "Create account"}},
            {"error", false, {true, true, false, false, true, "Sign in"}},
            {"error", true, {true, false, false, false, true, "Create account"}},
        };
        // The table has no registration rows for login and code, so the second loop below runs
        // registration through every mode name, covering those two as well.
        for (const auto& c : cases)
            EXPECT_EQ (accountPanelLayout (c.mode, c.registration), c.expected)
                << "mode '" << c.mode << "' registration " << c.registration;

        // Registration never asks for a password.
        for (auto mode : {"", "login", "register", "code", "waiting", "done", "error"})
            EXPECT_FALSE (accountPanelLayout (mode, true).passwordShown) << mode;
    }

    // What counts as incomplete depends on the mode: login needs name and password, register needs
    // only the address, and code needs only the code. Empty fields that the mode does not use
    // never block sending.
    TEST (AccountSubmission, EmptyRequiredFieldsAreRefused)
    {
        EXPECT_EQ (checkSubmission ("login", false, "", "pw", ""), SubmitCheck::incomplete);
        EXPECT_EQ (checkSubmission ("login", false, "demo", "", ""), SubmitCheck::incomplete);
        EXPECT_EQ (checkSubmission ("login", false, "demo", "pw", ""), SubmitCheck::send);
        EXPECT_EQ (checkSubmission ("register", true, "", "", ""), SubmitCheck::incomplete);
        EXPECT_EQ (checkSubmission ("register", true, "a@b.example", "", ""), SubmitCheck::send);
        EXPECT_EQ (checkSubmission ("code", false, "", "", ""), SubmitCheck::incomplete);
        EXPECT_EQ (checkSubmission ("code", false, "", "", "424242"), SubmitCheck::send);
    }

    // The second argument says whether the user is submitting. Without it the expected mode,
    // username and secret go out empty, even though the form already holds "demo" and "pw".
    TEST (AccountSubmission, ArgumentsCarryTheTypedTextOnlyWhenSubmitting)
    {
        EXPECT_EQ (accountFormArguments (false, false, "login", "demo", "pw", "1"),
                   (nlohmann::json{{"registration", false}, {"expected", ""}, {"username", ""}, {"secret", ""}}));
        EXPECT_EQ (accountFormArguments (false, true, "login", "demo", "pw", "1"),
                   (nlohmann::json{{"registration", false}, {"expected", "login"}, {"username", "demo"}, {"secret", "pw"}}));
        // The secret has two sources. In code mode it is the verification code, so "424242" is
        // sent and the password "pw" passed beside it is not.
        EXPECT_EQ (accountFormArguments (false, true, "code", "demo", "pw", "424242")["secret"], "424242");
        EXPECT_EQ (accountFormArguments (true, true, "register", "a@b.example", "", "")["registration"], true);
    }

    // The remembered mode separates a first prompt from a retry: "login" after an empty mode asks
    // for the details, while "login" after "waiting" tells the user to check them.
    TEST (AccountFormResults, SetTheModeAndStatusOfTheTable)
    {
        // The status shown before the answer arrived. The answers "sent" and "invalid" hand it
        // back unchanged.
        const std::string before = "Enter your Tindle account details.";
        struct Case
        {
            ScriptResult result;
            std::string remembered;
            AccountFormOutcome expected;
        };
        // Answers are matched by exact case, so "LOGIN" ends in the general error, as do a number,
        // a missing value and a failed script. Rows that leave out the last two members expect
        // their defaults.
        const Case cases[] = {
            {textResult ("sent"), "login", {"login", before, true, true}},
            {textResult ("login"), "", {"login", "Enter your Tindle account details."}},
            {textResult ("login"), "waiting", {"login", "Please check your account details and try again."}},
            {textResult ("register"), "", {"register", "We\xe2\x80\x99ll email you a password setup link."}},
            {textResult ("register"), "waiting", {"register", "Please check your account details and try again."}},
            {textResult ("code"), "waiting", {"code", "Enter the verification code for your Tindle account."}},
            {textResult ("invalid"), "login", {"login", before}},
            {textResult ("done"), "waiting", {"done", "Check your email for your password setup link."}},
            {textResult ("enrol"),
             "waiting",
             {"error", "Enable an authenticator in your Tindle account security settings, then sign in again."}},
            {textResult ("error"),
             "",
             {"error", "The Tindle account service could not complete this request. Please try again."}},
            {textResult ("LOGIN"),
             "",
             {"error", "The Tindle account service could not complete this request. Please try again."}},
            {ScriptResult{true, false, 42, {}},
             "",
             {"error", "The Tindle account service could not complete this request. Please try again."}},
            {ScriptResult{true, true, {}, {}},
             "",
             {"error", "The Tindle account service could not complete this request. Please try again."}},
            {ScriptResult{false, false, {}, "TypeError"},
             "",
             {"error", "The Tindle account service could not complete this request. Please try again."}},
        };
        for (const auto& c : cases)
            EXPECT_EQ (accountFormOutcome (c.result, c.remembered, before), c.expected)
                << c.result.value.dump() << " after '" << c.remembered << "'";
    }

    TEST (AccountFormScript, TakesItsInputOnlyAsNamedArguments)
    {
        const auto& script = accountFormScript();
        // The site host is written in as a string literal; the typed values are the arguments.
        EXPECT_NE (script.find ("const siteHost = \"" + std::string (build::siteHost) + "\";"), std::string::npos);
        // An @ anywhere in the script fails this check, even one inside a comment or an address.
        EXPECT_EQ (script.find ("@"), std::string::npos);
        for (auto argument : {"registration", "expected", "username", "secret"})
            EXPECT_NE (script.find (argument), std::string::npos) << argument;
    }
} // namespace
} // namespace tsh
