/*
 * Runs a Python server as a child process for the lifetime of an object. The child prints its
 * port, which the constructor reads through a pipe before returning; url and requestCount depend
 * on it.
 */
#include "FixtureServer.h"

#include <curl/curl.h>

#include <csignal>
#include <cstdio>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace tsh::test
{
FixtureServer::FixtureServer()
{
    int pipeEnds[2];
    if (pipe (pipeEnds) != 0)
        throw std::runtime_error ("pipe failed");

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_adddup2 (&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose (&actions, pipeEnds[0]);

    std::string script = TSH_TEST_SUPPORT_DIR "/fixture_server.py";
    char* argv[] = {const_cast<char*> ("python3"), script.data(), nullptr};
    auto result = posix_spawnp (&pid, "python3", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy (&actions);
    // The parent must close its write end: otherwise, if the child exited without printing, the
    // read below would wait for ever and not see the end of the pipe.
    close (pipeEnds[1]);

    if (result != 0)
    {
        close (pipeEnds[0]);
        throw std::runtime_error ("cannot start the fixture server");
    }

    auto* out = fdopen (pipeEnds[0], "r");
    if (out == nullptr || fscanf (out, "%d", &port) != 1)
    {
        if (out != nullptr)
            fclose (out);
        throw std::runtime_error ("the fixture server did not report its port");
    }
    fclose (out);
}

FixtureServer::~FixtureServer()
{
    // Zero or a negative number would make kill signal a group of processes. Waiting afterwards
    // collects the child, so no zombie remains.
    if (pid > 0)
    {
        kill (pid, SIGTERM);
        waitpid (pid, nullptr, 0);
    }
}

std::string FixtureServer::url (const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string (port) + path;
}

int FixtureServer::requestCount (const std::string& path) const
{
    std::string body;
    auto* curl = curl_easy_init();
    auto address = url ("/count?" + path);
    curl_easy_setopt (curl, CURLOPT_URL, address.c_str());
    // The plus turns the lambda into the plain function pointer that a variadic call needs. The
    // body may come in pieces, hence the append, and returning any other count would abort the
    // transfer.
    curl_easy_setopt (
        curl, CURLOPT_WRITEFUNCTION,
        +[] (char* data, size_t size, size_t count, void* user)
        {
            static_cast<std::string*> (user)->append (data, size * count);
            return size * count;
        });
    curl_easy_setopt (curl, CURLOPT_WRITEDATA, &body);
    auto result = curl_easy_perform (curl);
    curl_easy_cleanup (curl);
    if (result != CURLE_OK)
        throw std::runtime_error ("cannot ask the fixture server");
    return std::stoi (body);
}
} // namespace tsh::test
