/*
 * Runs the platform helpers against real files, pipes and processes: property lists, SHA-256
 * digests, child processes and folder access. Expected results are fixed values or, for large
 * input, the answer of the openssl tool. The failures provoked here come back as values, such as
 * an empty optional, an error code or an empty list. The tests share no objects, but one changes
 * TMPDIR for the whole process and has to put it back.
 */
#include "platform/ChildProcess.h"
#include "platform/FileBytes.h"
#include "platform/FileDigest.h"
#include "platform/Folders.h"
#include "platform/PropertyList.h"
#include "support/BundleFixture.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <thread>

#include <sys/stat.h>

namespace tsh
{
namespace
{
    using namespace test;

    TEST (PropertyList, ReadsXmlAndBinaryDictionaries)
    {
        TempFolder folder;
        // The ampersand and angle bracket must be escaped in XML, and the accented letter is
        // stored differently in the binary form, so CFBundleName fails if either path mishandles
        // text.
        const std::map<std::string, std::string> entries { { "CFBundleIdentifier", "audio.tindle.kelphall" },
                                                           { "CFBundleShortVersionString", "2.1.0" },
                                                           { "CFBundleName", "Kelp Hall & Co <\u00e9>" } };
        for (auto format : { PlistFormat::xml, PlistFormat::binary })
        {
            auto file = folder / (format == PlistFormat::xml ? "xml.plist" : "binary.plist");
            writePropertyList (file, entries, format);
            auto list = PropertyList::read (file);
            ASSERT_TRUE (list.has_value()) << file;
            EXPECT_EQ (list->size(), 3u);
            for (const auto& [key, value] : entries)
                EXPECT_EQ (list->string (key), value) << key;
            EXPECT_EQ (list->string ("CFBundleVersion"), std::nullopt);
        }
    }

    TEST (PropertyList, OnlyStringsAreStringsAndOnlyDictionariesCount)
    {
        const std::string header = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">";
        // Three keys with three kinds of value: size() counts them all, while string() answers
        // only for a real string, so the integer 2 does not become "2".
        auto mixed = PropertyList::parse (header + "<dict><key>CFBundleShortVersionString</key><integer>2</integer>"
                                                   "<key>CFBundleVersion</key><string>200</string>"
                                                   "<key>CFBundleIdentifier</key><array><string>x</string></array></dict></plist>");
        ASSERT_TRUE (mixed.has_value());
        EXPECT_EQ (mixed->size(), 3u);
        EXPECT_EQ (mixed->string ("CFBundleShortVersionString"), std::nullopt);
        EXPECT_EQ (mixed->string ("CFBundleIdentifier"), std::nullopt);
        EXPECT_EQ (mixed->string ("CFBundleVersion"), "200");

        // An empty dictionary is refused like a wrong root type, a truncated document or JSON. The
        // length 20 takes the 19 characters of the garbage literal plus its terminating zero byte.
        for (const std::string& refused : std::vector<std::string> { header + "<dict/></plist>", header + "<array><string>1.0</string></array></plist>",
                                           header + "<string>1.0</string></plist>", header + "<dict><key>a</key>", std::string ("bplist00"),
                                           std::string ("bplist00\xff\xff\xff garbage", 20), std::string(), std::string ("{\"a\": \"b\"}") })
            EXPECT_FALSE (PropertyList::parse (refused).has_value()) << refused;

        TempFolder folder;
        EXPECT_FALSE (PropertyList::read (folder / "missing.plist").has_value());
        EXPECT_FALSE (PropertyList::read (folder.path()).has_value());
    }

    TEST (FileDigest, KnownDigestsOfFilesAndPipes)
    {
        TempFolder folder;
        auto empty = folder.write ("empty", "");
        auto abc = folder.write ("abc", "abc");
        EXPECT_EQ (sha256OfFile (empty).hex, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
        EXPECT_EQ (sha256OfFile (abc).hex, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
        EXPECT_EQ (sha256Hex ("abc", 3), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");

        // A larger file against the openssl tool, and the same bytes through a pipe.
        std::string big;
        // Builds "0,7919,15838," and so on up to 3,000,000 characters. The numbers never repeat,
        // so a digest that dropped or swapped a block of input would differ.
        for (long long i = 0; big.size() < 3'000'000; ++i)
            big += std::to_string (i * 7919) + ",";
        auto bigFile = folder.write ("big", big);
        // With -r the tool prints the digest before the file name, so the first 64 characters of
        // its output are the hex digest.
        auto tool = runProcess ({ "/usr/bin/openssl", { "dgst", "-sha256", "-r", bigFile.string() }, true });
        ASSERT_TRUE (tool.succeeded());
        EXPECT_EQ (sha256OfFile (bigFile).hex, tool.output.substr (0, 64));

        auto fifo = folder / "fifo";
        ASSERT_EQ (::mkfifo (fifo.c_str(), 0600), 0);
        // Opening a FIFO blocks until the other end is opened, so writing needs its own thread
        // while sha256OfFile reads. The temporary stream closes at the end of the statement, which
        // gives the reader its end of file.
        std::thread writer ([&] { std::ofstream (fifo, std::ios::binary) << big; });
        auto piped = sha256OfFile (fifo);
        writer.join();
        EXPECT_EQ (piped.hex, tool.output.substr (0, 64));
    }

    TEST (FileDigest, UnreadableFilesGiveTheirError)
    {
        TempFolder folder;
        auto missing = sha256OfFile (folder / "missing");
        EXPECT_FALSE (missing.ok());
        EXPECT_EQ (missing.error, std::make_error_code (std::errc::no_such_file_or_directory));

        auto directory = sha256OfFile (folder.path());
        EXPECT_FALSE (directory.ok());
        EXPECT_EQ (directory.error, std::make_error_code (std::errc::is_a_directory));
    }

    TEST (ChildProcess, ArgumentsReachTheProgramUnchangedWithoutAShell)
    {
        const std::vector<std::string> arguments { "plain", "two words", "$(touch /tmp/never)", "; rm -rf /", "*", "" };
        // After -c come the script, then "sh" as $0, then the arguments as $1 onward. "$@" passes
        // each on as one word and printf gives each a line, so the final empty argument shows as
        // an empty line.
        std::vector<std::string> argv { "-c", "printf '%s\\n' \"$@\"; echo oops >&2; exit 3", "sh" };
        argv.insert (argv.end(), arguments.begin(), arguments.end());

        auto result = runProcess ({ "/bin/sh", argv, true, true });
        ASSERT_TRUE (result.launched());
        EXPECT_EQ (result.exitStatus, 3);
        EXPECT_FALSE (result.succeeded());
        EXPECT_EQ (result.output, "plain\ntwo words\n$(touch /tmp/never)\n; rm -rf /\n*\n\n");
        EXPECT_EQ (result.errors, "oops\n");
    }

    TEST (ChildProcess, ExitStatusSignalsLaunchErrorsAndLargeOutput)
    {
        EXPECT_EQ (runProcess ({ "/bin/true", {} }).exitStatus, 0);
        EXPECT_TRUE (runProcess ({ "/bin/true", {} }).succeeded());
        EXPECT_EQ (runProcess ({ "/bin/false", {} }).exitStatus, 1);

        // $$ is the shell's own process id, so it dies by the signal: there is no exit status,
        // only a signal number.
        auto killed = runProcess ({ "/bin/sh", { "-c", "kill -TERM $$" } });
        EXPECT_EQ (killed.exitStatus, std::nullopt);
        EXPECT_EQ (killed.signal, SIGTERM);

        auto missing = runProcess ({ "/no/such/tool", {} });
        EXPECT_FALSE (missing.launched());
        EXPECT_EQ (missing.launchError, std::make_error_code (std::errc::no_such_file_or_directory));

        // Not looked up on PATH: a bare name is not a program.
        EXPECT_FALSE (runProcess ({ "true", {} }).launched());

        // Both streams at once, more than a pipe holds, must not stall either side.
        auto loud = runProcess ({ "/bin/sh", { "-c", "head -c 300000 /dev/zero; head -c 200000 /dev/zero >&2" }, true, true });
        // The shell keeps standard output open while it fills standard error. A parent that read
        // the first stream to its end before touching the second would wait forever once the
        // second pipe was full.
        EXPECT_EQ (loud.output.size(), 300'000u);
        EXPECT_EQ (loud.errors.size(), 200'000u);

        // Standard input is empty, so a tool that asks a question gets no answer and goes on.
        auto asks = runProcess ({ "/bin/sh", { "-c", "read answer; echo \"[$answer]\"" }, true });
        EXPECT_EQ (asks.output, "[]\n");
    }

    TEST (Folders, FilesReadRelativeToAnOpenFolder)
    {
        TempFolder folder;
        folder.write ("Plug-Ins/Echo.vst3/Contents/Info.plist", "list bytes");
        folder.write ("Plug-Ins/empty", "");
        std::filesystem::create_directories (folder / "Plug-Ins/Folder.vst3");
        ASSERT_EQ (::mkfifo ((folder / "Plug-Ins/pipe").c_str(), 0600), 0);

        OpenFolder open (folder / "Plug-Ins");
        ASSERT_TRUE (open.isOpen());
        EXPECT_EQ (open.readRegularFile ("Echo.vst3/Contents/Info.plist"), "list bytes");
        // An empty file gives an empty string, which differs from the nullopt of something that
        // cannot be read.
        EXPECT_EQ (open.readRegularFile ("empty"), "");
        EXPECT_EQ (open.readRegularFile ("Folder.vst3"), std::nullopt);
        EXPECT_EQ (open.readRegularFile ("pipe"), std::nullopt); // returns at once: a pipe is not read
        EXPECT_EQ (open.readRegularFile ("missing"), std::nullopt);
        // Echo.vst3, empty, Folder.vst3 and pipe: the listing counts entries of every kind, not
        // just readable files.
        EXPECT_EQ (open.list().size(), 4u);
        EXPECT_EQ (readRegularFile (folder / "Plug-Ins/Echo.vst3/Contents/Info.plist"), "list bytes");

        OpenFolder missing (folder / "missing");
        EXPECT_FALSE (missing.isOpen());
        EXPECT_TRUE (missing.list().empty());
        EXPECT_EQ (missing.readRegularFile ("anything"), std::nullopt);
    }

    TEST (Folders, UniqueTemporaryFoldersAndLinkFreePaths)
    {
        TempFolder folder;
        // The value is copied because setenv may invalidate the pointer from getenv. An empty
        // string stands for a variable that was not set.
        auto previous = std::getenv ("TMPDIR") ? std::string (std::getenv ("TMPDIR")) : std::string();
        setenv ("TMPDIR", folder.path().c_str(), 1);
        auto first = makeUniqueTemporaryFolder();
        auto second = makeUniqueTemporaryFolder();
        // Restored before the first assertion, since a failing ASSERT returns from the test at
        // once and would leave TMPDIR changed for later tests.
        previous.empty() ? unsetenv ("TMPDIR") : setenv ("TMPDIR", previous.c_str(), 1);

        EXPECT_EQ (first.parent_path(), folder.path());
        EXPECT_NE (first, second);
        struct stat status {};
        ASSERT_EQ (::stat (first.c_str(), &status), 0);
        EXPECT_EQ (status.st_mode & 0777, 0700u);

        std::filesystem::create_directories (folder / "real/inner");
        std::filesystem::create_directory_symlink (folder / "real", folder / "link");
        EXPECT_TRUE (pathHasNoLinks (folder / "real/inner"));
        // The path leads to an existing folder, but a link in the middle is enough for a false
        // answer.
        EXPECT_FALSE (pathHasNoLinks (folder / "link/inner"));
        EXPECT_FALSE (pathHasNoLinks (folder / "link"));
        EXPECT_FALSE (pathHasNoLinks (folder / "missing"));

        auto entries = listFolder (folder.path());
        std::vector<std::string> names;
        for (const auto& entry : entries)
            names.push_back (entry.name + (entry.symbolicLink ? "@" : ""));
        // The temporary names are unpredictable, so the expected list is sorted here. The names
        // from listFolder are not, which means listFolder itself must return them in order.
        std::vector<std::string> expected { first.filename().string(), second.filename().string(), "link@", "real" };
        std::sort (expected.begin(), expected.end());
        EXPECT_EQ (names, expected);
        EXPECT_TRUE (listFolder (folder / "missing").empty());

        removeFolderQuietly (folder / "real");
        EXPECT_FALSE (std::filesystem::exists (folder / "real"));
        removeFolderQuietly (folder / "real"); // already gone: no complaint
    }
} // namespace
} // namespace tsh
