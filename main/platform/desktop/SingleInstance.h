#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace tsh
{
/**
    Answers later launches' requests to raise the window, on a thread of its own, while it lives.
    The function is called on that thread; the request is acknowledged once it has been called.
*/
class RaiseRequests
{
public:
    RaiseRequests (int listeningSocket, std::function<void()> raise);
    ~RaiseRequests();

    RaiseRequests (const RaiseRequests&) = delete;
    RaiseRequests& operator= (const RaiseRequests&) = delete;

private:
    void answer();
    void answerOne (int connection) const;

    int listening;
    int wake; // an eventfd that ends the thread
    std::function<void()> raise;
    std::thread thread;
};

/**
    One running program per settings and web data. The first launch holds a lock that the kernel
    releases when it ends, however it ends (flock, so a crash never locks the next launch out),
    and listens on a unix socket beside it; a later launch finds the lock held and asks the holder,
    through that socket, to raise its window. Both are named after the files they guard, so
    programs on other settings (another XDG_CONFIG_HOME) run side by side.

    Claiming is serialised by a second, short-held lock: the holder takes it for as long as it
    needs to start listening, so a later launch that finds the lock held always finds the socket.
*/
class SingleInstance
{
public:
    enum class Role
    {
        first,     // holds the lock: this program runs
        later,     // another program holds it
        unguarded, // no lock could be made in any folder: this program runs, unchecked
    };

    /** Claims the instance for the guarded files, in the first of the folders where a lock can be made. */
    SingleInstance (const std::vector<std::filesystem::path>& folders, const std::vector<std::filesystem::path>& guarded);
    ~SingleInstance();

    SingleInstance (const SingleInstance&) = delete;
    SingleInstance& operator= (const SingleInstance&) = delete;

    /**
        "$XDG_RUNTIME_DIR/tindle-sounds-hub" (the user's own, on a local file system) when that is an
        absolute path, then the fallback (the settings' folder).
    */
    static std::vector<std::filesystem::path> standardFolders (const std::filesystem::path& fallback);

    Role role() const { return claimed; }

    /** Why no lock could be made (unguarded), or why the holder cannot listen; else empty. */
    const std::string& problem() const { return failure; }

    /** A later launch: asks the holder to raise its window. False when it could not be reached in time. */
    bool askToRaise() const;

    /** The holder: starts answering raise requests. Null where it could not listen. It must go before this. */
    std::unique_ptr<RaiseRequests> serve (std::function<void()> raise) const;

private:
    bool claimIn (const std::filesystem::path& folder, const std::string& name);
    void listen();

    Role claimed = Role::unguarded;
    std::string failure;
    std::filesystem::path folderPath;
    std::string name;
    int folder = -1, lock = -1, listening = -1;
};
} // namespace tsh
