/*
 * Runs sign-in, the leaderboard and the achievements against a scripted store that records each
 * request and gives the replies a test has queued. Requests go out at once but answers come in
 * only when the store is pumped, so many tests check the state both before and after that point.
 * PlatformTest begins with a player already signed in and pumps by hand, while PlatformStartTest
 * begins signed out and lets the engine pump as it steps. The records under test are globals, so
 * tests that loop over cases reset them and clear the sent requests on each pass.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/store/store_system.h"
#include "game/core/game_manager.h"
#include "game/core/tutorial.h"
#include "game/platform/achievement_manager.h"
#include "game/platform/leaderboard.h"
#include "game/platform/platform_manager.h"
#include "tests/game/game_fixture.h"

using namespace engine::store;

namespace {

// The signed-in player's id; the board code finds his own row in an answer by it.
constexpr std::uint64_t kMe = 77;

// The name follows from the id, so Entry(1, 5, 2000) is rank 1, "user5", 2000 points.
LeaderboardEntry Entry(int rank, std::uint64_t id, std::int64_t score) {
    return {rank, {id, "user" + std::to_string(id)}, score};
}

// Gives a braced list its vector type, which Reply could not deduce from the braces alone, least
// of all from empty ones.
std::vector<LeaderboardEntry> Entries(std::initializer_list<LeaderboardEntry> list) { return list; }

}  // namespace

// Setting the id by hand stands in for sign-in, so these tests need no bootstrap component and see
// only the requests they cause themselves.
class PlatformTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        PlatformIdentity().myID = kMe;
    }
    // Answers the three views as a test chooses, by which view was asked for.
    void AnswerViews(ScriptedReply<std::vector<LeaderboardEntry>> top,
                     ScriptedReply<std::vector<LeaderboardEntry>> local,
                     ScriptedReply<std::vector<LeaderboardEntry>> friends) {
        // The friends filter is tested first because that request also starts at the top, so the
        // start alone would not tell it from the global view. The replies are captured by copy, as
        // the responder is called after this method has returned.
        store.entries.responder = [=](const SentRequest& r) {
            if (r.filter == LeaderboardFilter::Friends) return friends;
            return r.start == LeaderboardStart::CenteredOnViewer ? local : top;
        };
    }
    // Board names in the order they were asked for, repeats included: one fetch adds three.
    std::vector<std::string> Boards() const { return SentNames(Operation::GetEntries); }
};

// Sign-in: the bootstrap component starts the service once and fetches the boards.
class PlatformStartTest : public PlatformTest {
protected:
    // Undoes the signed-in state the base class has just set up, so it must follow the base call.
    // With the pump in the engine, answers arrive during Step without a call to Pump.
    void SetUp() override {
        PlatformTest::SetUp();
        PlatformIdentity().myID = 0;
        store.SetInitialized(false);
        engine().AddSystem(pump);
    }
    // The engine must let go of the pump before the fixture that owns it is destroyed.
    void TearDown() override {
        engine().RemoveSystem(pump);
        PlatformTest::TearDown();
    }
    engine::GameObject* Bootstrap() {
        auto* object = engine::GameObject::Create("platform");
        object->AddComponent<PlatformManager>();
        return object;
    }
    StoreSystem pump;
};

TEST_F(PlatformStartTest, SignsInAndFetchesTheThreeViewsOfTheLeaguesBoard) {
    // Only the sign-in answer is scripted here; initialisation and the board requests get the
    // store's default replies.
    store.loggedInUser.Push(Reply(User{kMe, "quarterback"}));
    Bootstrap();
    Step(3);
    EXPECT_TRUE(store.IsInitialized());
    EXPECT_EQ(PlatformIdentity().myID, kMe);
    EXPECT_EQ(PlatformIdentity().myOculusID, "quarterback");
    const std::vector<SentRequest> fetches = store.SentOf(Operation::GetEntries);
    ASSERT_EQ(fetches.size(), 3u);
    // The expected order of sending: the top, the rows around the player, then friends. The
    // friends request has to be the last to be answered, as its answer ends the fetch.
    const std::pair<LeaderboardFilter, LeaderboardStart> order[] = {
        {LeaderboardFilter::None, LeaderboardStart::Top},
        {LeaderboardFilter::None, LeaderboardStart::CenteredOnViewer},
        {LeaderboardFilter::Friends, LeaderboardStart::Top}};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(fetches[i].name, "ZEBBruiserLeaderBoard");
        EXPECT_EQ(fetches[i].count, 8);
        EXPECT_EQ(fetches[i].filter, order[i].first);
        EXPECT_EQ(fetches[i].start, order[i].second);
    }
    EXPECT_TRUE(Leaderboard().IsInitialized());
    EXPECT_TRUE(Errors().empty());
}

TEST_F(PlatformStartTest, AFailedStartIsLoggedOnceAndTheGamePlaysOffline) {
    // Each case fails one of the two steps of a start, and line is the single log entry expected
    // from it, with the code in brackets before the store's message.
    struct Case {
        bool initFails;
        std::string line;
    };
    const Case cases[] = {{true, "Core Initialize failed. (1004): no such application"},
                          {false, "Get Logged In User error. (7): nobody signed in"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ResetGlobalsForTesting();
        log.clear();
        store.SetInitialized(false);
        store.ClearSent();
        // One reply is queued per case. When sign-in is to fail, initialisation is left to its
        // default answer and succeeds, so the start gets as far as asking for the user.
        if (c.initFails) {
            store.initialize.Push(ErrorReply<NoPayload>(1004, "no such application"));
        } else {
            store.loggedInUser.Push(ErrorReply<User>(7, "nobody signed in"));
        }
        engine::GameObject* object = Bootstrap();
        Step(3);
        EXPECT_EQ(Errors(), std::vector<std::string>{c.line});
        EXPECT_EQ(PlatformIdentity().myID, 0u);
        EXPECT_TRUE(Boards().empty());
        EXPECT_FALSE(Leaderboard().IsInitialized());
        // Removed at once because the next case creates its own bootstrap with no step in between.
        engine::DestroyImmediate(object);
    }
    // Offline (the initialisation failed): unlocks, counts and posts send nothing.
    store.SetInitialized(false);
    // The loop's requests are dropped so that the check below sees only what the four calls send.
    store.ClearSent();
    AchievementManager::Unlock("Boom");
    AchievementManager::IncrementAchievement("Touchdown");
    Leaderboard().UpdateScore(500);
    Leaderboard().GetLeaderboardResults();
    EXPECT_TRUE(store.sent().empty());
    // The 500 was not taken as the known best either, so being offline leaves the record as it
    // was.
    EXPECT_EQ(Leaderboard().currentUserHighScore, 0);
}

TEST_F(PlatformStartTest, AfterAFailedSignInTheServiceIsNotUsedForTheRestOfTheRun) {
    store.loggedInUser.Push(ErrorReply<User>(7, "nobody signed in"));
    Bootstrap();
    Step(3);
    // Separates this test from a failed initialisation: the service reports itself ready, so
    // something other than IsInitialized has to hold the later calls back.
    ASSERT_TRUE(store.IsInitialized()) << "the core itself came up";
    store.ClearSent();
    log.clear();

    AchievementManager::Unlock("Boom");
    AchievementManager::IncrementAchievement("Touchdown");
    AchievementManager::GetCompletedAchievements();
    Leaderboard().GetLeaderboardResults();
    // A board is named by hand, so the score is not held back merely for want of one.
    Leaderboard().currentLB = "ZEBBruiserLeaderBoard";
    Leaderboard().UpdateScore(500);
    Step(3);
    EXPECT_TRUE(store.sent().empty());
    EXPECT_EQ(Leaderboard().currentUserHighScore, 0);
    EXPECT_FALSE(Leaderboard().IsInitialized());
    EXPECT_TRUE(Errors().empty());
}

// The title's pull of the store's unlocks must not depend on how soon the store's initialisation
// answers.
TEST_F(PlatformStartTest, TheAchievementPullWaitsForTheStoreHoweverLateItIsReady) {
    // The delay is the number of frames before initialisation answers: at once, shortly after the
    // component starts, and long after it.
    for (const int delay : {0, 2, 30}) {
        SCOPED_TRACE(delay);
        ResetGlobalsForTesting();
        store.SetInitialized(false);
        store.ClearSent();
        store.initialize.Push(Reply(NoPayload{}, delay));
        store.achievementProgress.Push(Reply(std::vector<AchievementProgress>{{"Boom", true, 0}, {"Odds", false, 0}}));
        engine::GameObject* platform = Bootstrap();
        // Added while the store is not yet initialized, so the pull has to be put off until the
        // answer comes.
        platform->AddComponent<AchievementManager>();
        // Four frames beyond the delay, so 4, 6 and 34 in all, leave time for sign-in and the pull
        // after initialisation.
        engine().RunFrames(delay + 4);
        EXPECT_TRUE(AchievementManager::IsUnlocked("Boom"));
        EXPECT_FALSE(AchievementManager::IsUnlocked("Odds"));
        // Exactly one request even after the long wait: the component waits for the store and does
        // not ask again and again.
        EXPECT_EQ(store.SentOf(Operation::GetAllAchievementProgress).size(), 1u);
        engine::Destroy(platform);
        engine().RunFrames(1);
    }
}

TEST_F(PlatformStartTest, NoAchievementPullAfterAFailedStart) {
    // The error comes two frames late, so the achievement component is already waiting when the
    // start fails; eight frames go well past that point.
    store.initialize.Push(ErrorReply<NoPayload>(7, "no service", 2));
    Bootstrap()->AddComponent<AchievementManager>();
    engine().RunFrames(8);
    EXPECT_TRUE(store.SentOf(Operation::GetAllAchievementProgress).empty());
}

TEST_F(PlatformStartTest, ALaterBootstrapRemovesItselfAndTheFirstSurvivesSceneChanges) {
    engine::GameObject* first = Bootstrap();
    Step(3);
    engine::GameObject* second = Bootstrap();
    Step(2);
    EXPECT_TRUE(first->persistent());
    EXPECT_EQ(PlatformIdentity().instance.get(), first->GetComponent<PlatformManager>());
    // The second bootstrap started nothing: the service was initialised once, by the first.
    EXPECT_EQ(store.SentOf(Operation::Initialize).size(), 1u);
    EXPECT_EQ(engine::Find("platform"), first);
    (void)second;
    // Only the first object is left, so the second took its whole object away and not just its
    // component.
    EXPECT_EQ(engine().ObjectCount(), 1u);
}

TEST_F(PlatformTest, BoardNamesFollowTheLeagueType) {
    struct Case {
        int league;
        std::string board;
    };
    // Zero and anything below it share the first board; 1 to 7 each have their own.
    const Case cases[] = {{-3, "zebgridleague"},        {0, "zebgridleague"},          {1, "ZEBRobotLeaderBoard"},
                          {2, "ZEBBruiserLeaderBoard"}, {3, "ZEBAmazonLeaderBoard"},   {4, "ZEBProLeaderBoard"},
                          {5, "ZEBBonusLeaderboard"},   {6, "ZEBNationalLeaderboard"}, {7, "ZEBAmericanLeaderboard"}};
    for (const Case& c : cases) {
        // The answers are never pumped here, so without the reset the previous case's fetch would
        // still be under way and the next ask would be ignored.
        ResetGlobalsForTesting();
        store.ClearSent();
        GameManager().saveGame.leagueType = c.league;
        Leaderboard().GetLeaderboardResults();
        // Three equal names, since each of the three views asks the same board.
        EXPECT_EQ(Boards(), (std::vector<std::string>(3, c.board))) << c.league;
    }
}

TEST_F(PlatformTest, ALeaguePastTheLastHasNoBoardAndPostsNothing) {
    // One past the last league that has a board.
    GameManager().saveGame.leagueType = 8;
    Leaderboard().GetLeaderboardResults();
    EXPECT_EQ(Leaderboard().currentLB, std::optional<std::string>(""));
    EXPECT_FALSE(Leaderboard().querying);
    EXPECT_TRUE(store.sent().empty());
    Leaderboard().UpdateScore(300);
    // The best of this run still rises to 300 in memory although no request goes out.
    EXPECT_EQ(Leaderboard().currentUserHighScore, 300);
    EXPECT_TRUE(store.sent().empty());
}

TEST_F(PlatformTest, AFetchUnderWayIgnoresFurtherAsksAndALeagueChange) {
    Leaderboard().GetLeaderboardResults();
    // Nothing has been pumped, so the first fetch is still open and this ask is dropped, not
    // queued.
    Leaderboard().GetLeaderboardResults();
    EXPECT_EQ(Boards().size(), 3u) << "three requests, not six";

    GameManager().saveGame.leagueType = 4;
    Leaderboard().GetLeaderboardResults();
    EXPECT_EQ(Boards().size(), 3u);
    // A score may be posted while a fetch is open. It goes to the board that fetch was made for,
    // as the league change has not been taken up yet.
    Leaderboard().UpdateScore(250);
    ASSERT_EQ(store.SentOf(Operation::WriteEntry).size(), 1u);
    EXPECT_EQ(store.SentOf(Operation::WriteEntry)[0].name, "ZEBBruiserLeaderBoard") << "the old board";
    EXPECT_FALSE(store.SentOf(Operation::WriteEntry)[0].forceUpdate);

    // Delivers the answers and so closes the fetch; only the next ask reads the league again and
    // moves to the new board.
    Pump();
    EXPECT_FALSE(Leaderboard().querying);
    Leaderboard().GetLeaderboardResults();
    EXPECT_EQ(Boards().back(), "ZEBProLeaderBoard");
}

TEST_F(PlatformTest, AnswersRefillTheViews) {
    AnswerViews(Reply(Entries({Entry(1, 5, 2000), Entry(2, 6, 1500)})),
                Reply(Entries({Entry(40, 8, 420), Entry(41, kMe, 410), Entry(42, 9, 400)})),
                Reply(Entries({Entry(1, 6, 1500)})));
    Leaderboard().GetLeaderboardResults();
    Pump();
    // A reference to the live record, so the checks after the second fetch read the refilled lists
    // through it.
    const LeaderboardRecord& board = Leaderboard();
    ASSERT_EQ(board.globalLeaderboard.size(), 2u);
    EXPECT_EQ(board.globalLeaderboard[0].score, 2000);
    ASSERT_EQ(board.localLeaderboard.size(), 3u);
    EXPECT_EQ(board.localLeaderboard[1].user.id, kMe);
    EXPECT_EQ(board.friendLeaderboard.size(), 1u);
    EXPECT_TRUE(board.IsInitialized());

    // A player without an entry: empty view, nothing logged.
    AnswerViews(Reply(Entries({Entry(1, 5, 2000)})), ErrorReply<std::vector<LeaderboardEntry>>(kErrorNoEntry, "none"),
                Reply(Entries({})));
    Leaderboard().GetLeaderboardResults();
    Pump();
    EXPECT_TRUE(board.localLeaderboard.empty());
    EXPECT_TRUE(board.friendLeaderboard.empty());
    EXPECT_TRUE(Errors().empty());
}

// The saved best is the larger of the saved one and the board's; a saved best the board never saw
// (earned offline, on another profile or league) is posted to it, and nothing lowers it.
TEST_F(PlatformTest, TheSavedHighScoreOnlyRisesThroughTheBoardsAnswer) {
    using Answer = ScriptedReply<std::vector<LeaderboardEntry>>;
    // 2 to the power of 40, too large for the save's int but not for the board's 64-bit score.
    const std::int64_t beyond32Bits = std::int64_t{1} << 40;
    // Here saved and savedAfter are the career file's best before and after the fetch, local is
    // the answer to the view centred on the player, and boardBest is the best the leaderboard
    // record then holds. An empty posted means that no write may be sent.
    struct Case {
        const char* what;
        int saved;
        Answer local;
        int savedAfter;
        std::int64_t boardBest;
        std::optional<std::int64_t> posted;
    };
    // A missing entry counts as a board best of 0, so a saved 1500 is posted but a saved 0 is not.
    // A failed answer, or one without the player's row, says nothing about his best: the saved 700
    // stays and is not posted. The score beyond 32 bits is cut to 2147483647 in the save, while
    // the record keeps it whole.
    const Case cases[] = {
        {"no entry on the board", 1500, ErrorReply<std::vector<LeaderboardEntry>>(kErrorNoEntry, "none"), 1500, 1500,
         1500},
        {"no entry and no saved best", 0, ErrorReply<std::vector<LeaderboardEntry>>(kErrorNoEntry, "none"), 0, 0,
         std::nullopt},
        {"a lower board score", 900, Reply(Entries({Entry(40, 8, 420), Entry(41, kMe, 410)})), 900, 900, 900},
        {"a higher board score", 300, Reply(Entries({Entry(41, kMe, 410)})), 410, 410, std::nullopt},
        {"the same score", 410, Reply(Entries({Entry(41, kMe, 410)})), 410, 410, std::nullopt},
        {"a score beyond 32 bits", 5, Reply(Entries({Entry(1, kMe, beyond32Bits)})), 2147483647, beyond32Bits,
         std::nullopt},
        {"a failed answer", 700, ErrorReply<std::vector<LeaderboardEntry>>(503, "down"), 700, 0, std::nullopt},
        {"the player not in the answer", 700, Reply(Entries({Entry(1, 8, 9000)})), 700, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetGlobalsForTesting();
        // Set again after the reset, since the player's row is found by this id.
        PlatformIdentity().myID = kMe;
        store.ClearSent();
        // Must be in place before the fetch, because the comparison with the board is made when
        // the answer arrives.
        GameManager().saveGame.highScore = c.saved;
        AnswerViews(Reply(Entries({})), c.local, Reply(Entries({})));
        Leaderboard().GetLeaderboardResults();
        Pump();
        EXPECT_EQ(GameManager().saveGame.highScore, c.savedAfter);
        EXPECT_EQ(Leaderboard().currentUserHighScore, c.boardBest);
        const std::vector<SentRequest> writes = store.SentOf(Operation::WriteEntry);
        if (!c.posted) {
            EXPECT_TRUE(writes.empty());
            continue;
        }
        // One write at most: the raised best is posted once, to the board the fetch was made for.
        ASSERT_EQ(writes.size(), 1u);
        EXPECT_EQ(writes[0].name, "ZEBBruiserLeaderBoard");
        EXPECT_EQ(writes[0].score, *c.posted);
    }
}

TEST_F(PlatformTest, FailedViewsAreLoggedAndKeepWhatTheyShowed) {
    // A good fetch first puts one entry in each view, so that there is something to lose when the
    // second fetch fails.
    AnswerViews(Reply(Entries({Entry(1, 5, 2000)})), Reply(Entries({Entry(3, kMe, 50)})),
                Reply(Entries({Entry(1, 6, 1500)})));
    Leaderboard().GetLeaderboardResults();
    Pump();
    using Failure = std::vector<LeaderboardEntry>;
    // Three different codes and texts, so each log line can be matched to the view that failed.
    AnswerViews(ErrorReply<Failure>(500, "top down"), ErrorReply<Failure>(501, "local down"),
                ErrorReply<Failure>(502, "friends down"));
    Leaderboard().GetLeaderboardResults();
    Pump();
    EXPECT_EQ(Errors(), (std::vector<std::string>{"Could not get top leaderboard. (500): top down",
                                                  "Could not get local leaderboard. (501): local down",
                                                  "Could not get friend leaderboard. (502): friends down"}));
    EXPECT_EQ(Leaderboard().globalLeaderboard.size(), 1u);
    EXPECT_EQ(Leaderboard().localLeaderboard.size(), 1u);
    EXPECT_EQ(Leaderboard().friendLeaderboard.size(), 1u);
    EXPECT_FALSE(Leaderboard().querying) << "a failed friends answer still ends the fetch";
}

TEST_F(PlatformTest, OnlyTheFriendsAnswerEndsAFetch) {
    // The friends answer comes three pumps after the others, which opens a gap with two views in
    // and the fetch unfinished.
    store.entries.responder = [](const SentRequest& r) {
        return Reply(std::vector<LeaderboardEntry>{}, r.filter == LeaderboardFilter::Friends ? 3 : 0);
    };
    Leaderboard().GetLeaderboardResults();
    Pump();
    EXPECT_TRUE(Leaderboard().querying);
    // Two answered views are not enough: the board counts as initialized only once the friends
    // answer is in.
    EXPECT_FALSE(Leaderboard().IsInitialized());
    Pump(3);
    EXPECT_FALSE(Leaderboard().querying);
    EXPECT_TRUE(Leaderboard().IsInitialized());
}

TEST_F(PlatformTest, ScoresAreSentOnlyWhenTheyBeatTheKnownBest) {
    // The board and the known best are set by hand, so no fetch is needed and any write comes from
    // UpdateScore alone.
    Leaderboard().currentLB = "ZEBBruiserLeaderBoard";
    Leaderboard().currentUserHighScore = 300;
    // An equal score is not an improvement: 300 and 120 are both held back against 300, and 301 is
    // the first to go out.
    Leaderboard().UpdateScore(300);
    Leaderboard().UpdateScore(120);
    EXPECT_TRUE(store.SentOf(Operation::WriteEntry).empty());
    Leaderboard().UpdateScore(301);
    ASSERT_EQ(store.SentOf(Operation::WriteEntry).size(), 1u);
    EXPECT_EQ(store.SentOf(Operation::WriteEntry)[0].score, 301);
    // Raised on sending, without waiting for the store to answer.
    EXPECT_EQ(Leaderboard().currentUserHighScore, 301);
}

TEST_F(PlatformTest, DisplayedViewIsOneOfTheThreeLists) {
    Leaderboard().globalLeaderboard = Entries({Entry(1, 5, 10)});
    // No view has been chosen yet, so the result is empty even though the global list has an
    // entry.
    EXPECT_TRUE(Leaderboard().displayedLeaderboard().empty());
    Leaderboard().displayed = LeaderboardView::Global;
    // Comparing addresses shows that the list itself is returned and not a copy, so a later refill
    // is seen through it.
    EXPECT_EQ(&Leaderboard().displayedLeaderboard(), &Leaderboard().globalLeaderboard);
}

using AchievementTest = PlatformTest;

TEST_F(AchievementTest, UnlocksAreMirroredInTheSaveGameOnce) {
    AchievementManager::Unlock("Boom");
    AchievementManager::Unlock("Boom");  // sent again: the first has not answered yet
    // An unlock is recorded when the store confirms it, not when it is asked for.
    EXPECT_FALSE(AchievementManager::IsUnlocked("Boom"));
    Pump();
    // Both requests have been answered by now, yet the name is stored once.
    EXPECT_EQ(GameManager().saveGame.Achievements, std::vector<std::string>{"Boom"});
    EXPECT_TRUE(AchievementManager::IsUnlocked("Boom"));
    EXPECT_FALSE(AchievementManager::IsUnlocked("boom")) << "names are case-sensitive";

    store.ClearSent();
    AchievementManager::Unlock("Boom");
    EXPECT_TRUE(store.sent().empty()) << "already unlocked";

    // The queued error is taken by the next unlock request; a refused name is logged and stays out
    // of the save.
    store.unlockAchievement.Push(ErrorReply<NoPayload>(12071, "unknown achievement"));
    AchievementManager::Unlock("Boom80");
    Pump();
    EXPECT_EQ(Errors(), std::vector<std::string>{"Could not unlock achievement. (12071): unknown achievement"});
    EXPECT_FALSE(AchievementManager::IsUnlocked("Boom80"));
}

TEST_F(AchievementTest, PracticeAndExhibitionSendOnlyOverriddenUnlocks) {
    // Each pass sets one of the two mode flags; the conditional below picks the field itself, so
    // the assignment writes straight to the game record.
    for (const bool practice : {true, false}) {
        SCOPED_TRACE(practice ? "practice" : "exhibition");
        ResetGlobalsForTesting();
        store.ClearSent();
        (practice ? GameManager().practiceMode : GameManager().exhibitionMode) = true;
        AchievementManager::Unlock("Boom");
        AchievementManager::IncrementAchievement("Touchdown");
        EXPECT_TRUE(store.sent().empty());
        // The second argument lets an unlock through in spite of the mode.
        AchievementManager::Unlock("Exhibitionist", true);
        EXPECT_EQ(SentNames(Operation::UnlockAchievement), std::vector<std::string>{"Exhibitionist"});
    }
}

TEST_F(AchievementTest, CountsRecordTheUnlockTheyReach) {
    // Replies are used in the order they were queued: counted but not yet reached, reached, then
    // refused. The flag in the answer decides whether the unlock is recorded; the game does not
    // compare counts itself.
    store.addAchievementCount.Push(Reply(AchievementUpdate{"Touchdown", false}));
    store.addAchievementCount.Push(Reply(AchievementUpdate{"Touchdown", true}));
    store.addAchievementCount.Push(ErrorReply<AchievementUpdate>(12072, "not a counter"));
    AchievementManager::IncrementAchievement("Touchdown");
    Pump();
    EXPECT_FALSE(AchievementManager::IsUnlocked("Touchdown"));
    AchievementManager::IncrementAchievement("Touchdown");
    Pump();
    EXPECT_TRUE(AchievementManager::IsUnlocked("Touchdown"));
    AchievementManager::IncrementAchievement("Boom");
    Pump();
    EXPECT_EQ(Errors(), std::vector<std::string>{"Could not increment achievement. (12072): not a counter"});
    const std::vector<SentRequest> counts = store.SentOf(Operation::AddAchievementCount);
    ASSERT_EQ(counts.size(), 3u);
    EXPECT_EQ(counts[0].addCount, 1);
    // The refused Boom count left no name behind.
    EXPECT_EQ(GameManager().saveGame.Achievements, std::vector<std::string>{"Touchdown"});
}

TEST_F(AchievementTest, CompletingTheSetEarnsMvpButNotInPracticeUntilALaterUnlock) {
    // A reference to the live list, so the names go straight into the save with no unlock
    // requests.
    std::vector<std::string>& unlocked = GameManager().saveGame.Achievements;
    // Stops one short of the end, leaving only the last name of the set missing.
    for (std::size_t i = 0; i + 1 < AchievementManager::MVPAchievements.size(); ++i) {
        unlocked.emplace_back(AchievementManager::MVPAchievements[i]);
    }
    const std::string last(AchievementManager::MVPAchievements.back());

    // The set completed with the practice override while practising: no MVP yet.
    GameManager().practiceMode = true;
    AchievementManager::Unlock(last, true);
    // Several pumps, because an MVP request would go out only after the unlock before it had been
    // answered.
    Pump(3);
    EXPECT_TRUE(AchievementManager::IsUnlocked(last));
    EXPECT_FALSE(AchievementManager::IsUnlocked("MVP"));

    // A later unlock outside practice brings it.
    GameManager().practiceMode = false;
    // The set is already complete, so any confirmed unlock outside practice is enough to have it
    // checked again.
    AchievementManager::Unlock("Kicker");
    Pump(3);
    EXPECT_TRUE(AchievementManager::IsUnlocked("MVP"));
    EXPECT_EQ(SentNames(Operation::UnlockAchievement), (std::vector<std::string>{last, "Kicker", "MVP"}));
}

TEST_F(AchievementTest, TheLastMissingNameBringsMvpRightAfterIt) {
    std::vector<std::string>& unlocked = GameManager().saveGame.Achievements;
    // Starts at 1 and so leaves out the first name; the test relies on that name being Touchdown,
    // which is unlocked next.
    for (std::size_t i = 1; i < AchievementManager::MVPAchievements.size(); ++i) {
        unlocked.emplace_back(AchievementManager::MVPAchievements[i]);
    }
    AchievementManager::Unlock("Touchdown");
    Pump(3);
    EXPECT_EQ(SentNames(Operation::UnlockAchievement), (std::vector<std::string>{"Touchdown", "MVP"}));
    // Last in the list, as it was requested only after Touchdown was confirmed.
    EXPECT_EQ(unlocked.back(), "MVP");
}

TEST_F(AchievementTest, ProgressPulledAtStartAddsWhatTheStoreHasUnlocked) {
    GameManager().saveGame.Achievements = {"Boom"};
    // Boom is already saved and must not appear twice, and HotStreak has a count of 2 but is not
    // unlocked, so only Touchdown and Odds are added, in the store's order.
    store.achievementProgress.Push(Reply(std::vector<AchievementProgress>{
        {"Boom", true, 0}, {"Touchdown", true, 10}, {"HotStreak", false, 2}, {"Odds", true, 0}}));
    // Kept for the second pull, which the test asks for by hand below.
    store.achievementProgress.Push(ErrorReply<std::vector<AchievementProgress>>(503, "busy"));
    auto* object = engine::GameObject::Create("achievements");
    object->AddComponent<AchievementManager>();
    // The component sends its pull during this step, and the pump after it delivers the answer.
    Step();
    Pump();
    EXPECT_EQ(GameManager().saveGame.Achievements, (std::vector<std::string>{"Boom", "Touchdown", "Odds"}));
    AchievementManager::GetCompletedAchievements();
    Pump();
    EXPECT_EQ(Errors(), std::vector<std::string>{"Could not get achievement progress. (503): busy"});
    EXPECT_EQ(GameManager().saveGame.Achievements.size(), 3u) << "nothing is removed";
}

TEST_F(AchievementTest, FinishingTheTutorialEarnsMadeVarsityEvenInPractice) {
    // One before the end: NextStage goes from 16 to 17, and at 17 the tutorial is complete.
    GameManager().saveGame.tutorialStage = 16;
    GameManager().practiceMode = true;
    Tutorial().NextStage();
    EXPECT_TRUE(Tutorial().complete());
    EXPECT_EQ(SaveGame::Load()->tutorialStage, 17) << "saved at once";
    // Sent although practice mode is on, so this unlock uses the override.
    EXPECT_EQ(SentNames(Operation::UnlockAchievement), std::vector<std::string>{"MadeVarsity"});

    store.ClearSent();
    Tutorial().SetStage(4);
    // AdvanceFrom moves on only when its argument is the current stage: 3 is ignored at stage 4,
    // while 4 leads to 5. A late or repeated action therefore cannot skip a stage.
    Tutorial().AdvanceFrom(3);
    EXPECT_EQ(Tutorial().stage(), 4) << "an action of another stage does not advance";
    Tutorial().AdvanceFrom(4);
    EXPECT_EQ(Tutorial().stage(), 5);
    EXPECT_EQ(SaveGame::Load()->tutorialStage, 5);
    // Moving between stages in the middle of the tutorial asks the store for nothing.
    EXPECT_TRUE(store.sent().empty());
}
