// Hand-offs to the desktop: a stand-in XDG portal on a session bus of the test's own, and, with no
// portal, a stand-in opener that runs on long after the hand-off returned.
#include "platform/desktop/Workspace.h"
#include "support/PrivateSessionBus.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <functional>
#include <thread>
#include <unistd.h>

namespace tsh
{
namespace
{
    using namespace test;
    namespace fs = std::filesystem;
    using namespace std::chrono_literals;

    using HandOff = std::function<bool (const fs::path&, const WorkspaceTools&)>;
    const HandOff opening = [] (const fs::path& file, const WorkspaceTools& tools)
    { return openWithDefaultApplication (file, tools); };
    const HandOff revealing = [] (const fs::path& file, const WorkspaceTools& tools)
    { return revealInFileManager (file, tools); };

    /** A portal with only these OpenURI methods, each taking the request at once. */
    std::string portal (const std::vector<std::string>& methods)
    {
        std::string listed;
        for (const auto& method : methods)
        {
            const auto* target = method == "OpenURI" ? R"("s")" : R"("h")";
            listed +=
                (listed.empty() ? "" : ", ") + ("\"" + method + "\"") + R"(: {"in": ["s", )" + target +
                R"json(, "a{sv}"], "out": ["o"], "reply": "(objectpath '/org/freedesktop/portal/desktop/request/1_1/t',)"})json";
        }
        return R"({"name": "org.freedesktop.portal.Desktop", "objects": {"/org/freedesktop/portal/desktop":
                   {"org.freedesktop.portal.OpenURI": {)" +
               listed + "}}}}";
    }

    bool says (const std::string& call, const std::string& text)
    {
        return call.find (text) != std::string::npos;
    }

    std::string contents (const fs::path& file)
    {
        std::ifstream in (file, std::ios::binary);
        return {std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>()};
    }

    /** Whether the file comes before the limit (a bound for a broken run, not a measure). */
    bool appears (const fs::path& file, std::chrono::seconds limit = 30s)
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (! fs::exists (file))
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for (10ms);
        }
        return true;
    }

    TEST (Workspace, APortalIsHandedTheFileItself)
    {
        struct Case
        {
            const char* what;
            HandOff handOff;
            std::vector<std::string> methods;
            std::string method;
        };
        const Case cases[] = {
            {"opening", opening, {"OpenFile", "OpenURI", "OpenDirectory"}, "OpenFile"},
            {"opening with a portal older than OpenFile", opening, {"OpenURI"}, "OpenURI"},
            {"revealing with no file manager", revealing, {"OpenFile", "OpenURI", "OpenDirectory"}, "OpenDirectory"},
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.what);
            PrivateSessionBus bus;
            StandInService service (portal (c.methods));
            TempFolder folder;
            const auto file = folder.write ("Kelp Hall.pkg", "package");
            // An opener that is not there: the hand-off is the portal's or none.
            const WorkspaceTools tools{(folder / "no-opener").string()};

            EXPECT_TRUE (c.handOff (file, tools));
            auto call = service.nextCall().value_or ("");
            if (c.method == "OpenURI" && says (call, R"("method": "OpenFile")"))
                call = service.nextCall().value_or (""); // refused by this portal, which has none
            EXPECT_TRUE (says (call, R"("method": ")" + c.method + "\"")) << call;
            if (c.method == "OpenURI")
                EXPECT_TRUE (says (call, "('', 'file://" + folder.path().string() + "/Kelp%20Hall.pkg'")) << call;
            else
                EXPECT_TRUE (says (call, R"("files": [")" + file.string() + "\"]")) << call;
            EXPECT_FALSE (service.nextCall (200ms).has_value()) << "one request";
        }
    }

    /**
        A stand-in opener: it notes what it was given and how it was started, then waits until the
        test lets it go, notes that it ended and fails (status 1), as a handler that runs until the
        user closes it and then reports an error.
    */
    constexpr auto standInOpener = R"(#!/usr/bin/python3
import json, os, sys, time
here = os.path.dirname(os.path.realpath(__file__))
files = {}
for fd in os.listdir("/proc/self/fd"):
    try:
        files[fd] = os.readlink("/proc/self/fd/" + fd)
    except OSError:
        pass
with open(os.path.join(here, "started.part"), "w") as f:
    json.dump({"arguments": sys.argv[1:], "session": os.getsid(0), "parent": os.getppid(), "files": files}, f)
os.rename(os.path.join(here, "started.part"), os.path.join(here, "started"))
deadline = time.monotonic() + 120
while not os.path.exists(os.path.join(here, "release")) and time.monotonic() < deadline:
    time.sleep(0.02)
open(os.path.join(here, "ended"), "w").close()
sys.exit(1)
)";

    TEST (Workspace, WithNoPortalTheOpenerIsStartedApartAndItsRunAndStatusChangeNothing)
    {
        struct Case
        {
            const char* what;
            HandOff handOff;
            bool handsFolder;
        };
        const Case cases[] = {{"opening", opening, false}, {"revealing", revealing, true}};
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.what);
            PrivateSessionBus bus; // no portal and no file manager on it
            TempFolder folder;
            const auto file = folder.write ("Kelp Hall.pkg", "package");
            const auto opener = folder.write ("xdg-open", standInOpener);
            fs::permissions (opener, fs::perms::owner_all);
            // A descriptor of ours that a child would inherit: the opener must not.
            const auto ours = folder.write ("ours-only", "");
            const int inheritable = ::open (ours.c_str(), O_RDONLY);
            ASSERT_GE (inheritable, 0);

            EXPECT_TRUE (c.handOff (file, {opener.string()}));
            // The hand-off has returned; the opener cannot have ended before it is let go.
            EXPECT_FALSE (fs::exists (folder / "ended")) << "the hand-off waited for the opener";
            ::close (inheritable);

            ASSERT_TRUE (appears (folder / "started"));
            const auto started = contents (folder / "started");
            const auto handed = c.handsFolder ? folder.path().string() : file.string();
            EXPECT_TRUE (says (started, R"("arguments": [")" + handed + "\"]")) << started;
            EXPECT_FALSE (says (started, R"("session": )" + std::to_string (::getsid (0)) + ",")) << "a session of its own";
            EXPECT_FALSE (says (started, R"("parent": )" + std::to_string (::getpid()) + ",")) << "not our child";
            for (const auto* stream : {R"("0": "/dev/null")", R"("1": "/dev/null")", R"("2": "/dev/null")"})
                EXPECT_TRUE (says (started, stream)) << started;
            EXPECT_FALSE (says (started, "ours-only")) << started;

            std::ofstream{folder / "release"};
            EXPECT_TRUE (appears (folder / "ended")) << "the opener ran to its end";
        }
    }

    TEST (Workspace, AnOpenerThatIsNotThereIsAHandOffThatFailed)
    {
        PrivateSessionBus bus;
        TempFolder folder;
        const auto file = folder.write ("Kelp Hall.pkg", "package");
        const auto notProgram = folder.write ("not-a-program", "#!/bin/sh\n"); // not executable
        for (const auto& opener : {folder / "missing" / "xdg-open", notProgram})
        {
            EXPECT_FALSE (openWithDefaultApplication (file, {opener.string()})) << opener;
            EXPECT_FALSE (revealInFileManager (file, {opener.string()})) << opener;
        }
    }
} // namespace
} // namespace tsh
