#pragma once

#include "delivery/EffectDownload.h"
#include "platform/files/SmallFileReader.h"
#include "records/Product.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace tsh
{
/** Bundles proved to be a product's own, by product id, in discovery order: the only ones uninstall may move. */
using RemovalTargets = std::map<std::string, std::vector<std::filesystem::path>>;

/** What a scan goes by besides the folders it lists. */
struct ScanInputs
{
    const std::vector<Product>& products;                     // in catalogue order: the first match owns a bundle
    const std::map<std::string, std::string>& trustedBundles; // product id to the identifier a removable bundle carries
    const std::vector<EffectDownload>& effects;               // verified releases that can prove a bundle's version
    const std::vector<std::filesystem::path>& installRoots;   // the system root, then the user's home
    SmallFileReader::Method reading = SmallFileReader::Method::batched;
};

/** What a scan found. */
struct ScanResult
{
    std::map<std::string, std::string> installed; // product id to its installed version
    RemovalTargets removalTargets;
};

/**
    The folders a scan lists, in its order: "Applications", the VST3 and the audio-unit folders of
    each root, each followed by its "Tindle" subfolder. A bundle the scan finds is a direct child of one.
*/
std::vector<std::filesystem::path> installFolders (const std::vector<std::filesystem::path>& roots);

/**
    Finds the installed versions of the products and the bundles that are provably theirs, in the
    "Applications", VST3 and audio-unit folders of each root and their "Tindle" subfolders. Every
    copy of a product counts: the lowest version that parses wins. Whatever cannot be read is
    skipped (a missing folder, a broken Info.plist, a pipe or device in a file's place); nothing is
    reported and nothing is thrown for what is on disk. Touches no model state: any thread may call it.
*/
ScanResult scanInstalledBundles (const ScanInputs&);
} // namespace tsh
