#pragma once

#include <string>
#include <sys/types.h>

namespace tsh::test
{
/** The loopback HTTP server of fixture_server.py, run as a child process for one test. */
class FixtureServer
{
public:
    FixtureServer();
    ~FixtureServer();

    FixtureServer (const FixtureServer&) = delete;
    FixtureServer& operator= (const FixtureServer&) = delete;

    /** "http://127.0.0.1:PORT" + path. */
    std::string url (const std::string& path) const;

    /** How many requests the server has seen for a path. */
    int requestCount (const std::string& path) const;

private:
    pid_t pid = -1;
    int port = 0;
};
} // namespace tsh::test
