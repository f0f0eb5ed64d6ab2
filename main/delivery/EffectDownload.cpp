/*
 * Decodes the list of verified releases and ties files to an entry by SHA-256. unpack() works from
 * the outside in: the archive's digest comes before its directory is read, the package's declared
 * size before unzip runs, and the package's own digest last. The temporary folder passes from
 * extractPackage() to unpack() to the caller, and whoever holds it when something fails removes
 * it. For installed bundles the version strings are compared first, and the executable is hashed
 * only when they agree and the entry has a digest for it.
 */
#include "EffectDownload.h"
#include "ZipDirectory.h"
#include "platform/files/FileDigest.h"
#include "platform/files/Folders.h"
#include "platform/files/PropertyList.h"
#include "platform/processes/ChildProcess.h"
#include "records/HubIssue.h"
#include "records/JsonFields.h"
#include "site/SiteAddresses.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <sys/stat.h>

namespace tsh
{
namespace
{
    using json = nlohmann::json;

    std::string describe (size_t index, const json& item)
    {
        // Counted from one for the reader: index 0 with the product "a" gives: entry 1 ("a"). The
        // quotes come from dump().
        auto text = "entry " + std::to_string (index + 1);
        if (item.is_object())
            if (auto product = item.find ("product"); product != item.end() && product->is_string())
                text += " (" + product->dump() + ")";
        return text;
    }

    // Decodes one entry without exceptions, naming the first fault.
    ValueOrFailure<EffectDownload> decodeEntry (const json& item)
    {
        EffectDownload entry;
        if (auto fault = readRequiredStrings (item, {{"product", &entry.product},
                                                     {"productID", &entry.productID},
                                                     {"downloadID", &entry.downloadID},
                                                     {"archive", &entry.archive},
                                                     {"architecture", &entry.architecture},
                                                     {"version", &entry.version},
                                                     {"archiveSHA256", &entry.archiveSHA256},
                                                     {"packageSHA256", &entry.packageSHA256}}))
            return std::move (*fault);

        // Optional keys may be absent or null; any other non-string value is a fault.
        const std::pair<const char*, std::optional<std::string>*> optional[] = {
            {"bundleShortVersion", &entry.bundleShortVersion},
            {"bundleBuildVersion", &entry.bundleBuildVersion},
            {"bundleExecutableSHA256", &entry.bundleExecutableSHA256},
        };
        // A skipped key leaves its field without a value, which evidenceOf() relies on: without a
        // version the bundle is not recognised, and without an executable digest the versions
        // alone decide.
        for (auto [key, field] : optional)
        {
            auto found = item.find (key);
            if (found == item.end() || found->is_null())
                continue;
            if (! found->is_string())
                return Failure{std::string ("has a non-string \"") + key + "\""};
            *field = found->get_ref<const std::string&>();
        }
        return entry;
    }

    // Raises a read error as std::system_error, so that an unreadable file is not mistaken for one
    // with the wrong digest.
    std::string digestOrThrow (const std::filesystem::path& file)
    {
        auto digest = sha256OfFile (file);
        if (! digest.ok())
            throw std::system_error (digest.error, "cannot read " + file.string());
        return *digest.hex;
    }

    // For names that get joined to a folder: "a/b" or ".." would lead out of it, and a NUL would
    // end the path early in a C call.
    bool isPlainFileName (const std::string& name)
    {
        return ! name.empty() && name != "." && name != ".." && name.find ('/') == std::string::npos &&
               name.find ('\0') == std::string::npos;
    }

    /** Whether the name holds a byte below space or DEL: never part of a file name the user may be shown. */
    bool hasControlCharacter (const std::string& name)
    {
        // Where char is signed, the bytes of "é" are negative and would count as below 0x20
        // without the cast.
        return std::any_of (name.begin(), name.end(), [] (char c) { return static_cast<unsigned char> (c) < 0x20 || c == 0x7f; });
    }

    bool isRegularFileItself (const std::filesystem::path& file)
    {
        struct stat status
        {
        };
        // lstat() does not follow a link, so a link is judged as itself and refused. A missing
        // file fails the call and gives false.
        return ::lstat (file.c_str(), &status) == 0 && S_ISREG (status.st_mode);
    }
} // namespace

EffectListVerdict EffectDownload::check (std::span<const char> document)
{
    return decodeJsonArray<EffectDownload> (document, decodeEntry, describe);
}

bool EffectDownload::isDigestText (const std::string& text)
{
    // Digests are compared as text, where "AB" and "ab" differ, so only one spelling counts.
    return text.size() == 64 &&
           std::all_of (text.begin(), text.end(), [] (char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

bool EffectDownload::matches (const Url& url) const
{
    if (! shop (url))
        return false;

    // An address without a path and one with "/" both mean the site's root.
    auto path = url.path();
    if (! path.empty() && path != "/")
        return false;

    auto items = url.queryItems();
    if (! items)
        return false;

    // Order and further items do not matter: "?x=1&key=K&download_file=P" matches an entry with
    // productID "P" and downloadID "K". Names and values must be equal to the letter.
    auto has = [&] (const char* name, const std::string& value)
    {
        return std::any_of (items->begin(), items->end(),
                            [&] (const QueryItem& item) { return item.name == name && item.value == value; });
    };
    return has ("download_file", productID) && has ("key", downloadID);
}

std::string EffectDownload::packageName() const
{
    // Only the last extension is replaced: "Foo-1.2.zip" becomes "Foo-1.2.pkg". A folder part
    // would survive here; extractPackage() refuses it.
    return std::filesystem::path (archive).replace_extension (".pkg").string();
}

std::filesystem::path EffectDownload::unpack (const std::filesystem::path& archivePath, const std::filesystem::path& unzip) const
{
    // Comes first so that an archive with the wrong digest is neither parsed nor given to unzip.
    if (digestOrThrow (archivePath) != archiveSHA256)
        throw HubIssue (mismatchMessage);

    auto package = extractPackage (archivePath, unzip);
    auto folder = package.parent_path();

    // The folder belongs to this method from here on, so a mismatch and a read error alike must
    // remove it. Rethrowing keeps the exception's type, by which callers tell the two apart.
    try
    {
        if (digestOrThrow (package) != packageSHA256)
            throw HubIssue (mismatchMessage);
    }
    catch (...)
    {
        removeFolderQuietly (folder);
        throw;
    }
    return package;
}

std::filesystem::path EffectDownload::extractPackage (const std::filesystem::path& archivePath,
                                                      const std::filesystem::path& unzip) const
{
    // The package must land directly in the new folder: a name with a folder part cannot be this release.
    auto name = packageName();
    if (! isPlainFileName (name) || hasControlCharacter (name))
        throw HubIssue (mismatchMessage);

    // What the archive declares the package's size to be bounds what unzip may write: a member
    // whose data inflates to more (a zip bomb) fails to be written instead of filling the disk.
    // An archive whose directory names no such member cannot hold the package.
    auto declaredSize = declaredMemberSize (archivePath, name);
    if (! declaredSize)
        throw HubIssue (mismatchMessage);

    // Made only after the refusals above, which therefore have nothing to remove. As the folder is
    // new, a package found in it later was put there by this run.
    auto folder = makeUniqueTemporaryFolder();

    // "-qq" silences unzip's messages, the name limits it to the one member, and "-d" sends that
    // into the new folder.
    ProcessRequest request{unzip.string(), {"-qq", archivePath.string(), name, "-d", folder.string()}};
    request.largestFileWritten = *declaredSize;
    auto run = runProcess (request);
    // A tool that cannot be launched says nothing about the archive, so this is not reported as a
    // mismatch.
    if (! run.launched())
    {
        removeFolderQuietly (folder);
        throw std::system_error (run.launchError, "cannot run " + unzip.string());
    }

    // A member stored as a link (or anything but a plain file) under the package's name is refused:
    // reading through it could prove a file outside the folder.
    auto package = folder / name;
    if (! run.succeeded() || ! isRegularFileItself (package))
    {
        // A run that broke off may have left part of the package, which goes with the folder.
        removeFolderQuietly (folder);
        throw HubIssue (mismatchMessage);
    }
    return package;
}

EffectDownload::BundleEvidence EffectDownload::evidenceOf (const std::string& shortVersion,
                                                           const std::optional<std::string>& buildVersion) const
{
    // A version missing on either side counts as a difference. The comparison is textual, so "1.0"
    // and "1.0.0" are different releases here.
    if (! bundleBuildVersion || ! buildVersion || *bundleBuildVersion != *buildVersion)
        return BundleEvidence::otherRelease;
    if (! bundleShortVersion || *bundleShortVersion != shortVersion)
        return BundleEvidence::otherRelease;
    return bundleExecutableSHA256 ? BundleEvidence::digestDecides : BundleEvidence::thisRelease;
}

std::optional<std::filesystem::path> EffectDownload::mainExecutable (const std::filesystem::path& bundle,
                                                                     const std::optional<std::string>& executableName)
{
    // The name comes from the bundle itself, so one such as "../x" must not steer the path
    // elsewhere. Whether the file exists is not checked here.
    if (! executableName || ! isPlainFileName (*executableName))
        return std::nullopt;
    return bundle / "Contents" / "MacOS" / *executableName;
}

std::string EffectDownload::versionByDigest (const std::string& shortVersion,
                                             const std::optional<std::string>& executableDigest) const
{
    // The first test matters: two optionals without a value compare equal, so a missing digest on
    // both sides would otherwise pass as proof.
    return executableDigest && executableDigest == bundleExecutableSHA256 ? version : shortVersion;
}

std::string EffectDownload::installedVersion (const std::string& shortVersion, const std::optional<std::string>& buildVersion,
                                              const std::filesystem::path& bundle) const
{
    switch (evidenceOf (shortVersion, buildVersion))
    {
        case BundleEvidence::otherRelease:
            return shortVersion;
        case BundleEvidence::thisRelease:
            return version;
        case BundleEvidence::digestDecides:
            break;
    }

    // Reached only when both versions agree and a digest is listed. Whatever cannot be read from
    // here on leaves the bundle's own version standing.
    auto info = PropertyList::read (bundle / "Contents" / "Info.plist");
    if (! info)
        return shortVersion;
    auto executable = mainExecutable (bundle, info->string ("CFBundleExecutable"));
    if (! executable)
        return shortVersion;
    return versionByDigest (shortVersion, sha256OfFile (*executable).hex);
}
} // namespace tsh
