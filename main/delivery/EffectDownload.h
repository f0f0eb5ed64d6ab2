#pragma once

#include "platform/network/Url.h"
#include "platform/threads/Failure.h"

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tsh
{
struct EffectDownload;

/**
    The outcome of checking a list of verified releases: the entries, or in their place why the whole
    list is refused, in a sentence naming the entry and the fault.
*/
using EffectListVerdict = ValueOrFailure<std::vector<EffectDownload>>;

/**
    One verified release of an effect sold through the shop: where the shop offers it, the archive
    it comes as, and the SHA-256 digests that prove an archive, its package and the installed
    bundle are exactly this release.
*/
struct EffectDownload
{
    std::string product;      // catalogue product id
    std::string productID;    // the shop link's "download_file" value
    std::string downloadID;   // the shop link's "key" value
    std::string archive;      // the archive's file name; the package inside is named after it
    std::string architecture; // "arm64", "x86_64" or "universal"
    std::string version;      // the release version
    std::string archiveSHA256;
    std::string packageSHA256;
    std::optional<std::string> bundleShortVersion;
    std::optional<std::string> bundleBuildVersion;
    std::optional<std::string> bundleExecutableSHA256;

    /** The one message for every archive or package that is not exactly the verified release. */
    static constexpr const char* mismatchMessage =
        "This file differs from the verified Tindle release. Refresh your library and download it again.";

    /** The program's built-in list, read from its resources on first use; empty when it is missing or any entry is bad. */
    static const std::vector<EffectDownload>& catalogue();

    /** Decodes a list; on any fault (not a JSON array, a missing key, a wrong type) no entries at all. */
    static EffectListVerdict check (std::span<const char> document);

    /** Whether a digest is written the way the list compares digests: 64 lower-case hexadecimal digits. */
    static bool isDigestText (const std::string&);

    /** Whether the address is this release's shop download link. */
    bool matches (const Url&) const;

    /** The package's file name: the archive's name with ".pkg" in place of its extension. */
    std::string packageName() const;

    /** The system tool that takes the package out of an archive. */
    static constexpr const char* unzipTool = "/usr/bin/unzip";

    /**
        Verifies a downloaded archive, takes the package out of it into a new folder in the user's
        temporary folder and verifies the package. Returns the package's path; the caller owns its
        folder. Throws HubIssue (mismatchMessage) for anything that is not this release, and
        std::system_error for read, folder and launch errors. Leaves nothing behind when it throws.
        The program always uses the system's unzip; tests name a tool that cannot be launched.
    */
    std::filesystem::path unpack (const std::filesystem::path& archivePath, const std::filesystem::path& unzip = unzipTool) const;

    /**
        Takes the package out of an archive, unverified, into a new temporary folder; returns its
        path. unzip may write no more than the size the archive's directory declares for the
        package, so a member that inflates beyond it fails. Throws like unpack(), and removes the
        folder when it throws.
    */
    std::filesystem::path extractPackage (const std::filesystem::path& archivePath,
                                          const std::filesystem::path& unzip = unzipTool) const;

    /** The version to show for an installed bundle: this release's when the bundle is proved to be it, else its own. */
    std::string installedVersion (const std::string& shortVersion, const std::optional<std::string>& buildVersion,
                                  const std::filesystem::path& bundle) const;

    /** What the bundle's own versions alone say about it being this release. */
    enum class BundleEvidence
    {
        otherRelease,  // its own version stands
        thisRelease,   // this release's version, no digest to compare
        digestDecides, // the main executable's digest decides
    };

    /** The checks of installedVersion() that read nothing but the two version strings. */
    BundleEvidence evidenceOf (const std::string& shortVersion, const std::optional<std::string>& buildVersion) const;

    /** A bundle's main executable: "Contents/MacOS/" and the name its Info.plist gives, when that is a plain file name. */
    static std::optional<std::filesystem::path> mainExecutable (const std::filesystem::path& bundle,
                                                                const std::optional<std::string>& executableName);

    /** The version to show once the main executable is hashed: this release's when the digest is the verified one. */
    std::string versionByDigest (const std::string& shortVersion, const std::optional<std::string>& executableDigest) const;

    bool operator== (const EffectDownload&) const = default;
};
} // namespace tsh
