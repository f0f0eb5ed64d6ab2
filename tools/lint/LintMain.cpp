// tindle-hub-lint: checks a catalogue document, or the list of verified effect releases, with
// exactly the rules the program applies; for the effect list it can also check archives against it.
#include "BuildSettings.h"
#include "delivery/EffectDownload.h"
#include "platform/files/FileBytes.h"
#include "platform/files/FileDigest.h"
#include "platform/files/Folders.h"
#include "records/CatalogueRules.h"
#include "records/HubIssue.h"

#include <nlohmann/json.hpp>

#include <iostream>
#include <string_view>

namespace
{
// The order is by severity, and lintEffects relies on it: it combines outcomes with std::max, so
// renumbering these would change which result wins.
constexpr int accepted = 0, rejected = 1, unusable = 2;

constexpr std::string_view synopsis = "usage: tindle-hub-lint CATALOGUE.json\n"
                                      "       tindle-hub-lint --effects EFFECT-DOWNLOADS.json [ARCHIVE...]\n";

// Returns the status as well as printing, so that main can end with it directly. The synopsis goes
// to standard error here, but to standard output when help was asked for.
int usage()
{
    std::cerr << synopsis;
    return unusable;
}

void help()
{
    std::cout << synopsis
              << "Checks a catalogue document, or the list of verified effect releases and archives against it,\n"
                 "with exactly the rules Tindle Sounds Hub applies.\n"
                 "\n"
                 "  --help     show this help and exit\n"
                 "  --version  show the version and exit\n"
                 "\n"
                 "Exit status: 0 accepted, 1 rejected or mismatched, 2 unreadable input. See tindle-hub-lint(1).\n";
}

// An empty result means the complaint is already printed, so callers only have to return unusable.
std::optional<std::string> readOrComplain (const std::filesystem::path& file)
{
    auto bytes = tsh::readFileBytes (file);
    if (! bytes)
        std::cerr << "tindle-hub-lint: cannot read " << file.string() << "\n";
    return bytes;
}

// Verdicts go to standard output and read failures to standard error, so a script can collect the
// former without the latter.
int lintCatalogue (const std::filesystem::path& file)
{
    auto bytes = readOrComplain (file);
    if (! bytes)
        return unusable;

    auto verdict = tsh::checkCatalogue (*bytes);
    if (! verdict.ok())
    {
        std::cout << "rejected: " << verdict.failure().reason << "\n";
        return rejected;
    }

    std::cout << "accepted: " << verdict.value().size() << " products\n";
    return accepted;
}

/** The digests the program compares as text must be written as it writes them. */
std::vector<std::string> digestFaults (const std::vector<tsh::EffectDownload>& entries)
{
    // Faults are gathered rather than returned at the first one, so a single run names every
    // digest that needs correcting.
    std::vector<std::string> faults;
    for (size_t i = 0; i < entries.size(); ++i)
    {
        const auto& entry = entries[i];
        // Entries are counted from one for the reader. Dumping the product as JSON adds quotes and
        // escapes control characters, so the first entry reads like: entry 1 ("Name").
        auto where = "entry " + std::to_string (i + 1) + " (" + nlohmann::json (entry.product).dump() + ")";
        // The element type is optional so that a digest an entry may leave out can share the list
        // with the others; an absent one is passed over below and is no fault.
        const std::pair<const char*, const std::optional<std::string>> digests[] = {
            {"archiveSHA256", entry.archiveSHA256},
            {"packageSHA256", entry.packageSHA256},
            {"bundleExecutableSHA256", entry.bundleExecutableSHA256},
        };
        for (const auto& [key, digest] : digests)
            if (digest && ! tsh::EffectDownload::isDigestText (*digest))
                faults.push_back (where + ": " + key + " is not 64 lower-case hexadecimal digits");
    }
    return faults;
}

/** Recomputes an archive's digest and its package's; prints each mismatch. Returns the worst outcome. */
int lintArchive (const std::vector<tsh::EffectDownload>& entries, const std::filesystem::path& archive)
{
    // Only the file name is matched, not its folder: /tmp/a.zip looks for an entry whose archive
    // is "a.zip". A renamed copy therefore counts as a mismatch even if its bytes are right.
    const auto name = archive.filename().string();
    auto entry = std::find_if (entries.begin(), entries.end(), [&] (const auto& e) { return e.archive == name; });
    if (entry == entries.end())
    {
        std::cout << "mismatch: " << name << ": no entry names this archive\n";
        return rejected;
    }

    auto digest = tsh::sha256OfFile (archive);
    // An unreadable archive says nothing about the list, so it ends as unusable, not as a
    // mismatch. The digest text may be read only after this check.
    if (! digest.ok())
    {
        std::cerr << "tindle-hub-lint: cannot read " << archive.string() << ": " << digest.error.message() << "\n";
        return unusable;
    }

    int outcome = accepted;
    if (*digest.hex != entry->archiveSHA256)
    {
        std::cout << "mismatch: " << name << ": archive SHA-256 " << *digest.hex << ", the list has " << entry->archiveSHA256
                  << "\n";
        // The check goes on after a mismatch, so that the package's digest is reported in the same
        // run.
        outcome = rejected;
    }

    // The kind of exception decides the status: a HubIssue is held against the archive and gives
    // rejected, while any other standard exception means the check couldn't be carried out and
    // gives unusable.
    try
    {
        auto package = entry->extractPackage (archive);
        // The digest has to be taken before the folder holding the extracted package is removed on
        // the next line.
        auto packageDigest = tsh::sha256OfFile (package);
        tsh::removeFolderQuietly (package.parent_path());

        // A package that can't be read back counts as a mismatch and is printed as "unreadable".
        // Testing ok() first keeps the empty digest from being dereferenced.
        if (! packageDigest.ok() || *packageDigest.hex != entry->packageSHA256)
        {
            std::cout << "mismatch: " << name << ": package " << entry->packageName() << " SHA-256 "
                      << packageDigest.hex.value_or ("unreadable") << ", the list has " << entry->packageSHA256 << "\n";
            outcome = rejected;
        }
    }
    catch (const tsh::HubIssue&)
    {
        std::cout << "mismatch: " << name << ": unzip could not take the package " << entry->packageName() << " out of it\n";
        outcome = rejected;
    }
    catch (const std::exception& error)
    {
        std::cerr << "tindle-hub-lint: " << name << ": " << error.what() << "\n";
        return unusable;
    }

    if (outcome == accepted)
        std::cout << "verified: " << name << " (" << entry->product << " " << entry->version << ")\n";
    return outcome;
}

// Works in stages, each needing the one before: the file is read, its rules checked, its digests
// checked for form, and only then are archives compared with it.
int lintEffects (const std::filesystem::path& file, std::span<char*> archives)
{
    auto bytes = readOrComplain (file);
    if (! bytes)
        return unusable;

    auto verdict = tsh::EffectDownload::check (*bytes);
    if (! verdict.ok())
    {
        std::cout << "rejected: " << verdict.failure().reason << "\n";
        return rejected;
    }

    auto faults = digestFaults (verdict.value());
    for (const auto& fault : faults)
        std::cout << "rejected: " << fault << "\n";
    if (! faults.empty())
        return rejected;

    std::cout << "accepted: " << verdict.value().size() << " verified releases\n";

    int outcome = accepted;
    // A failing archive doesn't stop the others, and the worst outcome is kept: results of 1, 0
    // and 2 give 2. With no archives named, the accepted list alone decides.
    for (const char* archive : archives)
        outcome = std::max (outcome, lintArchive (verdict.value(), archive));
    return outcome;
}
} // namespace

int main (int argc, char** argv)
{
    // Leaves out the program's name, so arguments[0] is the first thing the user typed.
    std::span<char*> arguments (argv + 1, static_cast<size_t> (argc - 1));

    // Answered as Linux programs do: on standard output, status 0.
    if (arguments.size() == 1 && std::string_view (arguments[0]) == "--help")
    {
        help();
        return 0;
    }
    if (arguments.size() == 1 && std::string_view (arguments[0]) == "--version")
    {
        std::cout << "tindle-hub-lint " << tsh::build::hubVersion << "\n";
        return 0;
    }

    // With exactly two arguments the subspan is empty and only the list is checked. A lone
    // "--effects", or one followed by another option, falls through to the usage message.
    if (arguments.size() >= 2 && std::string_view (arguments[0]) == "--effects" &&
        ! std::string_view (arguments[1]).starts_with ("-"))
        return lintEffects (arguments[1], arguments.subspan (2));

    // Must come after the known options, since it turns away whatever starts with a dash. A
    // catalogue whose name starts with one can be given as ./-name.json.
    if (arguments.size() != 1 || std::string_view (arguments[0]).starts_with ("-"))
        return usage();

    return lintCatalogue (arguments[0]);
}
