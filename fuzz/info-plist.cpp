// A bundle's Info.plist as the scan reads it: any bytes (XML or binary) parse or are refused, the
// keys the scan looks up read as text or nothing, and the main executable the scan may hash is
// always inside the bundle's "Contents/MacOS".
#include "FuzzInput.h"
#include "delivery/EffectDownload.h"
#include "platform/files/PropertyList.h"

#include <filesystem>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    using namespace tsh;
    auto info = PropertyList::parse (fuzz::bytes (data, size));
    if (! info)
        return 0;
    fuzz::require (info->size() > 0, "a parsed Info.plist is a dictionary with entries");

    auto version = info->string ("CFBundleShortVersionString");
    auto build = info->string ("CFBundleVersion");
    info->string ("CFBundleIdentifier");

    // A verified release whose versions are the bundle's own, so that its executable decides.
    EffectDownload effect;
    effect.bundleShortVersion = version;
    effect.bundleBuildVersion = build;
    effect.bundleExecutableSHA256 = std::string (64, 'a');
    if (version)
        effect.evidenceOf (*version, build);

    const std::filesystem::path bundle = "/Library/Audio/Plug-Ins/VST3/Drift Echo.vst3";
    if (auto executable = EffectDownload::mainExecutable (bundle, info->string ("CFBundleExecutable")))
    {
        auto folder = bundle / "Contents" / "MacOS";
        fuzz::require (executable->parent_path() == folder && executable->lexically_normal().parent_path() == folder,
                       "the main executable is a file in Contents/MacOS");
    }
    return 0;
}
