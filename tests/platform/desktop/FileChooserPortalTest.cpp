// The desktop's file chooser through a stand-in XDG portal on a session bus of the test's own.
#include "platform/desktop/FileChooserPortal.h"
#include "support/EnvironmentChange.h"
#include "support/MessagePump.h"
#include "support/PrivateSessionBus.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace tsh
{
namespace
{
    using namespace test;

    /** A portal whose method (SaveFile or OpenFile) replies with its request and then this Response. */
    std::string portal (const std::string& method, const std::string& response)
    {
        // The response is pasted into a JSON string as it is, so it must be GVariant text with
        // single quotes; a double quote would end the string early. An empty response leaves out
        // the signal, and the request then stays open.
        const auto reply = response.empty()
                               ? std::string (R"("reply": "request")")
                               : R"("reply": "request", "then_signal": {"interface": "org.freedesktop.portal.Request",
                                                 "member": "Response", "arguments": ")" +
                                     response + R"("})";
        return R"({"name": "org.freedesktop.portal.Desktop", "objects": {"/org/freedesktop/portal/desktop":
                   {"org.freedesktop.portal.FileChooser": {")" +
               method + R"(": {"in": ["s", "s", "a{sv}"], "out": ["o"], )" + reply + "}}}}}";
    }

    /** Asks and waits for the one answer on the message thread. */
    PortalAnswer ask (const PortalQuestion& question)
    {
        // Declared before the chooser, so that it is still there when the chooser is destroyed and
        // the callback's reference stays valid. If no answer comes in time, the failure is
        // recorded and a default answer is returned, so the caller's own checks still run.
        std::optional<PortalAnswer> answer;
        FileChooserPortal chooser (question, [&] (PortalAnswer given) { answer = std::move (given); });
        EXPECT_TRUE (pumpUntil ([&] { return answer.has_value(); }));
        return answer.value_or (PortalAnswer{});
    }

    // The window handle is passed on as text and must appear unchanged as the call's first
    // argument. The last value is the file filter, which saving does not have.
    PortalQuestion saving (const std::filesystem::path& folder)
    {
        return {PortalQuestion::Kind::saveFile, "Save", "x11:3a0000f", folder, "Kelp Hall 2.1.pkg", std::nullopt};
    }

    // The pair is the filter's label and its pattern. In the call it becomes ('Installer
    // packages', [(uint32 0, '*.pkg')]), where 0 marks a glob pattern and not a MIME type. The
    // empty string is the proposed name, which opening does not need.
    PortalQuestion opening (const std::filesystem::path& folder)
    {
        return {PortalQuestion::Kind::openFile,
                "Install package",
                "x11:3a0000f",
                folder,
                "",
                std::pair<std::string, std::string>{"Installer packages", "*.pkg"}};
    }

    // Matches against GVariant's printed form, so the text has to carry its quotes, type marks and
    // spacing exactly.
    bool says (const std::string& call, const std::string& text)
    {
        return call.find (text) != std::string::npos;
    }

    // The answer arrives as a URI and has to be decoded into a path: in Hall%202.1.pkg the escape
    // is %20, followed by 2.1, which gives "Hall 2.1.pkg". The file need not exist, since this
    // test does not create it.
    TEST (FileChooserPortal, SavingAsksWithTheProposedNameTheFolderAndTheParentWindowAndAnswersTheChosenFile)
    {
        PrivateSessionBus bus;
        TempFolder folder;
        StandInService service (
            portal ("SaveFile", "(uint32 0, {'uris': <['file://" + folder.path().string() + "/Kelp%20Hall%202.1.pkg']>})"));

        const auto answer = ask (saving (folder.path()));
        EXPECT_EQ (answer.outcome, PortalAnswer::Outcome::chosen) << answer.failure.value_or (Failure{}).reason;
        EXPECT_EQ (answer.file, folder / "Kelp Hall 2.1.pkg");

        // The call was recorded while ask was waiting. If there was none, the empty text makes the
        // checks below fail instead of reading an empty optional.
        const auto call = service.nextCall().value_or ("");
        EXPECT_TRUE (says (call, R"("method": "SaveFile")")) << call;
        EXPECT_TRUE (says (call, "('x11:3a0000f', 'Save',")) << call;
        EXPECT_TRUE (says (call, "'current_name': <'Kelp Hall 2.1.pkg'>")) << call;
        // The folder is sent as a byte string, printed as b'...', and not as a string, because a
        // path on Linux need not be valid UTF-8.
        EXPECT_TRUE (says (call, "'current_folder': <b'" + folder.path().string() + "'>")) << call;
        EXPECT_TRUE (says (call, "'modal': <true>")) << call;
    }

    TEST (FileChooserPortal, OpeningAsksForOnePackageInTheFolderAndAnswersTheChosenFile)
    {
        PrivateSessionBus bus;
        TempFolder folder;
        const auto package = folder.write ("Lanternverb.pkg", "package");
        StandInService service (portal ("OpenFile", "(uint32 0, {'uris': <['file://" + package.string() + "']>})"));

        const auto answer = ask (opening (folder.path()));
        EXPECT_EQ (answer.outcome, PortalAnswer::Outcome::chosen) << answer.failure.value_or (Failure{}).reason;
        EXPECT_EQ (answer.file, package);

        const auto call = service.nextCall().value_or ("");
        EXPECT_TRUE (says (call, R"("method": "OpenFile")")) << call;
        EXPECT_TRUE (says (call, "('x11:3a0000f', 'Install package',")) << call;
        EXPECT_TRUE (says (call, "'current_folder': <b'" + folder.path().string() + "'>")) << call;
        EXPECT_TRUE (says (call, "'multiple': <false>")) << call;
        EXPECT_TRUE (says (call, "[('Installer packages', [(uint32 0, '*.pkg')])]")) << call;
    }

    // The portal has no method of its own for this question: it is OpenFile with directory set to
    // true. The answer's URI then names a folder, and no file name may be proposed.
    TEST (FileChooserPortal, AFolderIsAskedForThroughOpenFileWithDirectoryAndAnswered)
    {
        PrivateSessionBus bus;
        TempFolder folder;
        std::filesystem::create_directory (folder / "Updates");
        StandInService service (portal ("OpenFile", "(uint32 0, {'uris': <['file://" + folder.path().string() + "/Updates']>})"));

        const auto answer =
            ask ({PortalQuestion::Kind::chooseFolder, "Save updates in", "x11:3a0000f", folder.path(), "", std::nullopt});
        EXPECT_EQ (answer.outcome, PortalAnswer::Outcome::chosen) << answer.failure.value_or (Failure{}).reason;
        EXPECT_EQ (answer.file, folder / "Updates");

        const auto call = service.nextCall().value_or ("");
        EXPECT_TRUE (says (call, R"("method": "OpenFile")")) << call;
        EXPECT_TRUE (says (call, "('x11:3a0000f', 'Save updates in',")) << call;
        EXPECT_TRUE (says (call, "'directory': <true>")) << call;
        EXPECT_TRUE (says (call, "'multiple': <false>")) << call;
        EXPECT_FALSE (says (call, "current_name")) << call;
    }

    // The option has to be absent, not merely false. The whole call is searched, the current
    // folder's path included, so that path must not contain the word itself.
    TEST (FileChooserPortal, OnlyAFolderQuestionSaysDirectory)
    {
        PrivateSessionBus bus;
        TempFolder folder;
        const auto package = folder.write ("Lanternverb.pkg", "package");
        StandInService service (portal ("OpenFile", "(uint32 0, {'uris': <['file://" + package.string() + "']>})"));
        ask (opening (folder.path()));
        const auto call = service.nextCall().value_or ("");
        EXPECT_FALSE (says (call, "directory")) << call;
    }

    TEST (FileChooserPortal, EachResponseIsAChoiceACancelOrAFallBack)
    {
        struct Case
        {
            const char* name;
            std::string response;
            PortalAnswer::Outcome outcome;
        };
        // The first number is the portal's result: 1 is a cancel, 2 is unavailable, and 0 is a
        // choice only if a local file comes with it. An https URI or no URI at all is unavailable
        // too. Of two files the first is taken. The @a{sv} gives the empty dictionary a type,
        // which GVariant could not work out from {}.
        const std::vector<Case> cases{
            {"cancelled", "(uint32 1, @a{sv} {})", PortalAnswer::Outcome::cancelled},
            {"ended otherwise", "(uint32 2, @a{sv} {})", PortalAnswer::Outcome::unavailable},
            {"no file", "(uint32 0, @a{sv} {})", PortalAnswer::Outcome::unavailable},
            {"not a local file", "(uint32 0, {'uris': <['https://example.com/a.pkg']>})", PortalAnswer::Outcome::unavailable},
            {"chosen", "(uint32 0, {'uris': <['file:///tmp/a.pkg', 'file:///tmp/b.pkg']>})", PortalAnswer::Outcome::chosen},
        };
        PrivateSessionBus bus;
        TempFolder folder;
        for (const auto& [name, response, outcome] : cases)
        {
            // Made anew in each round and gone at its end, so the next one can own the same bus
            // name with a different response.
            StandInService service (portal ("SaveFile", response));
            const auto answer = ask (saving (folder.path()));
            EXPECT_EQ (answer.outcome, outcome) << name;
            // The file is set exactly when the outcome is chosen, so a cancel or a fallback must
            // not leave a path behind.
            EXPECT_EQ (answer.file.empty(), outcome != PortalAnswer::Outcome::chosen) << name;
            if (outcome == PortalAnswer::Outcome::chosen)
            {
                EXPECT_EQ (answer.file, "/tmp/a.pkg") << name;
            }
        }
    }

    // Three ways to have no chooser, from the outermost inwards: no bus, a bus without a portal,
    // and a portal that refuses the call. The order matters, because the second question must be
    // asked before the refusing service exists.
    TEST (FileChooserPortal, WithoutAPortalOrWhenItRefusesTheCallerFallsBack)
    {
        TempFolder folder;
        {
            // nullopt removes the variable. The block ends this change before the private bus is
            // made, so the two do not overlap.
            EnvironmentChange noBus ("DBUS_SESSION_BUS_ADDRESS", std::nullopt);
            EXPECT_EQ (ask (saving (folder.path())).outcome, PortalAnswer::Outcome::unavailable) << "no session bus";
        }
        PrivateSessionBus bus;
        EXPECT_EQ (ask (saving (folder.path())).outcome, PortalAnswer::Outcome::unavailable) << "no portal on the bus";
        StandInService refusing (R"({"name": "org.freedesktop.portal.Desktop", "objects": {"/org/freedesktop/portal/desktop":
            {"org.freedesktop.portal.FileChooser": {"SaveFile": {"in": ["s", "s", "a{sv}"], "out": ["o"],
             "reply": "error:org.freedesktop.DBus.Error.AccessDenied"}}}}})");
        const auto refused = ask (saving (folder.path()));
        EXPECT_EQ (refused.outcome, PortalAnswer::Outcome::unavailable);
        // The optional is tested first, because reading the reason of a failure that is not set
        // would be undefined.
        EXPECT_TRUE (refused.failure && ! refused.failure->reason.empty()) << "the refusal says why";
    }

    // Destroying the chooser is how a caller withdraws the question, and its callback must not run
    // after that.
    TEST (FileChooserPortal, GoingBeforeTheAnswerAnswersNothing)
    {
        PrivateSessionBus bus;
        TempFolder folder;
        // The chooser stays open: the method replies, no Response ever comes.
        StandInService service (R"({"name": "org.freedesktop.portal.Desktop", "objects": {
            "/org/freedesktop/portal/desktop": {"org.freedesktop.portal.FileChooser": {
                "SaveFile": {"in": ["s", "s", "a{sv}"], "out": ["o"], "reply": "request"}}}}})");
        bool answered = false;
        {
            FileChooserPortal chooser (saving (folder.path()), [&] (PortalAnswer) { answered = true; });
            // Waits until the portal has the call, so the chooser goes away with an open request
            // and not before it has asked anything.
            ASSERT_TRUE (service.nextCall().has_value()) << "the chooser was asked for";
        }
        // Gives a callback that is still queued the chance to run; without this the check could
        // pass simply because nothing had been delivered yet.
        pumpPending();
        EXPECT_FALSE (answered);
    }
} // namespace
} // namespace tsh
