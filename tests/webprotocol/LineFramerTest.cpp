// Lines out of a byte stream, however the bytes arrive.
#include "webprotocol/LineFramer.h"

#include <gtest/gtest.h>

#include <vector>

namespace tsh::webprotocol
{
namespace
{
    // Takes lines until nextLine() has none left, so only an unfinished piece stays in the framer.
    // An empty line still counts, because the loop tests the optional and not the string in it.
    std::vector<std::string> linesOf (LineFramer& framer)
    {
        std::vector<std::string> lines;
        while (auto line = framer.nextLine())
            lines.push_back (*line);
        return lines;
    }

    TEST (LineFramer, ALineArrivingInPiecesComesOutWhole)
    {
        LineFramer framer;
        for (auto piece : {"{\"event\":", "\"pong\",", "\"id\":1", "}"})
        {
            ASSERT_TRUE (framer.append (piece));
            EXPECT_TRUE (linesOf (framer).empty()) << "no newline yet after " << piece;
        }
        // The newline ends the first message. The eight bytes behind it, {"event", already belong
        // to the next one, which is what partialBytes() counts.
        ASSERT_TRUE (framer.append ("\n{\"event\""));
        EXPECT_EQ (linesOf (framer), std::vector<std::string> ({"{\"event\":\"pong\",\"id\":1}"}));
        EXPECT_EQ (framer.partialBytes(), 8u);
    }

    TEST (LineFramer, SeveralLinesInOnePieceComeOutInOrder)
    {
        LineFramer framer;
        // Two newlines in a row give an empty line, which is kept. "fi" has no newline yet and
        // waits for "ve".
        ASSERT_TRUE (framer.append ("one\ntwo\n\nfour\nfi"));
        EXPECT_EQ (linesOf (framer), std::vector<std::string> ({"one", "two", "", "four"}));
        ASSERT_TRUE (framer.append ("ve\n"));
        EXPECT_EQ (linesOf (framer), std::vector<std::string> ({"five"}));
        EXPECT_EQ (framer.partialBytes(), 0u);
    }

    TEST (LineFramer, AHugeLineUpToTheLimitComesOutWhole)
    {
        // The limit is 1,048,576 bytes, filled exactly by 16 pieces of 65,536. The newline comes
        // afterwards, so it must not count towards the limit.
        LineFramer framer (1 << 20);
        const std::string huge (1 << 20, 'x');
        for (size_t at = 0; at < huge.size(); at += 65536)
            ASSERT_TRUE (framer.append (std::string_view (huge).substr (at, 65536)));
        EXPECT_TRUE (linesOf (framer).empty());
        ASSERT_TRUE (framer.append ("\nnext\n"));
        EXPECT_EQ (linesOf (framer), std::vector<std::string> ({huge, "next"}));
    }

    TEST (LineFramer, ALinePastTheLimitStopsTheStream)
    {
        struct Case
        {
            const char* why;
            std::vector<std::string> pieces;
        };
        // Both cases hold 129 bytes of text against a limit of 128: 100 + 29 without a newline,
        // then 129 with the newline in the same piece.
        const Case cases[] = {
            {"still without its newline", {std::string (100, 'x'), std::string (29, 'x')}},
            {"complete, but too long", {std::string (129, 'x') + "\n"}},
        };
        for (const auto& c : cases)
        {
            LineFramer framer (128);
            bool accepted = true;
            for (const auto& piece : c.pieces)
                accepted = framer.append (piece) && accepted;
            // The lines are taken before overflowed() is asked, so the test holds whether append()
            // or nextLine() notices the excess.
            auto lines = linesOf (framer);
            EXPECT_TRUE (framer.overflowed()) << c.why;
            EXPECT_TRUE (lines.empty()) << c.why;
            EXPECT_FALSE (framer.append ("ok\n")) << c.why << ": nothing is read after it";
            EXPECT_TRUE (linesOf (framer).empty()) << c.why;
        }

        LineFramer exact (128);
        ASSERT_TRUE (exact.append (std::string (128, 'x') + "\n"));
        EXPECT_EQ (linesOf (exact).size(), 1u) << "a line of exactly the limit is fine";
    }
} // namespace
} // namespace tsh::webprotocol
