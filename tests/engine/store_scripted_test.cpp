/*
 * Tests the answer queue by itself and then the scripted store that answers through it. A request
 * is recorded and its reply chosen while the call is being made, but the handler given to
 * OnComplete runs only inside a later Pump, so a test sends, attaches handlers, pumps and then
 * checks. Replies come from a script per operation on the store, such as entries or writeEntry.
 * The store has to be initialised first, or requests come back as errors.
 */
#include "engine/store/scripted_store.h"

#include "engine/core/log.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace engine::store {
namespace {

// For tests that are not about initialisation. The ones that are use a plain TEST with a store of
// their own, which starts uninitialised.
class ScriptedStoreTest : public ::testing::Test {
protected:
    void SetUp() override { store.SetInitialized(true); }
    ScriptedStore store;
};

// A delay of n lets n pumps go by, so the answer comes at pump n + 1. Here pump 1 delivers a and
// b, pump 2 delivers middle (delay 1) and pump 3 delivers late (delay 2), although late was posted
// first.
TEST(AnswerQueue, DeliversOnLaterPumpInPostingOrderAndHonoursDelays) {
    AnswerQueue queue;
    std::vector<std::string> got;
    auto record = [&got](const std::string& tag) {
        // The tag is copied into the handler because the handler runs long after record has
        // returned; got is shared by reference so that all handlers write to one list.
        return [&got, tag](const Message<NoPayload>&) { got.push_back(tag); };
    };
    queue.Post(Success<NoPayload>(), 2).OnComplete(record("late"));
    queue.Post(Success<NoPayload>()).OnComplete(record("a"));
    queue.Post(Success<NoPayload>()).OnComplete(record("b"));
    queue.Post(Success<NoPayload>(), 1).OnComplete(record("middle"));
    EXPECT_TRUE(got.empty());  // nothing inside the call that posted
    // Only the two answers that are due count; the delayed ones stay queued.
    EXPECT_EQ(queue.Pump(), 2);
    EXPECT_EQ(got, (std::vector<std::string>{"a", "b"}));
    queue.Pump();
    queue.Pump();
    EXPECT_EQ(got, (std::vector<std::string>{"a", "b", "middle", "late"}));
    EXPECT_EQ(queue.pending(), 0u);
}

// A handler may post again while the queue is being pumped. The new answer has no delay but still
// waits for the next Pump, so a handler that keeps asking cannot keep one pump running for good.
TEST(AnswerQueue, RequestsMadeByAHandlerWaitForTheNextPump) {
    AnswerQueue queue;
    int second = 0;
    queue.Post(Success<NoPayload>()).OnComplete([&](const Message<NoPayload>&) {
        queue.Post(Success<NoPayload>()).OnComplete([&](const Message<NoPayload>&) { ++second; });
        EXPECT_EQ(queue.Pump(), 0);  // a nested pump delivers nothing
    });
    queue.Pump();
    EXPECT_EQ(second, 0);
    queue.Pump();
    EXPECT_EQ(second, 1);
}

// An answer nobody listens to still leaves the queue. Pump returns 2 here although no handler ran,
// so its result counts the answers taken off, not the handlers called.
TEST(AnswerQueue, CancelledOrMissingHandlerDropsTheAnswer) {
    AnswerQueue queue;
    int calls = 0;
    // The request is kept so that it can be cancelled after its handler is attached; the handler
    // must then stay silent even though the answer is already queued.
    Request<NoPayload> request = queue.Post(Success<NoPayload>());
    request.OnComplete([&](const Message<NoPayload>&) { ++calls; });
    request.Cancel();
    queue.Post(Success<NoPayload>());  // no handler at all
    EXPECT_EQ(queue.Pump(), 2);
    EXPECT_EQ(calls, 0);
}

// An exception from one handler must not escape Pump or cost the others their answers: both are
// counted, the second handler runs, and the exception's text ends up in a single error line.
TEST(AnswerQueue, ThrowingHandlerIsLoggedAndTheAnswersBehindItStillArrive) {
    std::vector<std::string> errors;
    Log::SetCapture([&](LogLevel level, std::string_view text) {
        // The text is only a view, so it is copied into a string to outlast this call.
        if (level == LogLevel::Error) errors.emplace_back(text);
    });
    AnswerQueue queue;
    int later = 0;
    queue.Post(Success<NoPayload>()).OnComplete([](const Message<NoPayload>&) { throw std::runtime_error("boom"); });
    queue.Post(Success<NoPayload>()).OnComplete([&](const Message<NoPayload>&) { ++later; });
    EXPECT_EQ(queue.Pump(), 2);
    // The capture writes to the local errors, so it has to be removed before that goes out of
    // scope. Doing it ahead of the ASSERT covers the early return as well.
    Log::SetCapture(nullptr);
    EXPECT_EQ(later, 1);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("boom"), std::string::npos);
}

TEST(AnswerQueue, RequestIdsAreDistinctAndCarriedByTheMessage) {
    AnswerQueue queue;
    RequestId seen = 0;
    Request<NoPayload> first = queue.Post(Success<NoPayload>());
    Request<NoPayload> second = queue.Post(Success<NoPayload>());
    EXPECT_NE(first.id(), second.id());
    // Only the second request gets a handler, so the id seen must be that of its own message and
    // not of the first one posted.
    second.OnComplete([&](const Message<NoPayload>& m) { seen = m.requestId; });
    queue.Pump();
    EXPECT_EQ(seen, second.id());
}

// The store's state changes when the answer is delivered, not when the request is made, and it
// changes before the handler runs, so a handler may rely on IsInitialized. An error answer leaves
// the state as it was.
TEST(ScriptedStore, InitialisedOnlyWhenASuccessfulAnswerArrives) {
    ScriptedStore store;
    store.initialize.Push(ErrorReply<NoPayload>(5, "no app"));
    bool failed = false;
    store.Initialize().OnComplete([&](const Message<NoPayload>& m) { failed = m.isError; });
    store.Pump();
    EXPECT_TRUE(failed);
    EXPECT_FALSE(store.IsInitialized());

    bool initializedInHandler = false;
    // The pushed error was used up by the first attempt, so this one gets the default reply, a
    // success.
    store.Initialize().OnComplete([&](const Message<NoPayload>&) { initializedInHandler = store.IsInitialized(); });
    EXPECT_FALSE(store.IsInitialized());
    store.Pump();
    EXPECT_TRUE(initializedInHandler);
}

TEST(ScriptedStore, RequestsBeforeInitialisationAreRejected) {
    ScriptedStore store;
    // A good reply is scripted on purpose: the error below can then only come from the store's own
    // state check.
    store.loggedInUser.fallback = Reply(User{7, "ann"});
    Message<User> answer;
    store.GetLoggedInUser().OnComplete([&](const Message<User>& m) { answer = m; });
    store.Pump();
    EXPECT_TRUE(answer.isError);
    EXPECT_EQ(answer.code, kErrorNotInitialized);
}

// Requests are logged at the call, so no Pump is needed before looking at sent(). The quotes in
// the board name and the negative score check that arguments are kept exactly as given.
TEST_F(ScriptedStoreTest, LogsEverythingSentWithItsArguments) {
    store.GetEntries("Board \"x\"", 8, LeaderboardFilter::Friends, LeaderboardStart::CenteredOnViewer);
    store.WriteEntry("B", -42, true);
    store.AddAchievementCount("Touch", 3);
    store.UnlockAchievement("Boom");
    // An ASSERT, because the lines below index into the list.
    ASSERT_EQ(store.sent().size(), 4u);
    const SentRequest& read = store.sent()[0];
    EXPECT_EQ(read.operation, Operation::GetEntries);
    EXPECT_EQ(read.name, "Board \"x\"");
    EXPECT_EQ(read.count, 8);
    EXPECT_EQ(read.filter, LeaderboardFilter::Friends);
    EXPECT_EQ(read.start, LeaderboardStart::CenteredOnViewer);
    EXPECT_EQ(store.sent()[1].score, -42);
    EXPECT_TRUE(store.sent()[1].forceUpdate);
    EXPECT_EQ(store.sent()[2].addCount, 3);
    EXPECT_EQ(store.SentOf(Operation::UnlockAchievement).at(0).name, "Boom");
    EXPECT_NE(store.sent()[0].id, store.sent()[1].id);
}

// The order in which a reply is looked for: "b" takes the pushed reply although a responder is
// set, "c" finds nothing pushed and asks the responder, and "d" has neither and gets the fallback,
// an empty list.
TEST_F(ScriptedStoreTest, QueuedRepliesThenResponderThenFallback) {
    store.entries.Push(Reply(std::vector<LeaderboardEntry>{{1, {9, "top"}, 50}}));
    store.entries.responder = [](const SentRequest& r) {
        // Echoes the request's name and count into the entry, so the checks can tell which request
        // it was called for: "c" with count 4 gives the name "c" and the score 4.
        return Reply(std::vector<LeaderboardEntry>{{2, {3, r.name}, r.count}});
    };
    std::vector<std::vector<LeaderboardEntry>> got;
    auto keep = [&](const Message<std::vector<LeaderboardEntry>>& m) { got.push_back(m.payload); };
    store.GetEntries("b", 8, LeaderboardFilter::None, LeaderboardStart::Top).OnComplete(keep);
    store.GetEntries("c", 4, LeaderboardFilter::None, LeaderboardStart::Top).OnComplete(keep);
    // Cleared before any pump, yet "c" still gets the responder's answer, because the reply was
    // worked out when the request was sent.
    store.entries.responder = nullptr;
    store.GetEntries("d", 8, LeaderboardFilter::None, LeaderboardStart::Top).OnComplete(keep);
    store.Pump();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].at(0).user.name, "top");
    EXPECT_EQ(got[1].at(0).user.name, "c");
    EXPECT_EQ(got[1].at(0).score, 4);
    EXPECT_TRUE(got[2].empty());
}

// Pushed replies are matched to requests in sending order, but each carries its own delay. The
// first request waits for pump 4 (delay 3), while the second is answered at pump 1, so handlers
// cannot count on answers coming in the order they asked.
TEST_F(ScriptedStoreTest, DelayedRepliesReorderAnswers) {
    store.entries.Push(Reply(std::vector<LeaderboardEntry>{}, 3));
    store.entries.Push(Reply(std::vector<LeaderboardEntry>{}, 0));
    std::vector<int> order;
    store.GetEntries("b", 8, LeaderboardFilter::None, LeaderboardStart::Top).OnComplete([&](const auto&) {
        order.push_back(1);
    });
    store.GetEntries("b", 8, LeaderboardFilter::Friends, LeaderboardStart::Top).OnComplete([&](const auto&) {
        order.push_back(2);
    });
    store.Pump();
    EXPECT_EQ(order, (std::vector<int>{2}));
    store.Pump();
    store.Pump();
    EXPECT_EQ(order, (std::vector<int>{2}));
    store.Pump();
    EXPECT_EQ(order, (std::vector<int>{2, 1}));
}

// Every failure the game handles, one per operation, comes back with its code and text intact.
TEST(ScriptedStore, ReproducesEveryErrorPath) {
    struct Case {
        const char* what;
        std::int32_t code;
        std::function<void(ScriptedStore&, Message<NoPayload>&)> run;
    };
    // Each case scripts one error, sends the request and copies the answer's error fields out.
    auto copy = [](Message<NoPayload>& out) {
        // The answers have different payload types. A generic handler that takes only the error
        // fields lets one table and one Message<NoPayload> serve them all. It holds out by
        // reference, so out must live until the Pump.
        return [&out](const auto& m) {
            out.isError = m.isError;
            out.code = m.code;
            out.text = m.text;
        };
    };
    // Quotes and a two-byte UTF-8 character would show up any escaping or change of encoding on
    // the way.
    const std::string text = "failed: \"quoted\" \xC3\xBC";
    // The lambdas hold copy and text by reference, which works because both outlive the loop
    // below.
    const std::vector<Case> cases = {
        {"initialise", 3,
         [&](ScriptedStore& s, Message<NoPayload>& out) {
             // The loop hands over a store already marked initialised; this case needs one that is
             // not.
             s.SetInitialized(false);
             s.initialize.Push(ErrorReply<NoPayload>(3, text));
             s.Initialize().OnComplete(copy(out));
         }},
        {"signed-in user", 4,
         [&](ScriptedStore& s, Message<NoPayload>& out) {
             s.loggedInUser.Push(ErrorReply<User>(4, text));
             s.GetLoggedInUser().OnComplete(copy(out));
         }},
        {"top board", 10,
         [&](ScriptedStore& s, Message<NoPayload>& out) {
             // The board cases share the entries script and differ only in the filter and start
             // they send, as well as in the code.
             s.entries.Push(ErrorReply<std::vector<LeaderboardEntry>>(10, text));
             s.GetEntries("b", 8, LeaderboardFilter::None, LeaderboardStart::Top).OnComplete(copy(out));
         }},
        {"local board without entry", kErrorNoEntry,
         [&](ScriptedStore& s, Message<NoPayload>& out) {
             s.entries.Push(ErrorReply<std::vector<LeaderboardEntry>>(kErrorNoEntry, text));
             s.GetEntries("b", 8, LeaderboardFilter::None, LeaderboardStart::CenteredOnViewer).OnComplete(copy(out));
         }},
        {"local board", 11,
         [&](ScriptedStore& s, Message<NoPayload>& out) {
             s.entries.Push(ErrorReply<std::vector<LeaderboardEntry>>(11, text));
             s.GetEntries("b", 8, LeaderboardFilter::None, LeaderboardStart::CenteredOnViewer).OnComplete(copy(out));
         }},
        {"friends board", 12,
         [&](ScriptedStore& s, Message<NoPayload>& out) {
             s.entries.Push(ErrorReply<std::vector<LeaderboardEntry>>(12, text));
             s.GetEntries("b", 8, LeaderboardFilter::Friends, LeaderboardStart::Top).OnComplete(copy(out));
         }},
        {"write", 13,
         [&](ScriptedStore& s, Message<NoPayload>& out) {
             s.writeEntry.Push(ErrorReply<LeaderboardUpdate>(13, text));
             s.WriteEntry("b", 1, false).OnComplete(copy(out));
         }},
        {"achievement progress", 14,
         [&](ScriptedStore& s, Message<NoPayload>& out) {
             s.achievementProgress.Push(ErrorReply<std::vector<AchievementProgress>>(14, text));
             s.GetAllAchievementProgress().OnComplete(copy(out));
         }},
        {"unlock", 15,
         [&](ScriptedStore& s, Message<NoPayload>& out) {
             s.unlockAchievement.Push(ErrorReply<NoPayload>(15, text));
             s.UnlockAchievement("a").OnComplete(copy(out));
         }},
        {"increment", 16,
         [&](ScriptedStore& s, Message<NoPayload>& out) {
             s.addAchievementCount.Push(ErrorReply<AchievementUpdate>(16, text));
             s.AddAchievementCount("a", 1).OnComplete(copy(out));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new store for each case, so no reply or logged request is left over from the one
        // before; the count of sent requests below depends on it.
        ScriptedStore s;
        s.SetInitialized(true);
        Message<NoPayload> out;
        c.run(s, out);
        // Nothing may arrive before the pump, not even an error.
        EXPECT_FALSE(out.isError);
        s.Pump();
        EXPECT_TRUE(out.isError);
        EXPECT_EQ(out.code, c.code);
        EXPECT_EQ(out.text, text);
        EXPECT_EQ(s.sent().size(), 1u);
    }
}

}  // namespace
}  // namespace engine::store
