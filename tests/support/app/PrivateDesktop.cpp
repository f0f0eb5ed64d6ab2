#include "PrivateDesktop.h"
#include "XInput.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace tsh::test
{
namespace
{
    /** Starts a program that is ended when this process ends; the write end of a pipe may be handed over. */
    pid_t startTiedToThisProcess (std::vector<std::string> arguments, int keepOpen = -1)
    {
        std::vector<char*> argv;
        for (auto& argument : arguments)
            argv.push_back (argument.data());
        argv.push_back (nullptr);

        const auto parent = getpid();
        const auto pid = fork();
        if (pid != 0)
            return pid;

        prctl (PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent)
            _exit (1);
        for (int fd = 3; fd < 1024; ++fd)
            if (fd != keepOpen)
                close (fd);
        execvp (argv[0], argv.data());
        _exit (127);
    }
} // namespace

PrivateDesktop::PrivateDesktop (const std::string& size)
{
    int pipeEnds[2];
    if (pipe (pipeEnds) != 0)
    {
        failure = "no pipe for Xvfb's display number";
        return;
    }
    const auto server = startTiedToThisProcess (
        {"Xvfb", "-displayfd", std::to_string (pipeEnds[1]), "-screen", "0", size + "x24", "-nolisten", "tcp"}, pipeEnds[1]);
    close (pipeEnds[1]);

    std::string number;
    char c = 0;
    while (read (pipeEnds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close (pipeEnds[0]);
    if (server < 0 || number.empty())
    {
        failure = "Xvfb did not start";
        return;
    }
    name = ":" + number;
    setenv ("DISPLAY", name.c_str(), 1);

    // openbox gives up at once when its first connection to the new server fails, which happens now
    // and then on a loaded machine although the server answers a moment later: start it again then.
    auto windowManager = startTiedToThisProcess ({"openbox", "--sm-disable"});
    if (windowManager < 0)
    {
        failure = "openbox did not start";
        return;
    }
    int restarts = 0;
    // The window manager is ready once it has announced itself on the root window.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (10);
    while (x11Query ({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}).find ("window id") == std::string::npos)
    {
        if (std::chrono::steady_clock::now() > deadline)
        {
            failure = "openbox did not take the screen";
            return;
        }
        if (waitpid (windowManager, nullptr, WNOHANG) == windowManager && restarts++ < 3)
            windowManager = startTiedToThisProcess ({"openbox", "--sm-disable"});
        std::this_thread::sleep_for (std::chrono::milliseconds (50));
    }
}
} // namespace tsh::test
