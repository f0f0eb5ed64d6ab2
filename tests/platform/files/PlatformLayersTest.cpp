/*
 * Tests the layers that touch the system: property lists, SHA-256 of files and memory, work spread
 * over cores, child processes, folders and the batched reader of small files. Many tests compare
 * two routes to one answer, such as a lane against the plain digest, many files together against
 * each alone, or batched reads against single ones. The file tests build what they need in a
 * TempFolder of their own, including pipes, devices and links that must be refused without
 * waiting. patternedBytes, asBytes and hexOf serve the digest tests.
 */
#include "platform/files/FileBytes.h"
#include "platform/files/FileDigest.h"
#include "platform/files/Folders.h"
#include "platform/files/PlistShape.h"
#include "platform/files/PropertyList.h"
#include "platform/files/Sha256Lanes.h"
#include "platform/files/SmallFileReader.h"
#include "platform/processes/ChildProcess.h"
#include "platform/threads/Parallel.h"
#include "support/BundleFixture.h"
#include "support/HostileFiles.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <iostream>
#include <map>

#include <sys/stat.h>

namespace tsh
{
namespace
{
    using namespace test;

    TEST (PropertyList, ReadsXmlAndBinaryDictionaries)
    {
        TempFolder folder;
        // The last value holds an ampersand, angle brackets and a non-ASCII letter, so it returns
        // unchanged only if XML escaping and the text encoding of both formats are handled.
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
            // An absent key gives nullopt, which a caller can tell from an empty string.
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
        // All three entries count towards the size, though only one can be read as a string: the
        // integer is not converted to "2", and the array does not yield its inner "x".
        EXPECT_EQ (mixed->size(), 3u);
        EXPECT_EQ (mixed->string ("CFBundleShortVersionString"), std::nullopt);
        EXPECT_EQ (mixed->string ("CFBundleIdentifier"), std::nullopt);
        EXPECT_EQ (mixed->string ("CFBundleVersion"), "200");

        // Refused in turn: an empty dictionary, an array and a string at the top, XML cut short, a
        // binary header with nothing after it, a binary header with rubbish, no bytes at all, and
        // JSON. The rubbish literal has 19 characters, and the length 20 takes in its closing
        // null.
        for (const std::string& refused : std::vector<std::string>{
                 header + "<dict/></plist>", header + "<array><string>1.0</string></array></plist>",
                 header + "<string>1.0</string></plist>", header + "<dict><key>a</key>", std::string ("bplist00"),
                 std::string ("bplist00\xff\xff\xff garbage", 20), std::string(), std::string ("{\"a\": \"b\"}")})
            EXPECT_FALSE (PropertyList::parse (refused).has_value()) << refused;

        TempFolder folder;
        // A missing file and a folder both give nullopt rather than an exception.
        EXPECT_FALSE (PropertyList::read (folder / "missing.plist").has_value());
        EXPECT_FALSE (PropertyList::read (folder.path()).has_value());
    }

    TEST (FileDigest, KnownDigestsOfFiles)
    {
        TempFolder folder;
        auto empty = folder.write ("empty", "");
        auto abc = folder.write ("abc", "abc");
        EXPECT_EQ (sha256OfFile (empty).hex, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
        EXPECT_EQ (sha256OfFile (abc).hex, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
        EXPECT_EQ (sha256Hex ("abc", 3), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");

        // A larger file against the openssl tool.
        std::string big;
        // Counts upwards in steps of 7919 until the text reaches 3,000,000 bytes, so the content
        // is the same on each run but does not simply repeat one block.
        for (long long i = 0; big.size() < 3'000'000; ++i)
            big += std::to_string (i * 7919) + ",";
        auto bigFile = folder.write ("big", big);
        auto tool = runProcess ({"/usr/bin/openssl", {"dgst", "-sha256", "-r", bigFile.string()}, true});
        ASSERT_TRUE (tool.succeeded());
        // With -r the tool prints the digest first and the file name after it. 32 bytes make 64
        // hex digits, so the first 64 characters are the digest alone.
        EXPECT_EQ (sha256OfFile (bigFile).hex, tool.output.substr (0, 64));
    }

    TEST (FileDigest, OnlyRegularFilesAreReadAndNothingIsWaitedFor)
    {
        // A pipe with no writer would hold a blocking open for ever, and /dev/zero never ends: both
        // are refused at once, alone and among files hashed together.
        TempFolder folder;
        auto fifo = folder / "fifo";
        ASSERT_EQ (::mkfifo (fifo.c_str(), 0600), 0);
        auto zero = folder / "zero";
        // The device is reached through a symbolic link, so the refusal must rest on what the link
        // leads to.
        std::filesystem::create_symlink ("/dev/zero", zero);
        auto abc = folder.write ("abc", "abc");

        for (const auto& refused : {fifo, zero})
        {
            auto digest = sha256OfFile (refused);
            EXPECT_FALSE (digest.ok()) << refused;
            EXPECT_EQ (digest.error, std::make_error_code (std::errc::invalid_argument)) << refused;
        }

        // The good file stands after each refused one, so a result that slipped into a neighbour's
        // place would show.
        const std::vector<std::filesystem::path> together{fifo, abc, zero, abc};
        auto digests = sha256OfFiles (together);
        ASSERT_EQ (digests.size(), 4u);
        EXPECT_FALSE (digests[0].ok());
        EXPECT_EQ (digests[1].hex, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
        EXPECT_FALSE (digests[2].ok());
        EXPECT_EQ (digests[3].hex, digests[1].hex);
    }

    // Takes bits 13 to 20 of i times the multiplier plus the seed, so a failure can be repeated
    // from the size and seed alone. For i = 1 and seed 1 the sum is 2654435762; shifted it is
    // 324027, whose low byte is 187.
    std::string patternedBytes (size_t size, unsigned seed)
    {
        std::string bytes (size, '\0');
        for (size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<char> ((i * 2654435761u + seed) >> 13);
        return bytes;
    }

    // The span only points into the text, so the string must outlive it. substr cuts a count that
    // runs past the end down to what is left, which lets callers pass a step larger than the
    // remainder; a start beyond the end throws.
    std::span<const uint8_t> asBytes (const std::string& text, size_t from = 0, size_t count = std::string::npos)
    {
        auto view = std::string_view (text).substr (from, count);
        return {reinterpret_cast<const uint8_t*> (view.data()), view.size()};
    }

    // Writes the high half of each byte first, in lower case: 0xba gives 11 and 10, so "ba". The
    // text can then be compared directly with sha256Hex.
    std::string hexOf (const std::array<uint8_t, 32>& digest)
    {
        std::string hex;
        for (auto byte : digest)
            hex += "0123456789abcdef"[byte >> 4], hex += "0123456789abcdef"[byte & 15];
        return hex;
    }

    TEST (Sha256Lane, AgreesWithOpenSslAtEveryPaddingBoundary)
    {
        // The lanes need processor instructions that a test machine may lack, so the test is
        // skipped there instead of failing.
        if (! Sha256Lane::available())
            GTEST_SKIP() << "this processor has no SHA instructions";

        // Lengths around the block size and the place where the length must move to a second block,
        // each fed whole and in uneven pieces.
        for (size_t size : {0, 1, 3, 55, 56, 57, 63, 64, 65, 119, 120, 127, 128, 129, 1000, 100'003})
        {
            // SHA-256 padding adds at least 9 bytes, one marker byte and 8 for the length. 55 + 9
            // = 64 still fits one block and 56 needs a second; likewise 119 + 9 = 128 fits two and
            // 120 needs a third.
            const auto message = patternedBytes (size, 1);
            const auto expected = sha256Hex (message.data(), message.size());

            Sha256Lane whole;
            whole.update (asBytes (message));
            EXPECT_EQ (hexOf (whole.finish()), expected) << size;

            Sha256Lane pieces;
            // Pieces of 1, 4, 13, 40, 121 and so on end inside blocks, so bytes have to be carried
            // between updates. For size 64 the first four reach 58 and the next is cut to 6. Size
            // 0 gets no update at all, so finish must also work on an unused lane.
            for (size_t at = 0, step = 1; at < size; at += step, step = step * 3 + 1)
                pieces.update (asBytes (message, at, step));
            EXPECT_EQ (hexOf (pieces.finish()), expected) << size << " in pieces";
        }
    }

    TEST (Sha256Lane, ComputationsInStepStayIndependent)
    {
        if (! Sha256Lane::available())
            GTEST_SKIP() << "this processor has no SHA instructions";

        // Unequal messages fed in unequal pieces, from one computation up to the most at once:
        // blocks in step, partial blocks and tails alone, lanes that run out before the others.
        for (size_t count = 1; count <= Sha256Lane::maxTogether; ++count)
        {
            std::vector<std::string> messages;
            // Lane 0 gets 300,001 bytes, lane 1 258,990 and lane 2 217,979, so the lanes run out
            // at different times.
            for (size_t i = 0; i < count; ++i)
                messages.push_back (patternedBytes (300'001 - i * 41'011, static_cast<unsigned> (i)));
            std::vector<Sha256Lane> lanes (count);
            std::vector<size_t> at (count, 0);

            for (size_t round = 0;; ++round)
            {
                std::vector<Sha256Lane::Step> steps;
                for (size_t i = 0; i < count; ++i)
                {
                    // In round 0 lane 0 gets 1000 bytes and lane 1 gets 5093, and each round adds
                    // 61. Neither is a multiple of 64, so the lanes hold partial blocks of
                    // different lengths.
                    const size_t step = 1000 + round * 61 + i * 4093;
                    // A finished lane is left out of the round, while the others go on. The min
                    // below keeps its position at the end of its message, and the loop stops once
                    // no lane has a step.
                    if (at[i] < messages[i].size())
                        steps.push_back ({lanes[i], asBytes (messages[i], at[i], step)});
                    at[i] = std::min (messages[i].size(), at[i] + step);
                }
                if (steps.empty())
                    break;
                Sha256Lane::updateTogether (steps);
            }
            // finish is called only after all lanes are fed, so a state mixed up between lanes
            // gives a wrong digest here.
            for (size_t i = 0; i < count; ++i)
                EXPECT_EQ (hexOf (lanes[i].finish()), sha256Hex (messages[i].data(), messages[i].size()))
                    << count << " lanes, message " << i;
        }
    }

    TEST (FileDigest, ManyFilesAtOnceGiveEachFilesOwnAnswerInOrder)
    {
        TempFolder folder;
        std::vector<std::filesystem::path> files;
        for (size_t size : {0, 3, (1 << 20) + 17, 2'500'000, 64, 5'000'001, 1 << 20})
            files.push_back (
                folder.write ("f" + std::to_string (files.size()), patternedBytes (size, static_cast<unsigned> (size))));
        // The order of the two inserts matters: the folder's index 5 counts the missing file
        // already put in at 2. The checks on digests 2 and 5 below rely on these places.
        files.insert (files.begin() + 2, folder / "missing");
        files.insert (files.begin() + 5, folder.path());

        const auto digests = sha256OfFiles (files);
        ASSERT_EQ (digests.size(), files.size());
        for (size_t i = 0; i < files.size(); ++i)
        {
            // Digest and error are both compared, so a failed file must give the same reason in a
            // group as alone.
            const auto alone = sha256OfFile (files[i]);
            EXPECT_EQ (digests[i].hex, alone.hex) << files[i];
            EXPECT_EQ (digests[i].error, alone.error) << files[i];
        }
        EXPECT_EQ (digests[2].error, std::make_error_code (std::errc::no_such_file_or_directory));
        EXPECT_EQ (digests[5].error, std::make_error_code (std::errc::is_a_directory));
        // No files is a valid request and gives an empty result.
        EXPECT_TRUE (sha256OfFiles ({}).empty());
    }

    TEST (Parallel, EveryItemOnceAndTheFirstFailureHandedBack)
    {
        std::atomic<size_t> next{0};
        std::vector<std::atomic<int>> visits (10'000);
        runOnCores (visits.size(),
                    [&]
                    {
                        // Workers share one counter, and fetch_add hands each index to one worker
                        // only. Each worker stops when it draws an index past the end. A count
                        // other than 1 would mean a lost item or a return before the workers were
                        // done.
                        for (size_t i; (i = next.fetch_add (1)) < visits.size();)
                            ++visits[i];
                    });
        EXPECT_TRUE (std::all_of (visits.begin(), visits.end(), [] (const auto& v) { return v == 1; }));

        std::atomic<int> finished{0};
        // The exception is thrown inside the work function but must reach the caller of
        // runOnCores. How many calls start before that is left open, so only at least one is
        // required.
        EXPECT_THROW (runOnCores (8,
                                  [&]
                                  {
                                      ++finished;
                                      throw std::runtime_error ("no");
                                  }),
                      std::runtime_error);
        EXPECT_GE (finished.load(), 1);
    }

    TEST (FileDigest, UnreadableFilesGiveTheirError)
    {
        TempFolder folder;
        auto missing = sha256OfFile (folder / "missing");
        EXPECT_FALSE (missing.ok());
        EXPECT_EQ (missing.error, std::make_error_code (std::errc::no_such_file_or_directory));

        // A folder has an error of its own, unlike the pipe and the device above, which give
        // invalid_argument.
        auto directory = sha256OfFile (folder.path());
        EXPECT_FALSE (directory.ok());
        EXPECT_EQ (directory.error, std::make_error_code (std::errc::is_a_directory));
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
        // plist and dict enclose the arrays and a string in the innermost adds one more, so
        // deepestTree - 3 arrays reach at most deepestTree open elements, while deepestTree arrays
        // reach two more. At 15 bytes a level, 60,000 levels take only about 900,000 bytes.
        // Fillers recur at each level, so counting their tags would soon pass the bound.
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

    TEST (ChildProcess, AFileSizeLimitStopsTheWriteNotTheProgram)
    {
        TempFolder folder;
        const auto file = (folder / "written").string();
        // The first argument after the script becomes $0, so the path reaches the shell without
        // being pasted into the script text.
        ProcessRequest request{"/bin/sh", {"-c", "head -c 5000 /dev/zero > \"$0\"; echo \"head: $?\"", file}, true};
        request.largestFileWritten = 1000;
        auto limited = runProcess (request);
        ASSERT_TRUE (limited.launched());
        // The bytes up to the limit stay in the file; only what goes beyond them is lost.
        EXPECT_EQ (std::filesystem::file_size (file), 1000u);
        EXPECT_NE (limited.output, "head: 0\n"); // the write failed, and the tool said so
        EXPECT_EQ (limited.exitStatus, 0);       // no signal ended the shell

        // A limit equal to the size lets the whole write through. The shell's redirection empties
        // the file first, so the 1000 bytes of the first run do not add to the count.
        request.largestFileWritten = 5000;
        EXPECT_EQ (runProcess (request).output, "head: 0\n");
        EXPECT_EQ (std::filesystem::file_size (file), 5000u);

        request.program = "/no/such/tool";
        EXPECT_EQ (runProcess (request).launchError, std::make_error_code (std::errc::no_such_file_or_directory));
    }

    TEST (ChildProcess, ArgumentsReachTheProgramUnchangedWithoutAShell)
    {
        const std::vector<std::string> arguments{"plain", "two words", "$(touch /tmp/never)", "; rm -rf /", "*", ""};
        // "sh" fills $0, so the arguments under test start at $1 and "$@" passes each on as one
        // word. The script prints one per line, writes to the error stream and exits with 3.
        std::vector<std::string> argv{"-c", "printf '%s\\n' \"$@\"; echo oops >&2; exit 3", "sh"};
        argv.insert (argv.end(), arguments.begin(), arguments.end());

        auto result = runProcess ({"/bin/sh", argv, true, true});
        ASSERT_TRUE (result.launched());
        EXPECT_EQ (result.exitStatus, 3);
        // A program that ran but exited with another status than 0 counts as launched, not as
        // succeeded.
        EXPECT_FALSE (result.succeeded());
        // The empty argument still arrives, as the blank line at the end. A shell reading the
        // arguments would have expanded the star and run the commands.
        EXPECT_EQ (result.output, "plain\ntwo words\n$(touch /tmp/never)\n; rm -rf /\n*\n\n");
        EXPECT_EQ (result.errors, "oops\n");
    }

    TEST (ChildProcess, ExitStatusSignalsLaunchErrorsAndLargeOutput)
    {
        EXPECT_EQ (runProcess ({"/bin/true", {}}).exitStatus, 0);
        EXPECT_TRUE (runProcess ({"/bin/true", {}}).succeeded());
        EXPECT_EQ (runProcess ({"/bin/false", {}}).exitStatus, 1);

        // The shell sends the signal to itself. A program ended by a signal has no exit status, so
        // callers must look at both fields.
        auto killed = runProcess ({"/bin/sh", {"-c", "kill -TERM $$"}});
        EXPECT_EQ (killed.exitStatus, std::nullopt);
        EXPECT_EQ (killed.signal, SIGTERM);

        auto missing = runProcess ({"/no/such/tool", {}});
        EXPECT_FALSE (missing.launched());
        EXPECT_EQ (missing.launchError, std::make_error_code (std::errc::no_such_file_or_directory));

        // Not looked up on PATH: a bare name is not a program.
        EXPECT_FALSE (runProcess ({"true", {}}).launched());

        // Both streams at once, more than a pipe holds, must not stall either side.
        auto loud = runProcess ({"/bin/sh", {"-c", "head -c 300000 /dev/zero; head -c 200000 /dev/zero >&2"}, true, true});
        // The shell writes all of its output before any errors, and both amounts exceed the 65,536
        // bytes a Linux pipe holds by default. A parent that drained the error pipe to its end
        // first would wait for ever.
        EXPECT_EQ (loud.output.size(), 300'000u);
        EXPECT_EQ (loud.errors.size(), 200'000u);

        // Standard input is empty, so a tool that asks a question gets no answer and goes on.
        auto asks = runProcess ({"/bin/sh", {"-c", "read answer; echo \"[$answer]\""}, true});
        // read meets the end of input at once and leaves the variable empty, so the brackets hold
        // nothing.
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
        // An empty file gives an empty string; nullopt is kept for what cannot be read as a
        // regular file.
        EXPECT_EQ (open.readRegularFile ("empty"), "");
        EXPECT_EQ (open.readRegularFile ("Folder.vst3"), std::nullopt);
        EXPECT_EQ (open.readRegularFile ("pipe"), std::nullopt); // returns at once: a pipe is not read
        EXPECT_EQ (open.readRegularFile ("missing"), std::nullopt);
        // Echo.vst3, empty, Folder.vst3 and pipe: the listing stays at one level and includes
        // entries that cannot be read.
        EXPECT_EQ (open.list().size(), 4u);
        EXPECT_EQ (readRegularFile (folder / "Plug-Ins/Echo.vst3/Contents/Info.plist"), "list bytes");
        // A file over the size the caller allows is not read at all.
        EXPECT_EQ (open.readRegularFile ("Echo.vst3/Contents/Info.plist", 10), "list bytes");
        // "list bytes" is 10 bytes long, so a limit of 10 admits it and 9 does not. The answer is
        // nullopt, never a shortened text.
        EXPECT_EQ (open.readRegularFile ("Echo.vst3/Contents/Info.plist", 9), std::nullopt);

        // A folder that cannot be opened does not throw; it lists nothing and reads nothing.
        OpenFolder missing (folder / "missing");
        EXPECT_FALSE (missing.isOpen());
        EXPECT_TRUE (missing.list().empty());
        EXPECT_EQ (missing.readRegularFile ("anything"), std::nullopt);
    }

    TEST (SmallFileReader, ReadsWhatReadingOneByOneReadsInBatchesOrNot)
    {
        TempFolder folder;
        // Maps each name to the bytes a reader must hand over, or nullopt for none. The sized
        // files use a letter chosen by size, 'n' for 4095 and 'o' for 4096, so swapped buffers
        // show. Of the 150 small ones, those with i % 7 == 3 are never created, which makes 21
        // gaps.
        std::map<std::string, std::optional<std::string>> expected{
            {"Echo.vst3/Contents/Info.plist", "list bytes"},
            {"empty", ""},
            {"Folder.vst3", std::nullopt},
            {"pipe", std::nullopt},      // answered at once: a pipe is not read
            {"held pipe", std::nullopt}, // a writer holds it open and never writes: not waited for
            {"missing", std::nullopt},
            {"link", "list bytes"},
            {"device", std::nullopt},
            {"loop", std::nullopt},
            {"empty/Info.plist", std::nullopt}, // through a file, not a folder
        };
        // Sizes around the buffers a batch reads into, and well beyond them.
        for (size_t size : {4095, 4096, 16383, 16384, 16385, 65536, 200'000})
            expected["sized-" + std::to_string (size)] = std::string (size, static_cast<char> ('a' + size % 26));
        // More files than one batch holds, some missing, so that batches and slots are reused.
        for (int i = 0; i < 150; ++i)
            expected["many/" + std::to_string (i)] =
                i % 7 == 3 ? std::nullopt : std::optional<std::string> ("file " + std::to_string (i));

        // The link has expected bytes but must not be written as a plain file, since it is created
        // as a symbolic link below.
        for (const auto& [name, bytes] : expected)
            if (bytes && name != "link" && name != "loop")
                folder.write ("Plug-Ins/" + name, *bytes);
        std::filesystem::create_directories (folder / "Plug-Ins/Folder.vst3");
        ASSERT_EQ (::mkfifo ((folder / "Plug-Ins/pipe").c_str(), 0600), 0);
        makeFifo (folder / "Plug-Ins/held pipe");
        // Declared at test scope, so it outlasts all three readers.
        FifoWriter silentWriter (folder / "Plug-Ins/held pipe");
        std::filesystem::create_symlink ("Echo.vst3/Contents/Info.plist", folder / "Plug-Ins/link");
        std::filesystem::create_symlink ("/dev/null", folder / "Plug-Ins/device");
        std::filesystem::create_symlink ("loop", folder / "Plug-Ins/loop");

        // The entries in files point to these two objects, so both must live until the reading is
        // done.
        OpenFolder open (folder / "Plug-Ins"), notOpen (folder / "missing");
        std::vector<FileInFolder> files;
        for (const auto& entry : expected)
            files.push_back ({&open, entry.first});
        // The same relative path exists in the open folder, so an answer here would mean that the
        // wrong folder was used.
        files.push_back ({&notOpen, "Echo.vst3/Contents/Info.plist"});

        // The third reader's ring loses the first batch's completions part-way, as a kernel can:
        // that batch and every later one are read one by one, and nothing is thrown.
        for (auto method : {SmallFileReader::Method::batched, SmallFileReader::Method::oneCallPerStep,
                            SmallFileReader::Method::batchedLosingCompletions})
        {
            SmallFileReader reader (method);
            // A system may refuse io_uring. The test then still runs, and the batched readers have
            // to give the same answers by single reads.
            if (method != SmallFileReader::Method::oneCallPerStep && ! reader.batches())
                std::cout << "io_uring is refused here: the batched reader reads one by one\n";
            // Noted before reading, because a ring that fails during read changes what batches()
            // returns.
            const bool ringAtStart = reader.batches();

            std::vector<int> timesReceived (files.size());
            std::vector<std::optional<std::string>> received (files.size());
            reader.read (files,
                         [&] (size_t index, std::optional<std::string_view> bytes)
                         {
                             // The index tells which file an answer belongs to, so no order of
                             // answers is assumed. ASSERT leaves only this callback, but it does
                             // so before the vectors are touched.
                             ASSERT_LT (index, files.size());
                             ++timesReceived[index];
                             // The callback gets a view, so the bytes are copied for the
                             // comparison after read returns.
                             received[index] = bytes ? std::optional<std::string> (*bytes) : std::nullopt;
                         });

            for (size_t i = 0; i < files.size(); ++i)
            {
                const bool inOpenFolder = files[i].folder == &open;
                // Exactly once: a file dropped when the ring fails would count 0, and one read
                // again after it was already answered would count 2.
                EXPECT_EQ (timesReceived[i], 1) << files[i].relative;
                EXPECT_EQ (received[i], inOpenFolder ? expected.at (files[i].relative) : std::nullopt)
                    << files[i].relative << (reader.batches() ? " (batched)" : " (one by one)");
            }
            // Only the reader whose ring failed has stopped batching.
            EXPECT_EQ (reader.batches(), ringAtStart && method == SmallFileReader::Method::batched);
        }
    }

    TEST (Folders, UniqueTemporaryFoldersAndLinkFreePaths)
    {
        TempFolder folder;
        // Copied into a string, because setenv may invalidate the pointer that getenv returned.
        auto previous = std::getenv ("TMPDIR") ? std::string (std::getenv ("TMPDIR")) : std::string();
        setenv ("TMPDIR", folder.path().c_str(), 1);
        auto first = makeUniqueTemporaryFolder();
        auto second = makeUniqueTemporaryFolder();
        // Restored before the first check, so a failing assertion cannot leave later tests with a
        // deleted folder as TMPDIR. An empty old value is treated as unset.
        previous.empty() ? unsetenv ("TMPDIR") : setenv ("TMPDIR", previous.c_str(), 1);

        EXPECT_EQ (first.parent_path(), folder.path());
        EXPECT_NE (first, second);
        // The struct keyword is needed because a function is also called stat; the braces set all
        // fields to zero.
        struct stat status
        {
        };
        ASSERT_EQ (::stat (first.c_str(), &status), 0);
        // The mask drops the file type bits. 0700 means that only the owner may list, enter or
        // change the folder.
        EXPECT_EQ (status.st_mode & 0777, 0700u);

        std::filesystem::create_directories (folder / "real/inner");
        std::filesystem::create_directory_symlink (folder / "real", folder / "link");
        EXPECT_TRUE (pathHasNoLinks (folder / "real/inner"));
        // A link counts wherever it stands in the path, in the middle or at the end. A missing
        // path is refused too, since nothing can be shown about it.
        EXPECT_FALSE (pathHasNoLinks (folder / "link/inner"));
        EXPECT_FALSE (pathHasNoLinks (folder / "link"));
        EXPECT_FALSE (pathHasNoLinks (folder / "missing"));

        auto entries = listFolder (folder.path());
        std::vector<std::string> names;
        for (const auto& entry : entries)
            names.push_back (entry.name + (entry.symbolicLink ? "@" : ""));
        std::vector<std::string> expected{first.filename().string(), second.filename().string(), "link@", "real"};
        std::sort (expected.begin(), expected.end());
        // The names are compared as listFolder returned them, so it must sort by name. The inner
        // folder does not appear, because only one level is listed.
        EXPECT_EQ (names, expected);
        EXPECT_TRUE (listFolder (folder / "missing").empty());

        // The folder still holds inner, so the removal has to be recursive.
        removeFolderQuietly (folder / "real");
        EXPECT_FALSE (std::filesystem::exists (folder / "real"));
        removeFolderQuietly (folder / "real"); // already gone: no complaint
    }
} // namespace
} // namespace tsh
