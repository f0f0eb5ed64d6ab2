#pragma once

// Starting a program as on its first launch: settings, data and cache folders of its own
// (XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_CACHE_HOME under one folder), its output discarded.

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <spawn.h>
#include <string>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace tsh::bench
{
/** This process's environment with the three XDG folders made fresh under home. */
inline std::vector<std::string> freshEnvironment (const std::filesystem::path& home)
{
    const std::pair<const char*, const char*> folders[] = {
        {"XDG_CONFIG_HOME", "config"}, {"XDG_DATA_HOME", "data"}, {"XDG_CACHE_HOME", "cache"}};
    std::vector<std::string> variables;
    for (auto** variable = environ; *variable != nullptr; ++variable)
    {
        bool replaced = false;
        for (const auto& [name, folder] : folders)
            replaced = replaced || std::strncmp (*variable, (std::string (name) + "=").c_str(), std::strlen (name) + 1) == 0;
        if (! replaced)
            variables.emplace_back (*variable);
    }
    for (const auto& [name, folder] : folders)
    {
        std::filesystem::create_directories (home / folder);
        variables.push_back (std::string (name) + "=" + (home / folder).string());
    }
    return variables;
}

/** Starts the program with fresh folders under home; its process id, or nothing (said on stderr) when it could not start. */
inline std::optional<pid_t> startFresh (const std::filesystem::path& program, const std::filesystem::path& home)
{
    auto variables = freshEnvironment (home);
    std::vector<char*> environment;
    for (auto& variable : variables)
        environment.push_back (variable.data());
    environment.push_back (nullptr);
    std::string path = program.string();
    char* args[] = {path.data(), nullptr};

    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init (&quiet);
    posix_spawn_file_actions_addopen (&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen (&quiet, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const auto failed = posix_spawn (&pid, path.c_str(), &quiet, nullptr, args, environment.data());
    posix_spawn_file_actions_destroy (&quiet);
    if (failed != 0)
    {
        std::fprintf (stderr, "%s: %s\n", path.c_str(), std::strerror (failed));
        return std::nullopt;
    }
    return pid;
}
} // namespace tsh::bench
