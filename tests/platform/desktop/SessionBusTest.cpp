#include "platform/desktop/SessionBus.h"
#include "platform/desktop/Workspace.h"
#include "support/PrivateSessionBus.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace tsh
{
namespace
{
    using namespace test;

    constexpr auto fileManager = R"json({
        "name": "org.freedesktop.FileManager1",
        "objects": {"/org/freedesktop/FileManager1": {"org.freedesktop.FileManager1": {
            "ShowItems": {"in": ["as", "s"], "reply": "()"}}}}
    })json";

    TEST (SessionBus, NoBusWhereTheEnvironmentNamesNone)
    {
        // Copied into a string before the variable changes, because the pointer getenv returns
        // need not survive setenv or unsetenv.
        const std::string before = std::getenv ("DBUS_SESSION_BUS_ADDRESS") ? std::getenv ("DBUS_SESSION_BUS_ADDRESS") : "";
        ::unsetenv ("DBUS_SESSION_BUS_ADDRESS");
        EXPECT_FALSE (SessionBus::connect().has_value());
        ::setenv ("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus", 1);
        EXPECT_FALSE (SessionBus::connect().has_value()) << "a bus that does not answer is no bus";
        if (before.empty())
            ::unsetenv ("DBUS_SESSION_BUS_ADDRESS");
        else
            ::setenv ("DBUS_SESSION_BUS_ADDRESS", before.c_str(), 1);
    }

    TEST (SessionBus, OwnersAndCallsOnTheBusTheEnvironmentNames)
    {
        PrivateSessionBus privateBus;
        auto bus = SessionBus::connect();
        ASSERT_TRUE (bus.has_value());
        EXPECT_FALSE (bus->hasOwner ("org.freedesktop.FileManager1"));

        StandInService service (fileManager);
        EXPECT_TRUE (bus->hasOwner ("org.freedesktop.FileManager1"));

        Failure failure;
        // The service and the object exist and only the interface does not, so the call reaches a
        // running owner and is refused there.
        const BusAddress missing{"org.freedesktop.FileManager1", "/org/freedesktop/FileManager1", "org.example.Missing"};
        EXPECT_EQ (bus->call (missing, "Nothing", nullptr, std::chrono::seconds (5), &failure), nullptr);
        EXPECT_FALSE (failure.reason.empty()) << "a refused call says why";
    }

    TEST (SessionBus, RevealingAFileAsksTheFileManagerToShowIt)
    {
        PrivateSessionBus privateBus;
        StandInService service (fileManager);
        TempFolder folder;
        const auto file = folder.write ("Kelp Hall.pkg", "package");

        EXPECT_TRUE (revealInFileManager (file));
        const auto call = service.nextCall();
        ASSERT_TRUE (call.has_value());
        EXPECT_NE (call->find (R"("method": "ShowItems")"), std::string::npos) << *call;
        // ShowItems takes URIs rather than paths, so the space in the file name has to arrive as
        // %20.
        EXPECT_NE (call->find ("Kelp%20Hall.pkg"), std::string::npos) << *call;
    }
} // namespace
} // namespace tsh
