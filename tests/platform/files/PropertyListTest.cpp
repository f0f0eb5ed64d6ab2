/*
 * Tests how property lists are read from files and from text in memory. One test writes the same
 * entries as XML and as binary and expects equal answers, one feeds lists of the wrong shape or
 * cut short, and one builds deeply nested lists around the bound deepestTree. A refused list shows
 * as an empty optional, so each test checks has_value before asking for size or strings.
 */
#include "platform/files/PropertyList.h"
#include "platform/files/PlistShape.h"
#include "support/BundleFixture.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace tsh
{
namespace
{
    using namespace test;

    TEST (PropertyList, ReadsXmlAndBinaryDictionaries)
    {
        TempFolder folder;
        // The three values must come back alike from both formats; the name needs escaping in XML
        // and holds a letter outside ASCII.
        const std::map<std::string, std::string> entries{{"CFBundleIdentifier", "audio.tindle.kelphall"},
                                                         {"CFBundleShortVersionString", "2.1.0"},
                                                         {"CFBundleName", "Kelp Hall & Co <\u00e9>"}};
        for (auto format : {PlistFormat::xml, PlistFormat::binary})
        {
            auto file = folder / (format == PlistFormat::xml ? "xml.plist" : "binary.plist");
            writePropertyList (file, entries, format);
            auto list = PropertyList::read (file);
            ASSERT_TRUE (list.has_value()) << file;
            EXPECT_EQ (list->size(), 3u);
            for (const auto& [key, value] : entries)
                EXPECT_EQ (list->string (key.c_str()), value) << key;
            EXPECT_EQ (list->string ("CFBundleVersion"), std::nullopt);
        }
    }

    TEST (PropertyList, OnlyStringsAreStringsAndOnlyDictionariesCount)
    {
        const std::string header = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">";
        auto mixed =
            PropertyList::parse (header + "<dict><key>CFBundleShortVersionString</key><integer>2</integer>"
                                          "<key>CFBundleVersion</key><string>200</string>"
                                          "<key>CFBundleIdentifier</key><array><string>x</string></array></dict></plist>");
        ASSERT_TRUE (mixed.has_value());
        // size counts entries of each type, while string answers only for real strings, so here
        // one key of three gives a value.
        EXPECT_EQ (mixed->size(), 3u);
        EXPECT_EQ (mixed->string ("CFBundleShortVersionString"), std::nullopt);
        EXPECT_EQ (mixed->string ("CFBundleIdentifier"), std::nullopt);
        EXPECT_EQ (mixed->string ("CFBundleVersion"), "200");

        // A list needs a dictionary with at least one entry at the top. Text that stops inside the
        // dictionary and a binary header without a usable body are refused like foreign formats.
        for (const std::string& refused : std::vector<std::string>{
                 header + "<dict/></plist>", header + "<array><string>1.0</string></array></plist>",
                 header + "<string>1.0</string></plist>", header + "<dict><key>a</key>", std::string ("bplist00"),
                 std::string ("bplist00\xff\xff\xff garbage", 20), std::string(), std::string ("{\"a\": \"b\"}")})
            EXPECT_FALSE (PropertyList::parse (refused).has_value()) << refused;

        TempFolder folder;
        EXPECT_FALSE (PropertyList::read (folder / "missing.plist").has_value());
        // Reading a folder as a list fails in the same way as reading a missing file.
        EXPECT_FALSE (PropertyList::read (folder.path()).has_value());
    }

    TEST (PropertyList, NestingBeyondAnyBundlesIsRefusedBeforeParsing)
    {
        // The parser recurses into every level; a thread with a small stack dies on a list a few
        // tens of thousands deep, which fits in far less than the largest file read.
        auto nested = [] (size_t depth, const std::string& filler = "")
        {
            std::string list = "<?xml version=\"1.0\"?>\n<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"x\">\n"
                               "<plist version=\"1.0\"><dict><key>CFBundleShortVersionString</key><string>1.0</string>"
                               "<key>x</key>";
            for (size_t i = 0; i < depth; ++i)
                list += "<array>" + filler;
            list += "<true/>";
            for (size_t i = 0; i < depth; ++i)
                list += "</array>";
            return list + "</dict></plist>";
        };
        struct Case
        {
            const char* why;
            std::string list;
            bool parses;
        };
        // With plist, dict and a string inside the innermost array, deepestTree - 3 arrays come to
        // deepestTree open elements. The rows with fillers keep that depth but add tags that a
        // plain count of opening tags would take for levels.
        const Case cases[] = {
            {"nested a few levels", nested (10), true},
            {"nested just within the bound", nested (deepestTree - 3), true},
            {"nested past the bound", nested (deepestTree), false},
            {"nested 60,000 deep", nested (60'000), false},
            {"tags in comments and CDATA are no levels",
             nested (deepestTree - 3, "<!-- <array><array> --><string><![CDATA[<array>]]></string>"), true},
            {"empty elements are no levels", nested (deepestTree - 3, "<array/><dict/>"), true},
        };
        for (const auto& c : cases)
            EXPECT_EQ (PropertyList::parse (c.list).has_value(), c.parses) << c.why;
    }
} // namespace
} // namespace tsh
