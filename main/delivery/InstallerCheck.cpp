/*
 * Checks an installer package with two outside tools: the first must name the expected signer, the
 * second must accept the package for installation. checkInstaller() stops at the first failure, so
 * no value means that both passed. runInstallerTool() turns launch errors and unsuccessful runs
 * into failures with a message.
 */
#include "InstallerCheck.h"
#include "platform/network/AsciiText.h"
#include "platform/processes/ChildProcess.h"

#include <array>

namespace tsh
{
namespace InstallerMessages
{
    std::string verified (const std::filesystem::path& file)
    {
        return "Verified " + file.filename().string();
    }

    std::string missingTool (const std::string& program)
    {
        return "Checking installers needs " + program + ", which is not installed.";
    }
} // namespace InstallerMessages

namespace
{
    /** Line feed, vertical tab, form feed, carriage return, next line, line and paragraph separators. */
    constexpr std::array<std::string_view, 7> lineBreaks{"\n", "\v", "\f", "\r", "\xc2\x85", "\xe2\x80\xa8", "\xe2\x80\xa9"};

    std::string_view trimmedSpacesAndTabs (std::string_view line)
    {
        while (! line.empty() && (line.front() == ' ' || line.front() == '\t'))
            line.remove_prefix (1);
        while (! line.empty() && (line.back() == ' ' || line.back() == '\t'))
            line.remove_suffix (1);
        return line;
    }

    /** Where the next line break starts at or after a position, and how long it is. */
    std::pair<size_t, size_t> nextBreak (std::string_view text, size_t from)
    {
        // npos is the largest size_t, so the first mark found replaces it, while a mark that is
        // not found replaces nothing.
        std::pair<size_t, size_t> first{std::string_view::npos, 0};
        for (auto mark : lineBreaks)
            if (auto at = text.find (mark, from); at < first.first)
                first = {at, mark.size()};
        return first;
    }
} // namespace

bool isInstallerPackage (const std::filesystem::path& file)
{
    return asciiLowercase (file.extension().string()) == ".pkg";
}

// The whole trimmed line must equal the signer: for "A B" the line "  A B" counts, but "1. A B"
// does not.
bool namesSigner (std::string_view output, std::string_view signer)
{
    for (size_t start = 0; start <= output.size();)
    {
        auto [at, length] = nextBreak (output, start);
        auto line = output.substr (start, at == std::string_view::npos ? std::string_view::npos : at - start);
        if (trimmedSpacesAndTabs (line) == signer)
            return true;
        if (at == std::string_view::npos)
            break;
        // Breaks are one to three bytes long. "\r\n" counts as two, with an empty line between
        // them.
        start = at + length;
    }
    return false;
}

ToolRun runInstallerTool (const std::string& program, std::vector<std::string> arguments)
{
    ProcessRequest request{program, std::move (arguments)};
    request.captureOutput = true;
    // Error output joins the captured text, so a signer's name is found whichever stream carries
    // it.
    request.errorsWithOutput = true;
    auto run = runProcess (request);
    // Tested before the general launch failure, which would otherwise take this case and lose the
    // message naming the program.
    if (run.launchError == std::errc::no_such_file_or_directory)
        return Failure{InstallerMessages::missingTool (program)};
    if (! run.launched())
        return Failure{run.launchError.message()};
    if (! run.succeeded())
        return Failure{InstallerMessages::cannotVerify};
    return std::move (run.output);
}

std::optional<Failure> checkInstaller (const std::filesystem::path& package, std::string_view signer, const InstallerTools& tools)
{
    auto signature = runInstallerTool (tools.signature, {"--check-signature", package.string()});
    if (! signature.ok())
        return signature.failure();
    // A successful run alone does not tell whose signature it is, so the output must name the
    // signer.
    if (! namesSigner (signature.value(), signer))
        return Failure{InstallerMessages::wrongSigner};

    // Only this tool's success counts; its output is not read.
    auto policy = runInstallerTool (tools.policy, {"--assess", "--type", "install", package.string()});
    if (! policy.ok())
        return policy.failure();
    return std::nullopt;
}
} // namespace tsh
