/*
 * Makes the files that tests read: property lists, bundles and zip archives. XML lists are written
 * here directly, while binary lists and archives are left to Python, which gets their content as
 * JSON in an argument. makeBundle builds on writePropertyList. A failed write or Python run
 * throws, so a test does not go on with a half-made fixture.
 */
#include "BundleFixture.h"

#include "platform/processes/ChildProcess.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace tsh::test
{
namespace
{
    constexpr const char* python = "/usr/bin/python3";

    // Looks at each input character once, so the ampersand of an entity already written is not
    // escaped again. Quotes may stay as they are in element content.
    std::string escaped (const std::string& text)
    {
        std::string out;
        for (char c : text)
        {
            switch (c)
            {
                case '&':
                    out += "&amp;";
                    break;
                case '<':
                    out += "&lt;";
                    break;
                case '>':
                    out += "&gt;";
                    break;
                default:
                    out += c;
            }
        }
        return out;
    }

    void writeText (const std::filesystem::path& file, const std::string& text)
    {
        std::filesystem::create_directories (file.parent_path());
        std::ofstream out (file, std::ios::binary | std::ios::trunc);
        out << text;
        // One check after writing also covers a file that could not be opened, since writing to
        // such a stream fails as well.
        if (! out)
            throw std::runtime_error ("cannot write " + file.string());
    }

    void runOrThrow (const ProcessRequest& request)
    {
        auto result = runProcess (request);
        if (! result.succeeded())
            throw std::runtime_error (request.program + " failed: " + result.errors);
    }
} // namespace

void writePropertyList (const std::filesystem::path& file, const std::map<std::string, std::string>& entries, PlistFormat format)
{
    std::filesystem::create_directories (file.parent_path());

    if (format == PlistFormat::binary)
    {
        // With -c, Python's sys.argv[0] is "-c" itself, so the file arrives as sys.argv[1] and the
        // JSON as sys.argv[2].
        runOrThrow ({python,
                     {"-c",
                      "import json, plistlib, sys\n"
                      "open(sys.argv[1], 'wb').write(plistlib.dumps(json.loads(sys.argv[2]), fmt=plistlib.FMT_BINARY))",
                      file.string(), nlohmann::json (entries).dump()},
                     false,
                     true});
        return;
    }

    std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n<dict>\n";
    // The map is sorted by key, so equal entries give equal bytes.
    for (const auto& [key, value] : entries)
        text += "\t<key>" + escaped (key) + "</key>\n\t<string>" + escaped (value) + "</string>\n";
    text += "</dict>\n</plist>\n";
    writeText (file, text);
}

std::filesystem::path makeBundle (const std::filesystem::path& bundle, const BundleSpec& spec)
{
    writePropertyList (bundle / "Contents" / "Info.plist", spec.info, spec.format);
    // An empty string still makes an empty file; only an absent value leaves the executable out.
    if (spec.executable)
    {
        // Without the entry, the bundle's name less its extension is used: "Tool.app" gives
        // "Tool".
        auto name = spec.info.contains ("CFBundleExecutable") ? spec.info.at ("CFBundleExecutable") : bundle.stem().string();
        writeText (bundle / "Contents" / "MacOS" / name, *spec.executable);
    }
    return bundle;
}

void makeZip (const std::filesystem::path& archive, const std::vector<ZipMember>& members)
{
    auto list = nlohmann::json::array();
    for (const auto& member : members)
    {
        nlohmann::json item{{"name", member.name}};
        // One source is used for each member: link first, then file, then text, then zeros. A
        // member with none of them becomes an empty text.
        if (member.link)
            item["link"] = *member.link;
        else if (member.file)
            item["file"] = member.file->string();
        else if (member.zeros && ! member.text)
            item["zeros"] = *member.zeros;
        else
            item["text"] = member.text.value_or ("");
        if (member.declaredSize)
            item["declared"] = *member.declaredSize;
        if (member.fifo)
            item["fifo"] = true;
        list.push_back (item);
    }
    std::filesystem::create_directories (archive.parent_path());
    runOrThrow ({python, {TSH_TEST_SUPPORT_DIR "/make_zip.py", archive.string(), list.dump()}, false, true});
}

std::string fileText (const std::filesystem::path& file)
{
    std::ifstream in (file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}
} // namespace tsh::test
