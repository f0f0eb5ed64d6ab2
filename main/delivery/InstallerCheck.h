#pragma once

#include "platform/threads/Failure.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tsh
{
namespace InstallerMessages
{
    inline constexpr const char* checking = "Checking installer\xe2\x80\xa6";
    inline constexpr const char* handedOff = "Finish installation in the installer that opened.";
    inline constexpr const char* unavailableTitle = "Installer unavailable";
    inline constexpr const char* cannotOpen = "The desktop could not open the selected package.";
    inline constexpr const char* cannotVerify =
        "This installer could not be verified. Download a current signed package from your Tindle account.";
    inline constexpr const char* wrongSigner = "Choose an installer signed by Hollin Tindle Ltd.";
    inline constexpr const char* verificationFailedTitle = "Download verification failed";

    /** "Verified " + the downloaded file's name. */
    std::string verified (const std::filesystem::path&);

    /** A system tool that checks packages is not there: "Checking installers needs " + its path + ", which is not installed." */
    std::string missingTool (const std::string& program);
} // namespace InstallerMessages

/** Whether a file is an installer package: its extension, lower-cased, is "pkg". */
bool isInstallerPackage (const std::filesystem::path&);

/**
    Whether a signature tool's output names the signer: some line, split at every character of the
    newline set and trimmed of spaces and tabs, equals it exactly.
*/
bool namesSigner (std::string_view output, std::string_view signer);

/**
    Runs a system tool with one pipe for its output and errors and reads it to the end. The output
    as text, or the failure in its place: the tool named when it is not there, else the launch
    error's description, or the message that the installer could not be verified when the tool
    exits with another status than 0. Blocks.
*/
using ToolRun = ValueOrFailure<std::string>;
ToolRun runInstallerTool (const std::string& program, std::vector<std::string> arguments);

/** The system tools that examine a package, at their fixed paths. */
struct InstallerTools
{
    std::string signature = "/usr/sbin/pkgutil";
    std::string policy = "/usr/sbin/spctl";
};

/**
    The checks before a package is opened: its signature names the maker's installer identity
    ("/usr/sbin/pkgutil --check-signature"), and the system's policy accepts it
    ("/usr/sbin/spctl --assess --type install"). No value when both pass, else the failure, whose
    reason is shown to the user as it stands. Blocks: runs on a worker thread.
*/
std::optional<Failure> checkInstaller (const std::filesystem::path& package, std::string_view signer, const InstallerTools& = {});
} // namespace tsh
