/*
 * Checks a leaderboard and achievement database twice over: directly through LocalDatabase, whose
 * calls answer at once, and through LocalStore, whose requests wait in a queue until Pump runs
 * them and their handlers. Each direct call returns a message with an error flag, a code, a text
 * and a payload, and the tests read whichever part matters. The signed-in profile is the state
 * they share: writes, centred reads, friendships and achievement counts act on whoever
 * SelectProfile chose last, so the order of those calls decides the result. Later tests put
 * damaged files, links and non-files where the database should be, and the last one lets two
 * processes write to one file.
 */
#include "engine/store/local_store.h"

#include "engine/core/log.h"

#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

namespace engine::store {
namespace {

namespace fs = std::filesystem;

const char* const kBoard = "Board";

// Order matters here: tests read progress by position (0 Simple, 1 Counter, 2 Big) and take the
// quoted board name as boards[2]. The number beside an achievement is the count that unlocks it; 0
// makes one that cannot be counted, so AddCount on Simple is an error.
Catalog TestCatalog() {
    return Catalog{{kBoard, "Other", "Quote's \"board\" \xE2\x98\x85"}, {{"Simple", 0}, {"Counter", 3}, {"Big", 1000}}};
}

using testing_support::TempFolder;

class LocalDatabaseTest : public ::testing::Test {
protected:
    // Calls within one test give the same path, so a second LocalDatabase opened with these
    // settings sees what db has written. The fixture does not make the data folder itself before
    // it calls Open.
    LocalStoreSettings Settings(const std::string& user = "viewer") const {
        LocalStoreSettings settings;
        settings.database = folder.path() / "data" / "store.db";
        settings.applicationId = "test-app";
        settings.userName = user;
        settings.catalog = TestCatalog();
        return settings;
    }
    // A fatal failure in SetUp keeps the test body from running, so the tests below can take it
    // that db is open and "viewer" is signed in.
    void SetUp() override { ASSERT_FALSE(db.Open(Settings()).isError); }

    // Signs in as name, writes, and goes back to whoever was signed in.
    void WriteAs(const std::string& name, std::int64_t score, const std::string& board = kBoard) {
        // Copied before the switch, because SelectProfile changes what viewer() returns. An ASSERT
        // in this helper returns from the helper alone; the calling test carries on after it.
        const std::string back = db.viewer().name;
        ASSERT_FALSE(db.SelectProfile(name).isError);
        ASSERT_FALSE(db.Write(board, score, false).isError);
        ASSERT_FALSE(db.SelectProfile(back).isError);
    }
    // Keeps the order of the entries, so comparing the result with a list checks the ranking as
    // well as who is present.
    std::vector<std::string> Names(const std::vector<LeaderboardEntry>& entries) const {
        std::vector<std::string> names;
        for (const LeaderboardEntry& e : entries) names.push_back(e.user.name);
        return names;
    }
    std::vector<std::int32_t> Ranks(const std::vector<LeaderboardEntry>& entries) const {
        std::vector<std::int32_t> ranks;
        for (const LeaderboardEntry& e : entries) ranks.push_back(e.rank);
        return ranks;
    }

    // Declared before db and therefore destroyed after it: the database object is gone before its
    // folder's owner is.
    TempFolder folder;
    LocalDatabase db;
};

// The viewer never writes here, so five players make five entries although eight are asked for.
// Players level on 30 still get ranks of their own, 2, 3 and 4, rather than sharing one.
TEST_F(LocalDatabaseTest, RanksBestFirstAndTiesByWhoGotThereFirst) {
    WriteAs("first30", 30);
    WriteAs("high", 90);
    WriteAs("second30", 30);
    WriteAs("negative", -5);
    WriteAs("third30", 10);
    WriteAs("third30", 30);  // improves to the tie last, so it ranks behind the others on 30
    const auto top = db.Entries(kBoard, 8, LeaderboardFilter::None, LeaderboardStart::Top);
    ASSERT_FALSE(top.isError) << top.text;
    EXPECT_EQ(Names(top.payload), (std::vector<std::string>{"high", "first30", "second30", "third30", "negative"}));
    EXPECT_EQ(Ranks(top.payload), (std::vector<std::int32_t>{1, 2, 3, 4, 5}));
    // Scores are signed: -5 is stored as it is and ranks below the positive ones.
    EXPECT_EQ(top.payload[4].score, -5);

    const auto two = db.Entries(kBoard, 2, LeaderboardFilter::None, LeaderboardStart::Top);
    EXPECT_EQ(Names(two.payload), (std::vector<std::string>{"high", "first30"}));
}

// One profile writes 50, 20, 50, 60 and then a forced 10. The plain writes keep the highest so
// far, 60, and the forced one replaces it although it is worse.
TEST_F(LocalDatabaseTest, WorseScoreKeepsTheBetterUnlessForced) {
    ASSERT_FALSE(db.Write(kBoard, 50, false).isError);
    // A score that does not beat the old one is a normal answer, not an error; didUpdate alone
    // tells that nothing changed.
    const auto worse = db.Write(kBoard, 20, false);
    EXPECT_FALSE(worse.isError);
    EXPECT_FALSE(worse.payload.didUpdate);
    EXPECT_FALSE(db.Write(kBoard, 50, false).payload.didUpdate);  // equal is not better
    EXPECT_EQ(db.Entries(kBoard, 8, LeaderboardFilter::None, LeaderboardStart::Top).payload.at(0).score, 50);
    EXPECT_TRUE(db.Write(kBoard, 60, false).payload.didUpdate);
    EXPECT_TRUE(db.Write(kBoard, 10, true).payload.didUpdate);
    const auto entries = db.Entries(kBoard, 8, LeaderboardFilter::None, LeaderboardStart::Top).payload;
    // Five writes by one profile leave one entry: a board holds a single row per player, which is
    // replaced and not added to.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].score, 10);
    // Boards keep apart.
    EXPECT_TRUE(db.Entries("Other", 8, LeaderboardFilter::None, LeaderboardStart::Top).payload.empty());
}

// The expected windows start at rank - count / 2 in whole numbers, then slide to stay on the
// board. Rank 10 with count 8 gives 10 - 4 = 6, so 6 to 13. Rank 18 would give 14 to 21, past the
// last rank 20, so the window moves up to 13 to 20 and keeps its full size.
TEST_F(LocalDatabaseTest, CentredWindowSlidesInsideTheBoard) {
    // Twenty players scoring 200, 190, ... 10: player k holds rank k.
    for (int k = 1; k <= 20; ++k) WriteAs("p" + std::to_string(k), 210 - 10 * k);
    struct Case {
        int viewerRank;
        std::int32_t count;
        std::int32_t firstRank;
        std::int32_t lastRank;
    };
    const Case cases[] = {
        {1, 8, 1, 8},     // top
        {3, 8, 1, 8},     // near the top: the window cannot start above rank 1
        {10, 8, 6, 13},   // middle: four above, three below
        {11, 5, 9, 13},   // odd count: centred exactly
        {18, 8, 13, 20},  // near the bottom
        {20, 8, 13, 20},  // bottom
        {7, 50, 1, 20},   // more asked than the board holds
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("viewer rank " + std::to_string(c.viewerRank) + " count " + std::to_string(c.count));
        // CenteredOnViewer follows the signed-in profile, so this moves the centre. Signing in
        // writes no score, so the ranks stay the same from case to case.
        ASSERT_FALSE(db.SelectProfile("p" + std::to_string(c.viewerRank)).isError);
        const auto around = db.Entries(kBoard, c.count, LeaderboardFilter::None, LeaderboardStart::CenteredOnViewer);
        ASSERT_FALSE(around.isError) << around.text;
        ASSERT_FALSE(around.payload.empty());
        EXPECT_EQ(around.payload.front().rank, c.firstRank);
        EXPECT_EQ(around.payload.back().rank, c.lastRank);
        // Both ranks are inclusive, hence the + 1: 6 to 13 is eight entries.
        EXPECT_EQ(around.payload.size(), static_cast<std::size_t>(c.lastRank - c.firstRank + 1));
        bool hasViewer = false;
        for (const LeaderboardEntry& e : around.payload) hasViewer |= e.user.id == db.viewer().id;
        EXPECT_TRUE(hasViewer);
    }
}

// The board has an entry, but the signed-in viewer has none, so there is nothing to centre on.
// That is answered with a code of its own and not with an empty list, under both filters.
TEST_F(LocalDatabaseTest, ViewerWithoutEntryGetsNoEntryCode) {
    WriteAs("someone", 10);
    for (LeaderboardFilter filter : {LeaderboardFilter::None, LeaderboardFilter::Friends}) {
        const auto around = db.Entries(kBoard, 8, filter, LeaderboardStart::CenteredOnViewer);
        EXPECT_TRUE(around.isError);
        EXPECT_EQ(around.code, kErrorNoEntry);
        EXPECT_FALSE(around.text.empty());
    }
    // The top of the board still answers.
    EXPECT_EQ(db.Entries(kBoard, 8, LeaderboardFilter::None, LeaderboardStart::Top).payload.size(), 1u);
}

// On the whole board the order is stranger 100, buddy 70, viewer 60, pal 50. The filter drops
// stranger and numbers the rest afresh, so buddy, viewer and pal hold 1, 2 and 3 instead of 2, 3
// and 4.
TEST_F(LocalDatabaseTest, FriendsFilterHoldsTheViewerAndMutualFriendsRankedAmongThemselves) {
    WriteAs("stranger", 100);
    WriteAs("pal", 50);
    WriteAs("buddy", 70);
    ASSERT_FALSE(db.Write(kBoard, 60, false).isError);
    ASSERT_FALSE(db.AddFriend("pal").isError);
    // Friendship made from the other side counts too.
    ASSERT_FALSE(db.SelectProfile("buddy").isError);
    // One AddFriend call, from either side, is enough for both: the viewer never adds buddy, yet
    // sees buddy's score below.
    ASSERT_FALSE(db.AddFriend("viewer").isError);
    ASSERT_FALSE(db.SelectProfile("viewer").isError);

    const auto friends = db.Entries(kBoard, 8, LeaderboardFilter::Friends, LeaderboardStart::Top);
    ASSERT_FALSE(friends.isError) << friends.text;
    EXPECT_EQ(Names(friends.payload), (std::vector<std::string>{"buddy", "viewer", "pal"}));
    EXPECT_EQ(Ranks(friends.payload), (std::vector<std::int32_t>{1, 2, 3}));

    // pal is friends with the viewer only, not with buddy.
    ASSERT_FALSE(db.SelectProfile("pal").isError);
    EXPECT_EQ(Names(db.Entries(kBoard, 8, LeaderboardFilter::Friends, LeaderboardStart::Top).payload),
              (std::vector<std::string>{"viewer", "pal"}));

    // pal is still signed in here. AddFriend needs a profile that exists, unlike SelectProfile,
    // which makes one for a new name.
    EXPECT_EQ(db.AddFriend("nobody").code, kErrorInvalidArgument);
    EXPECT_EQ(db.AddFriend("pal").code, kErrorInvalidArgument);  // itself
}

TEST_F(LocalDatabaseTest, UnknownBoardAndAchievementAnswerWithCodeAndText) {
    struct Case {
        const char* what;
        Message<NoPayload> answer;
        std::int32_t code;
    };
    // The calls return messages with different payload types. Keeping just the code and text lets
    // them share one table, so the loop below checks those two and no payload.
    auto strip = [](const auto& m) { return Failure<NoPayload>(m.code, m.text); };
    const Case cases[] = {
        {"read", strip(db.Entries("Nope", 8, LeaderboardFilter::None, LeaderboardStart::Top)), kErrorUnknownBoard},
        {"write", strip(db.Write("Nope", 8, false)), kErrorUnknownBoard},
        {"unlock", strip(db.Unlock("Nope")), kErrorUnknownAchievement},
        {"add", strip(db.AddCount("Nope", 1)), kErrorUnknownAchievement},
        {"add to a simple one", strip(db.AddCount("Simple", 1)), kErrorNotCounting},
        {"add nothing", strip(db.AddCount("Counter", 0)), kErrorInvalidArgument},
        {"read none", strip(db.Entries(kBoard, 0, LeaderboardFilter::None, LeaderboardStart::Top)),
         kErrorInvalidArgument},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.answer.code, c.code);
        EXPECT_FALSE(c.answer.text.empty());
    }
    // Another application's definitions are not visible.
    LocalDatabase other;
    // Opens the same file while db still has it open. Boards are looked up by application id, so
    // each side gets kErrorUnknownBoard for a board that only the other has defined.
    LocalStoreSettings settings = Settings();
    settings.applicationId = "other-app";
    settings.catalog = Catalog{{"Elsewhere"}, {}};
    ASSERT_FALSE(other.Open(settings).isError);
    EXPECT_EQ(other.Write(kBoard, 1, false).code, kErrorUnknownBoard);
    EXPECT_EQ(db.Write("Elsewhere", 1, false).code, kErrorUnknownBoard);
}

// The target is 3, so the third of five single steps reports the unlock. Steps four and five still
// add to the count, which ends at 5, but do not report it again.
TEST_F(LocalDatabaseTest, CountingAchievementUnlocksExactlyOnceAtItsTarget) {
    std::vector<bool> justUnlocked;
    for (int i = 0; i < 5; ++i) {
        const auto update = db.AddCount("Counter", 1);
        ASSERT_FALSE(update.isError) << update.text;
        EXPECT_EQ(update.payload.name, "Counter");
        justUnlocked.push_back(update.payload.justUnlocked);
    }
    EXPECT_EQ(justUnlocked, (std::vector<bool>{false, false, true, false, false}));
    // A jump past the target unlocks too.
    EXPECT_TRUE(db.AddCount("Big", 5000).payload.justUnlocked);

    const auto progress = db.Progress();
    ASSERT_FALSE(progress.isError);
    // Progress lists achievements that were never touched too: Simple is there, still locked.
    ASSERT_EQ(progress.payload.size(), 3u);
    EXPECT_EQ(progress.payload[0].name, "Simple");
    EXPECT_FALSE(progress.payload[0].unlocked);
    EXPECT_TRUE(progress.payload[1].unlocked);
    EXPECT_EQ(progress.payload[1].count, 5);
    // Progress belongs to the profile.
    ASSERT_FALSE(db.SelectProfile("someone else").isError);
    // A new profile starts from nothing, so the same achievement is locked for it and a single
    // step of 3 reports the unlock again.
    EXPECT_FALSE(db.Progress().payload[1].unlocked);
    EXPECT_TRUE(db.AddCount("Counter", 3).payload.justUnlocked);
}

// Unlock also works on a counting achievement that has no count yet. Once it is unlocked that way,
// reaching the target of 3 by counting reports nothing new.
TEST_F(LocalDatabaseTest, UnlockIsIdempotent) {
    EXPECT_FALSE(db.Unlock("Simple").isError);
    EXPECT_FALSE(db.Unlock("Simple").isError);
    EXPECT_FALSE(db.Unlock("Counter").isError);
    const auto progress = db.Progress().payload;
    EXPECT_TRUE(progress[0].unlocked);
    EXPECT_TRUE(progress[1].unlocked);
    EXPECT_FALSE(db.AddCount("Counter", 5).payload.justUnlocked);
}

TEST_F(LocalDatabaseTest, QuotesAndUnicodeSurviveIntact) {
    const std::vector<std::string> names = {"O'Brien", "say \"hi\"", "Robert'); DROP TABLE profiles;--",
                                            "Zo\xC3\xAB \xE2\x98\x85 \xF0\x9F\x8F\x88", "%_*?[]\\"};
    std::int64_t score = 100;
    // Scores fall from 100 to 96 in list order, so the board read back from the top must equal
    // names itself.
    for (const std::string& name : names) WriteAs(name, score--);
    const std::string board = TestCatalog().boards[2];
    ASSERT_FALSE(db.Write(board, 7, false).isError);

    // A second object on the same file, so the texts compared below have been through the database
    // and are not taken from db.
    LocalDatabase reopened;
    ASSERT_FALSE(reopened.Open(Settings()).isError);
    EXPECT_EQ(Names(reopened.Entries(kBoard, 8, LeaderboardFilter::None, LeaderboardStart::Top).payload), names);
    EXPECT_EQ(reopened.Entries(board, 8, LeaderboardFilter::None, LeaderboardStart::Top).payload.at(0).score, 7);
    // The one extra profile is "viewer", created when the fixture opened the database.
    EXPECT_EQ(reopened.Profiles().payload.size(), names.size() + 1);
}

TEST_F(LocalDatabaseTest, ProfilesKeepTheirIdsAndTheLastChoiceIsRemembered) {
    // Held by value, since the next SelectProfile changes the viewer and the id is compared again
    // after reopening.
    const User viewer = db.viewer();
    EXPECT_NE(viewer.id, 0u);
    const User other = db.SelectProfile("other").payload;
    EXPECT_NE(other.id, viewer.id);
    db.Close();

    LocalDatabase later;
    ASSERT_FALSE(later.Open(Settings("")).isError);  // no name set: the profile chosen last
    EXPECT_EQ(later.viewer().id, other.id);
    EXPECT_EQ(later.viewer().name, "other");
    EXPECT_EQ(later.SelectProfile("viewer").payload.id, viewer.id);

    const std::string badNames[] = {
        "", "tab\there", "line\nbreak", std::string(kMaxNameBytes + 1, 'x'), "bad \xC3 utf8", "\xED\xA0\x80"};
    // A refused name must leave the current profile signed in, which the check after the loop
    // confirms.
    for (const std::string& bad : badNames) EXPECT_EQ(later.SelectProfile(bad).code, kErrorInvalidArgument) << bad;
    EXPECT_EQ(later.viewer().name, "viewer");
}

// The file holds no earlier choice to return to, so Open falls back to LoginName(). The second
// check makes sure that this name itself counts as a valid profile name.
TEST(LocalDatabase, FreshDatabaseSignsInTheLoginName) {
    TempFolder folder;
    LocalDatabase db;
    LocalStoreSettings settings{folder.path() / "store.db", "app", "", TestCatalog()};
    ASSERT_FALSE(db.Open(settings).isError);
    EXPECT_EQ(db.viewer().name, LoginName());
    EXPECT_TRUE(IsValidProfileName(LoginName()));
}

// After a failed Open the object stays closed, and later calls answer kErrorNotInitialized.
TEST(LocalDatabase, BadSettingsAnswerWithAnError) {
    TempFolder folder;
    LocalDatabase db;
    LocalStoreSettings settings{folder.path() / "store.db", "", "me", TestCatalog()};
    EXPECT_EQ(db.Open(settings).code, kErrorNoApplicationId);
    EXPECT_FALSE(db.isOpen());
    EXPECT_EQ(db.Write(kBoard, 1, false).code, kErrorNotInitialized);
}

// A file that is no database, or a damaged one, would turn the boards off on every run: it is kept
// aside byte for byte, a new database takes its place, and one error line says so; the next run
// opens the new one without a word.
TEST(LocalDatabase, AnUnreadableFileIsKeptAsideAndANewOneStarted) {
    // The first content lacks even SQLite's file header; the second has the header followed by
    // junk. The length 16 is given because the header ends in a null byte, at which a plain string
    // conversion would stop, one byte short. Both contents are 4096 bytes long.
    const std::string cases[] = {std::string(4096, 'z'), std::string("SQLite format 3\0", 16) + std::string(4080, '\x7f')};
    for (const std::string& content : cases) {
        TempFolder folder;
        const fs::path file = folder.path() / "store.db";
        std::ofstream(file, std::ios::binary) << content;
        std::vector<std::string> errors;
        // The capture covers both opens below, so the check for one error line also proves that
        // the second open logged none.
        Log::SetCapture([&](LogLevel level, std::string_view line) {
            if (level == LogLevel::Error) errors.emplace_back(line);
        });
        LocalStoreSettings settings{file, "app", "me", TestCatalog()};
        {
            LocalDatabase db;
            const auto opened = db.Open(settings);
            EXPECT_FALSE(opened.isError) << opened.text;
            EXPECT_FALSE(db.Write(kBoard, 5, false).isError);
        }
        {
            // The entry written in the first run must still be there. An empty board would mean
            // that this open had started yet another new database.
            LocalDatabase again;
            EXPECT_FALSE(again.Open(settings).isError);
            const auto entries = again.Entries(kBoard, 5, LeaderboardFilter::None, LeaderboardStart::Top);
            ASSERT_EQ(entries.payload.size(), 1u);
        }
        Log::SetCapture(nullptr);
        ASSERT_EQ(errors.size(), 1u);
        // Each case has its own folder, so the number in the kept file's name is 1 both times.
        const fs::path aside = folder.path() / "store-unreadable-1.db";
        EXPECT_NE(errors[0].find(aside.string()), std::string::npos) << errors[0];
        std::ifstream in(aside, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), content);
    }
}

// A store.db that is a link is never written through: the database it leads to is copied into the
// folder, the link kept aside, and what it led to stays as it was.
TEST(LocalDatabase, ALinkedDatabaseIsCopiedIntoTheFolderAndItsTargetLeftAlone) {
    TempFolder outside;
    TempFolder folder;
    const fs::path target = outside.path() / "boards.db";
    LocalStoreSettings settings{target, "app", "me", TestCatalog()};
    {
        LocalDatabase db;
        ASSERT_FALSE(db.Open(settings).isError);
        ASSERT_FALSE(db.Write(kBoard, 7, false).isError);
    }
    const auto bytes = [](const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // Taken after the first database object is gone, so that anything it wrote on closing is
    // already part of the comparison.
    const std::string before = bytes(target);
    fs::create_symlink(target, folder.path() / "store.db");
    settings.database = folder.path() / "store.db";
    {
        LocalDatabase db;
        ASSERT_FALSE(db.Open(settings).isError);
        const auto entries = db.Entries(kBoard, 5, LeaderboardFilter::None, LeaderboardStart::Top);
        ASSERT_EQ(entries.payload.size(), 1u) << "the boards came along";
        // This must land in the copy. If it went through the link, the byte comparison below would
        // show a changed target.
        ASSERT_FALSE(db.Write(kBoard, 9, true).isError);
    }
    EXPECT_FALSE(fs::is_symlink(folder.path() / "store.db"));
    // The link itself was renamed, not resolved: it still points at the target under its new name.
    EXPECT_EQ(fs::read_symlink(folder.path() / "store-link-1.db"), target);
    EXPECT_EQ(bytes(target), before);
    // The target is the only thing in its folder, so no SQLite side file was left next to it
    // either.
    for (const auto& entry : fs::directory_iterator(outside.path())) EXPECT_EQ(entry.path(), target);
}

// A store.db that is a FIFO, a folder or a device is refused and never opened: SQLite would
// otherwise write a new database into whatever it is.
TEST(LocalDatabase, AStoreThatIsNotARegularFileIsRefusedUntouched) {
    TempFolder folder;
    const fs::path path = folder.path() / "store.db";
    const std::vector<std::pair<const char*, std::function<bool()>>> cases = {
        {"FIFO", [&] { return ::mkfifo(path.c_str(), 0644) == 0; }},
        {"folder", [&] { return fs::create_directory(path); }},
    };
    // The makers run inside the loop, not while the table is built, because both use the same path
    // and remove_all has to free it first.
    for (const auto& [kind, make] : cases) {
        SCOPED_TRACE(kind);
        fs::remove_all(path);
        ASSERT_TRUE(make());
        LocalDatabase db;
        const auto opened = db.Open({path, "app", "me", TestCatalog()});
        EXPECT_TRUE(opened.isError);
        EXPECT_NE(opened.text.find("not a regular file"), std::string::npos) << opened.text;
        // SQLite puts its journal and write-ahead log beside a database under these names; finding
        // neither fits with the path never having been opened as one.
        EXPECT_FALSE(fs::exists(folder.path() / "store.db-journal"));
        EXPECT_FALSE(fs::exists(folder.path() / "store.db-wal"));
    }
}

// Keeps the folder and Settings but leaves db closed, so the database does not exist until a test
// opens it. With the base SetUp there would be an extra "viewer" profile, and the profile total in
// the two-process test would be 122 instead of 121.
class LocalStoreTest : public LocalDatabaseTest {
protected:
    void SetUp() override {}
};

TEST_F(LocalStoreTest, AnswersArriveOnALaterPumpInRequestOrder) {
    LocalStore store(Settings("ann"));
    std::vector<std::string> order;
    // Asked before Initialize, so it is answered first and refused, even though the same Pump goes
    // on to initialise the store.
    store.GetLoggedInUser().OnComplete([&](const Message<User>& m) {
        order.push_back(m.isError && m.code == kErrorNotInitialized ? "early user refused" : "early user");
    });
    // The store counts as initialised by the time this handler runs, but not yet when Initialize
    // returns, as the check after it shows.
    store.Initialize().OnComplete([&](const Message<NoPayload>& m) {
        EXPECT_TRUE(store.IsInitialized());
        order.push_back(m.isError ? "init failed" : "init");
    });
    EXPECT_FALSE(store.IsInitialized());
    EXPECT_TRUE(order.empty());
    store.Pump();
    EXPECT_EQ(order, (std::vector<std::string>{"early user refused", "init"}));

    order.clear();
    // The handlers fill this by reference during Pump, so it has to outlive that call.
    User user;
    store.WriteEntry(kBoard, 40, false);  // no handler: fire and forget
    store.GetLoggedInUser().OnComplete([&](const Message<User>& m) {
        user = m.payload;
        order.push_back("user");
    });
    // Relies on the requests before it: without the queued write there would be no entry to centre
    // on, and user is filled in by the handler just above. An ASSERT that fails in a handler
    // leaves only the handler, but its name is then missing from order.
    store.GetEntries(kBoard, 8, LeaderboardFilter::None, LeaderboardStart::CenteredOnViewer)
        .OnComplete([&](const Message<std::vector<LeaderboardEntry>>& m) {
            ASSERT_FALSE(m.isError) << m.text;
            ASSERT_EQ(m.payload.size(), 1u);
            EXPECT_EQ(m.payload[0].user.id, user.id);
            EXPECT_EQ(m.payload[0].score, 40);
            order.push_back("local");
        });
    store.AddAchievementCount("Counter", 3).OnComplete([&](const Message<AchievementUpdate>& m) {
        EXPECT_TRUE(m.payload.justUnlocked);
        order.push_back("count");
    });
    store.GetAllAchievementProgress().OnComplete([&](const Message<std::vector<AchievementProgress>>& m) {
        ASSERT_EQ(m.payload.size(), 3u);
        EXPECT_TRUE(m.payload[1].unlocked);
        order.push_back("progress");
    });
    store.UnlockAchievement("Nope").OnComplete([&](const Message<NoPayload>& m) {
        EXPECT_EQ(m.code, kErrorUnknownAchievement);
        order.push_back("unlock");
    });
    EXPECT_TRUE(order.empty());
    // Six requests but five names in order: the write without a handler still counts as answered.
    EXPECT_EQ(store.Pump(), 6);
    EXPECT_EQ(order, (std::vector<std::string>{"user", "local", "count", "progress", "unlock"}));
    EXPECT_EQ(user.name, "ann");
    EXPECT_EQ(store.Pump(), 0);
}

// A failed Initialize does not stall the queue: a later request still gets its answer on the next
// Pump, with kErrorNotInitialized.
TEST_F(LocalStoreTest, FailedInitialisationLeavesTheStoreUnusable) {
    LocalStoreSettings settings = Settings();
    settings.applicationId.clear();
    LocalStore store(settings);
    Message<NoPayload> answer;
    store.Initialize().OnComplete([&](const Message<NoPayload>& m) { answer = m; });
    store.Pump();
    EXPECT_TRUE(answer.isError);
    EXPECT_EQ(answer.code, kErrorNoApplicationId);
    EXPECT_FALSE(store.IsInitialized());
    Message<User> user;
    store.GetLoggedInUser().OnComplete([&](const Message<User>& m) { user = m; });
    store.Pump();
    EXPECT_EQ(user.code, kErrorNotInitialized);
}

// Two processes open one fresh database at the same moment and write the same board.
TEST_F(LocalStoreTest, TwoProcessesWritingOneBoardLoseNoEntry) {
    constexpr int kWritesPerProcess = 60;
    // A starting signal: both children block reading the pipe, into which nothing is written,
    // until the last write end is closed.
    int start[2];
    ASSERT_EQ(pipe(start), 0);
    std::vector<pid_t> children;
    for (int process = 0; process < 2; ++process) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // Without this the child's own copy of the write end would keep the pipe open, and its
            // read would never return.
            close(start[1]);
            char go;
            if (read(start[0], &go, 1) < 0) _exit(2);  // returns 0 when the parent closes its end
            // Opened after the fork, so each process has its own connection; SQLite connections
            // must not be carried across a fork.
            LocalDatabase db;
            int failures = db.Open(Settings("shared")).isError ? 1 : 0;
            for (int i = 0; i < kWritesPerProcess && failures == 0; ++i) {
                // Goes back to "shared", since the previous pass ended on a player of its own. The
                // totals below also need each process to keep its own signed-in profile while the
                // other one switches.
                failures += db.SelectProfile("shared").isError;
                failures += db.Write(kBoard, process * 1000 + i, false).isError;  // same entry, both processes
                failures += db.AddCount("Big", 1).isError;
                failures += db.SelectProfile("p" + std::to_string(process) + "-" + std::to_string(i)).isError;
                failures += db.Write(kBoard, i, false).isError;
            }
            // Leaves without unwinding, so a child neither runs the fixture's destructors nor goes
            // on with the remaining tests.
            _exit(failures == 0 ? 0 : 1);
        }
        children.push_back(pid);
    }
    close(start[0]);
    // Closing the last write end releases both children together, which is why it waits until both
    // have been forked.
    close(start[1]);
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
    }

    LocalDatabase db;
    ASSERT_FALSE(db.Open(Settings("shared")).isError);
    const auto all = db.Entries(kBoard, 1000, LeaderboardFilter::None, LeaderboardStart::Top);
    ASSERT_FALSE(all.isError) << all.text;
    // 60 players from each process plus the one shared entry: 121.
    EXPECT_EQ(all.payload.size(), static_cast<std::size_t>(2 * kWritesPerProcess + 1));
    EXPECT_EQ(all.payload.at(0).user.name, "shared");
    // Process 0 writes 0 to 59 and process 1 writes 1000 to 1059 to the same entry. The better
    // score is kept, so 1059 remains however the writes interleave.
    EXPECT_EQ(all.payload.at(0).score, 1000 + kWritesPerProcess - 1);
    EXPECT_EQ(db.Profiles().payload.size(), static_cast<std::size_t>(2 * kWritesPerProcess + 1));
    // Each process adds 1 sixty times to the same profile, so a lost update would show as less
    // than 120.
    EXPECT_EQ(db.Progress().payload.at(2).count, 2 * kWritesPerProcess);
}

}  // namespace
}  // namespace engine::store
