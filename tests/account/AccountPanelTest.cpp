/*
 * Drives the account panel through its public controls and reads the outcome back from them. The
 * constructor's flag chooses between the sign-in and registration texts and fields; afterwards
 * update() takes a mode name and a status text and sets what is visible and enabled. Layout needs
 * an order: update() settles the visible items, and only then does preferredBounds() give a size
 * that fits them. Key presses and clicks leave the panel through the onSubmit, onClose and onRetry
 * callbacks, which the tests replace with counters.
 */
#include "account/AccountPanel.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

namespace tsh
{
namespace
{
    TEST (AccountPanel, StartsConnectingWithTheFieldsOfItsKind)
    {
        AccountPanel signIn (false);
        EXPECT_EQ (signIn.heading.getText(), "Sign in to Tindle");
        EXPECT_EQ (signIn.mode(), "");
        EXPECT_EQ (signIn.status(), "Connecting to Tindle\xe2\x80\xa6");
        EXPECT_EQ (signIn.email.getTextToShowWhenEmpty(), "Email address or username");
        EXPECT_EQ (signIn.email.getTitle(), "Email address or username");
        EXPECT_EQ (signIn.password.getTitle(), "Password");
        EXPECT_EQ (signIn.code.getTitle(), "Verification code");
        EXPECT_TRUE (signIn.password.isVisible());
        // Submit is disabled in the empty starting mode; an update() to a mode that takes input
        // enables it.
        EXPECT_FALSE (signIn.submit.isEnabled());
        EXPECT_EQ (signIn.submit.getButtonText(), "Sign in");
        EXPECT_EQ (signIn.retry.getButtonText(), "Try again");
        EXPECT_EQ (signIn.close.getButtonText(), "Return to library");

        AccountPanel registration (true);
        EXPECT_EQ (registration.heading.getText(), "Create a Tindle account");
        EXPECT_EQ (registration.email.getTitle(), "Email address");
        EXPECT_FALSE (registration.password.isVisible());
        EXPECT_EQ (registration.submit.getButtonText(), "Create account");
    }

    TEST (AccountPanel, UpdateAppliesTheModeToTheControls)
    {
        AccountPanel panel (false);
        panel.update ("code", "Enter the verification code for your Tindle account.");
        EXPECT_FALSE (panel.email.isVisible());
        EXPECT_FALSE (panel.password.isVisible());
        EXPECT_TRUE (panel.code.isVisible());
        EXPECT_TRUE (panel.submit.isEnabled());
        EXPECT_EQ (panel.submit.getButtonText(), "Verify code");
        EXPECT_FALSE (panel.retry.isVisible());
        EXPECT_EQ (panel.status(), "Enter the verification code for your Tindle account.");

        // The error mode brings the sign-in fields back after the code step but leaves submit
        // disabled, so retry is the way on.
        panel.update ("error", "The account window was interrupted. Try again.");
        EXPECT_TRUE (panel.email.isVisible());
        EXPECT_TRUE (panel.password.isVisible());
        EXPECT_TRUE (panel.retry.isVisible());
        EXPECT_FALSE (panel.submit.isEnabled());
    }

    TEST (AccountPanel, StacksVisibleItemsWithTheirSpacingAndWidths)
    {
        AccountPanel panel (false);
        panel.update ("login", "Enter your Tindle account details.");
        // The preferred size depends on which items are visible, so it is asked for after
        // update(); bounds taken earlier would fit another set of rows.
        panel.setBounds (panel.preferredBounds());
        // A column of 360 between margins of 24 on both sides makes 408.
        EXPECT_EQ (panel.getWidth(), 360 + 2 * 24);
        EXPECT_EQ (panel.heading.getY(), 24);
        EXPECT_EQ (panel.email.getWidth(), 360);
        EXPECT_EQ (panel.statusLabel.getWidth(), 360);
        EXPECT_EQ (panel.email.getY(), panel.heading.getBottom() + 12);
        EXPECT_EQ (panel.password.getY(), panel.email.getBottom() + 12);
        EXPECT_EQ (panel.statusLabel.getY(), panel.password.getBottom() + 12);
        EXPECT_EQ (panel.submit.getY(), panel.statusLabel.getBottom() + 12);
        EXPECT_EQ (panel.getHeight(), panel.submit.getBottom() + 24);
        EXPECT_EQ (panel.close.getY(), panel.submit.getY());
        EXPECT_GT (panel.close.getX(), panel.submit.getRight());
        const auto loginHeight = panel.getHeight();

        // Hidden items take no room.
        panel.update ("code", "Enter the verification code for your Tindle account.");
        panel.setBounds (panel.preferredBounds());
        // One code field now stands where email and password stood, so one field and its gap of 12
        // drop out of the height.
        EXPECT_EQ (panel.statusLabel.getY(), panel.code.getBottom() + 12);
        EXPECT_EQ (panel.code.getY(), panel.heading.getBottom() + 12);
        EXPECT_LT (panel.getHeight(), loginHeight);
    }

    TEST (AccountPanel, ReturnSubmitsOnlyWhenEnabledAndEscapeAlwaysCloses)
    {
        AccountPanel panel (false);
        int submitted = 0, closed = 0, retried = 0;
        panel.onSubmit = [&] { ++submitted; };
        panel.onClose = [&] { ++closed; };
        panel.onRetry = [&] { ++retried; };

        for (auto mode : {"", "waiting", "done", "error"})
        {
            panel.update (mode, "");
            // Return is reported as handled even while submit is disabled; the submitted count
            // staying at 0 shows that the key is consumed without acting.
            EXPECT_TRUE (panel.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
            EXPECT_TRUE (panel.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
        }
        EXPECT_EQ (submitted, 0);
        // One Escape in each of the four modes.
        EXPECT_EQ (closed, 4);

        for (auto mode : {"login", "register", "code"})
        {
            panel.update (mode, "");
            panel.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        }
        EXPECT_EQ (submitted, 3);

        panel.update ("error", "");
        // triggerClick() posts the click as a message, so the callback runs only once the message
        // loop has been pumped.
        panel.retry.triggerClick();
        test::pumpFor (std::chrono::milliseconds (100));
        EXPECT_EQ (retried, 1);
    }

    TEST (AccountPanel, EmptyingSecretsKeepsTheEmail)
    {
        AccountPanel panel (false);
        panel.email.setText ("demo");
        panel.password.setText ("tindle-demo");
        panel.code.setText ("424242");
        panel.emptySecrets();
        EXPECT_EQ (panel.emailText(), "demo");
        EXPECT_EQ (panel.passwordText(), "");
        EXPECT_EQ (panel.codeText(), "");
    }
} // namespace
} // namespace tsh
