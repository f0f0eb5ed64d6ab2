/*
 * Checks that save panels are shown one at a time and in order of arrival. A request runs at once
 * when no panel is open and otherwise waits; destinationChosen ends the current turn and leaves
 * the next request to a later turn of the message loop. The tests therefore pump pending messages
 * between an answer and the next expected panel.
 */
#include "delivery/SaveDestinationQueue.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tsh
{
namespace
{
    TEST (SaveDestinationQueue, ShowsOnePanelAtATimeInArrivalOrder)
    {
        SaveDestinationQueue queue;
        std::vector<std::string> shown;

        queue.requestDestination ([&] { shown.push_back ("first"); });
        queue.requestDestination ([&] { shown.push_back ("second"); });
        queue.requestDestination ([&] { shown.push_back ("third"); });

        // The first request ran inside requestDestination itself. It no longer counts as waiting,
        // hence two and not three below.
        EXPECT_EQ (shown, (std::vector<std::string>{"first"}));
        EXPECT_TRUE (queue.choosingDestination());
        EXPECT_EQ (queue.waiting(), 2u);

        // Nothing more runs until the first panel is answered, however long we wait.
        test::pumpPending();
        EXPECT_EQ (shown.size(), 1u);

        queue.destinationChosen();
        EXPECT_EQ (shown.size(), 1u) << "the next panel must not open inside destinationChosen";
        EXPECT_FALSE (queue.choosingDestination());

        test::pumpPending();
        EXPECT_EQ (shown, (std::vector<std::string>{"first", "second"}));

        queue.destinationChosen();
        test::pumpPending();
        queue.destinationChosen();
        test::pumpPending();
        EXPECT_EQ (shown, (std::vector<std::string>{"first", "second", "third"}));
        EXPECT_FALSE (queue.choosingDestination());
        EXPECT_EQ (queue.waiting(), 0u);
    }

    TEST (SaveDestinationQueue, ARequestThatFailsAtOnceStillLetsTheNextOneRun)
    {
        SaveDestinationQueue queue;
        int secondRuns = 0;
        bool secondRanInsideFirst = false;
        bool insideFirst = false;

        queue.requestDestination (
            [&]
            {
                insideFirst = true;
                // Answers from inside the request, before requestDestination has returned. The
                // queue must cope with this re-entry and not start the next request from within
                // it.
                queue.destinationChosen(); // e.g. the panel could not be shown
                insideFirst = false;
            });
        queue.requestDestination (
            [&]
            {
                ++secondRuns;
                secondRanInsideFirst = insideFirst;
            });

        test::pumpPending();
        EXPECT_EQ (secondRuns, 1);
        EXPECT_FALSE (secondRanInsideFirst);
        EXPECT_TRUE (queue.choosingDestination());
    }

    TEST (SaveDestinationQueue, ANewRequestAfterAnAnswerWaitsForThePendingTurn)
    {
        SaveDestinationQueue queue;
        std::vector<int> order;

        queue.requestDestination ([&] { order.push_back (1); });
        queue.requestDestination ([&] { order.push_back (2); });
        queue.destinationChosen();

        // Arrives between the answer and the next turn: the waiting request still goes first.
        queue.requestDestination ([&] { order.push_back (3); });
        // Request 2 has already run, started by the arrival of request 3 and not by the pump. The
        // turn scheduled by the earlier answer is still pending; when it comes it must find the
        // panel open and start nothing.
        EXPECT_EQ (order, (std::vector<int>{1, 2}));
        test::pumpPending();
        EXPECT_EQ (order, (std::vector<int>{1, 2}));
        EXPECT_TRUE (queue.choosingDestination());
    }

    TEST (SaveDestinationQueue, APendingTurnAfterTheQueueIsGoneDoesNothing)
    {
        int runs = 0;
        {
            SaveDestinationQueue queue;
            queue.requestDestination ([&] { ++runs; });
            queue.requestDestination ([&] { ++runs; });
            // Schedules a turn that outlives the queue. When pumped it must neither touch the
            // destroyed queue nor run the second request, so the count stays at the one immediate
            // run.
            queue.destinationChosen();
        }
        test::pumpPending();
        EXPECT_EQ (runs, 1);
    }
} // namespace
} // namespace tsh
