/*
 * Drives the executable's leaderboard, profile and friends commands against a store in a temporary
 * folder. Score() fills that store through the store library inside the test process, then Run()
 * starts the executable on the same folder and the test reads its exit code and text. The two meet
 * in one database because SetUp derives `settings` under the same data folder that Run() passes as
 * --data-dir. Some tests also go the other way and open the database, or call the name check
 * directly, to confirm what a command did.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "content/store_catalog.h"
#include "engine/io/folders.h"
#include "engine/store/local_store.h"
#include "tests/support/subprocess.h"
#include "tests/support/temp_folder.h"

namespace {

using engine::store::LocalDatabase;
using engine::store::LocalStoreSettings;

const char* const kBoard = "ZEBBruiserLeaderBoard";

// GoogleTest builds a new fixture for each test, so each starts with its own folder and no scores
// or profiles from another.
class StoreCliTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The same settings the executable derives from --data-dir.
        engine::io::SetDataFolderOverride(folder.path());
        // The defaults have to be worked out while the override is in force. The override is
        // process-wide, so it is cleared straight afterwards and `settings` alone carries the
        // folder on.
        settings = engine::store::DefaultLocalStoreSettings(content::StoreCatalog());
        engine::io::SetDataFolderOverride({});
    }

    // The folder goes at the end, which keeps the command word first and lets a test list just the
    // arguments it is about.
    testing_support::ProgramResult Run(std::vector<std::string> arguments) {
        arguments.push_back("--data-dir");
        arguments.push_back(folder.path().string());
        return testing_support::RunProgram(GRIDIRON_EXE, arguments);
    }
    // Writes a score as `user` without starting the executable. `db` goes out of scope on return,
    // before a following Run() opens the same file. The name is cleared again so that a test which
    // later opens `settings` itself does not sign in as the last scorer. A failed ASSERT here
    // leaves this helper, not the calling test.
    void Score(const std::string& user, std::int64_t score, const char* board = kBoard) {
        LocalDatabase db;
        settings.userName = user;
        ASSERT_FALSE(db.Open(settings).isError);
        ASSERT_FALSE(db.Write(board, score, false).isError);
        settings.userName.clear();
    }

    testing_support::TempFolder folder;
    LocalStoreSettings settings;
};

// The printed lines that hold a rank, in order.
std::vector<std::string> Rows(const std::string& out) {
    std::vector<std::string> rows;
    std::size_t start = 0;
    while (start < out.size()) {
        const std::size_t end = out.find('\n', start);
        // The last line counts even without a newline: for "a\n#1 b" the second pass finds no end,
        // takes "#1 b" to the end of the text, and the loop breaks. Empty output gives no rows.
        const std::string line = out.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (line.find('#') != std::string::npos) rows.push_back(line);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return rows;
}

TEST_F(StoreCliTest, LeaderboardPrintsRanksNamesAndScoresAndMarksTheSignedInProfile) {
    Score("ann", 120);
    Score("Zo\xC3\xAB \"Z\"", 300);
    Score("carl", 50);
    Score("ann", 90);  // worse: ignored
    // Score() has just opened the store under other names, so carl is signed in explicitly before
    // the marker is checked.
    ASSERT_EQ(Run({"profile", "--user", "carl"}).exitCode, 0);

    const auto shown = Run({"leaderboard", "--board", kBoard});
    ASSERT_EQ(shown.exitCode, 0) << shown.err;
    const auto rows = Rows(shown.out);
    ASSERT_EQ(rows.size(), 3u) << shown.out;
    EXPECT_NE(rows[0].find("#1  Zo\xC3\xAB \"Z\""), std::string::npos) << rows[0];
    EXPECT_NE(rows[0].find("300"), std::string::npos);
    // The space after the name makes sure that it ends there and is not the start of a longer one.
    EXPECT_NE(rows[1].find("#2  ann "), std::string::npos) << rows[1];
    EXPECT_NE(rows[1].find("120"), std::string::npos);
    // rfind with position 0 can match only at the start, so this asks whether the row begins with
    // the marker.
    EXPECT_EQ(rows[2].rfind(">", 0), 0u) << rows[2];
    EXPECT_NE(rows[2].find("carl"), std::string::npos);

    // Without a board: every board that has scores, by name.
    Score("ann", 7, "ZEBProLeaderBoard");
    const auto all = Run({"leaderboard"});
    EXPECT_NE(all.out.find(kBoard), std::string::npos);
    EXPECT_NE(all.out.find("ZEBProLeaderBoard"), std::string::npos);
    EXPECT_EQ(all.out.find("ZEBAmazonLeaderBoard"), std::string::npos);
    // Three rows come from the first board and one from the second, where ann has her only other
    // score.
    EXPECT_EQ(Rows(all.out).size(), 4u);
}

// A store file edited by hand may hold any name: the terminal gets no control characters from it.
TEST_F(StoreCliTest, NamesFromTheStoreReachTheTerminalWithoutControlCharacters) {
    Score("ann", 120);
    Score("ben", 60);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((folder / "store.db").c_str(), &db), SQLITE_OK);
    // char(27) followed by "[2J" is the terminal sequence that clears the screen, and char(10) is
    // a line break. char(155) is U+009B, a one-character form of the escape prefix, which UTF-8
    // stores as C2 9B. Each of the three should come out as one question mark, giving
    // "ev?[2Jil?x?".
    ASSERT_EQ(sqlite3_exec(db,
                           "UPDATE profiles SET name = 'ev' || char(27) || '[2Jil' || char(10) || 'x' || char(155) "
                           "WHERE name = 'ann'",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    // Ben is the one signed in by the second command, so ann's altered name has to reach its
    // output as another profile's name.
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"leaderboard", "--board", kBoard}, {"profile", "--user", "ben"}}) {
        const auto shown = Run(command);
        ASSERT_EQ(shown.exitCode, 0) << shown.err;
        EXPECT_NE(shown.out.find("ev?[2Jil?x?"), std::string::npos) << shown.out;
        EXPECT_EQ(shown.out.find('\x1b'), std::string::npos) << shown.out;
        EXPECT_EQ(shown.out.find("\xC2\x9B"), std::string::npos) << shown.out;
    }
    EXPECT_EQ(Rows(Run({"leaderboard", "--board", kBoard}).out).size(), 2u);
}

TEST_F(StoreCliTest, ProfilesAndFriendsShapeTheFriendsAndAroundViews) {
    // The scores run from 999 for p1 down to 988 for p12, so a player's number is also his rank.
    for (int k = 1; k <= 12; ++k) Score("p" + std::to_string(k), 1000 - k);
    ASSERT_EQ(Run({"profile", "--user", "p12"}).exitCode, 0);
    ASSERT_EQ(Run({"friends", "add", "p1"}).exitCode, 0);

    const auto friends = Run({"leaderboard", "--board", kBoard, "--friends"});
    ASSERT_EQ(friends.exitCode, 0) << friends.err;
    const auto friendRows = Rows(friends.out);
    // The friends view holds the signed-in player as well as his one friend.
    ASSERT_EQ(friendRows.size(), 2u) << friends.out;
    // Without the space, p10, p11 and p12 would match too.
    EXPECT_NE(friendRows[0].find("p1 "), std::string::npos);
    EXPECT_NE(friendRows[1].find("p12"), std::string::npos);

    const auto around = Run({"leaderboard", "--board", kBoard, "--around"});
    const auto aroundRows = Rows(around.out);
    // p12 is last, so nobody follows him and the view fills up from above instead: eight rows
    // ending at #12 begin at 12 - 8 + 1 = 5.
    ASSERT_EQ(aroundRows.size(), 8u) << around.out;
    EXPECT_NE(aroundRows.front().find("#5 "), std::string::npos) << aroundRows.front();
    EXPECT_NE(aroundRows.back().find("#12"), std::string::npos);

    const auto listed = Run({"friends"});
    EXPECT_NE(listed.out.find("p1"), std::string::npos);
    const auto shown = Run({"profile"});
    EXPECT_NE(shown.out.find("Signed in as p12"), std::string::npos) << shown.out;

    // A fresh profile has no entry: said plainly, not an error.
    ASSERT_EQ(Run({"profile", "--user", "newcomer"}).exitCode, 0);
    const auto none = Run({"leaderboard", "--board", kBoard, "--around"});
    EXPECT_EQ(none.exitCode, 0);
    EXPECT_NE(none.out.find("newcomer has no score"), std::string::npos) << none.out;
}

TEST_F(StoreCliTest, BadRequestsFailWithAClearMessage) {
    struct Case {
        std::vector<std::string> arguments;
        const char* message;
    };
    const std::vector<Case> cases = {
        {{"leaderboard", "--board", "NoSuchBoard"}, "there is no board \"NoSuchBoard\""},
        {{"friends", "add", "nobody"}, "No local profile is named nobody"},
        {{"profile", "--user", "bad\nname"}, "Invalid profile name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const auto result = Run(c.arguments);
        // The cases share no single exit code here; any failure will do as long as the message
        // names the cause.
        EXPECT_NE(result.exitCode, 0);
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    }
}

TEST_F(StoreCliTest, BoardsGoByTheirLeagueAndAnUnknownOneListsThem) {
    Score("ann", 120);
    // One board answers to its league's short name, to the printed league name and to its own
    // identifier, in any of these mixes of upper and lower case.
    for (const char* asked : {"bruiser", "Bruiser league", "BRUISER", kBoard, "zebbruiserleaderboard"}) {
        SCOPED_TRACE(asked);
        const auto shown = Run({"leaderboard", "--board", asked});
        ASSERT_EQ(shown.exitCode, 0) << shown.err;
        EXPECT_EQ(shown.out.rfind("Bruiser league (ZEBBruiserLeaderBoard)\n", 0), 0u) << shown.out;
        EXPECT_EQ(Rows(shown.out).size(), 1u) << shown.out;
    }
    // One letter too many is enough to be refused, so a name is not matched by its beginning. The
    // error then lists the boards that can be asked for.
    const auto unknown = Run({"leaderboard", "--board", "bruisers"});
    EXPECT_EQ(unknown.exitCode, 1);
    for (const char* listed : {"Dummy league (zebgridleague)", "Pro league (ZEBProLeaderBoard)",
                               "American league (ZEBAmericanLeaderboard)"}) {
        EXPECT_NE(unknown.err.find(listed), std::string::npos) << listed << "\n" << unknown.err;
    }
    const auto help = Run({"leaderboard", "--help"});
    EXPECT_NE(help.out.find("dummy, bot, bruiser, amazon, pro, bonus, national, american"), std::string::npos)
        << help.out;
}

// Blank and invisible names, and names that reorder the text around them, would pass for others
// on the boards.
TEST_F(StoreCliTest, ProfileNamesThatLookLikeNoneOrLikeAnotherAreRefused) {
    const std::string refused[] = {
        "",
        "   ",
        "\t",
        "\xC2\xA0\xE3\x80\x80",          // no-break and ideographic spaces
        "\xE2\x80\x8B\xE2\x80\x8D",      // zero-width space and joiner
        "\xE2\xA0\x80\xE2\xA0\x80",      // blank Braille cells
        "\xE1\xA0\x8B\xF0\x9D\x85\xB3",  // a variation selector and a musical formatting mark
        "\xE2\x80\xAE"
        "nna",  // right-to-left override
        "ann\xE2\x81\xA6"
        "x\xE2\x81\xA9",  // an isolate
    };
    for (const std::string& name : refused) {
        SCOPED_TRACE(name);
        const auto result = Run({"profile", "--user", name});
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_NE(result.err.find("Invalid profile name"), std::string::npos) << result.err;
    }
    // Nothing in this test has written to the folder, so one check after the loop shows that none
    // of the refused names led to a store file.
    EXPECT_FALSE(std::filesystem::exists(folder / "store.db")) << "refused before the store is opened";
    // The literal is split because a hex escape takes in every hex digit that follows: written in
    // one piece, \xAE and the "a" of "ann" would be read as a single escape.
    EXPECT_FALSE(
        engine::store::IsValidProfileName("\xE2\x80\xAE"
                                          "ann"));
    // A space between visible characters is fine, and so are accented and Japanese letters. The
    // next two lines mark the limits of the refusals: right-to-left letters are allowed though
    // override characters are not, and a Braille cell is allowed once it has a dot.
    EXPECT_TRUE(engine::store::IsValidProfileName("Zo\xC3\xAB \xE5\xA4\xAA\xE9\x83\x8E"));
    EXPECT_TRUE(engine::store::IsValidProfileName("\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D"));  // Hebrew letters
    EXPECT_TRUE(engine::store::IsValidProfileName("\xE2\xA0\x81"));                      // a Braille cell with a dot
}

TEST_F(StoreCliTest, TheFirstOpenWithAUserCreatesThatProfileOnly) {
    const auto created = Run({"profile", "--user", "ann"});
    ASSERT_EQ(created.exitCode, 0) << created.err;
    EXPECT_EQ(created.out, "Created profile ann.\nSigned in as ann.\n");
    LocalDatabase db;
    // `settings` has no user name at this point, so opening the store here asks for no further
    // profile. A count of one then shows that the command did not also create one under the login
    // name.
    ASSERT_FALSE(db.Open(settings).isError);
    const auto profiles = db.Profiles();
    ASSERT_EQ(profiles.payload.size(), 1u);
    EXPECT_EQ(profiles.payload[0].name, "ann");
}

TEST_F(StoreCliTest, TheFirstProfileTakesTheLoginNameAndSaysSo) {
    // The child process runs under the same login, so the test can work out the expected name for
    // itself.
    const std::string login = engine::store::LoginName();
    const auto first = Run({"profile"});
    ASSERT_EQ(first.exitCode, 0) << first.err;
    EXPECT_EQ(first.out, "Created profile " + login +
                             ", named after your login; make another with: gridiron profile "
                             "--user NAME\nSigned in as " +
                             login + ".\n");
    // The profile exists by now, so the creation notice must not appear a second time.
    const auto again = Run({"profile"});
    EXPECT_EQ(again.out, "Signed in as " + login + ".\n") << "the id only with --verbose";
    const auto verbose = Run({"profile", "--verbose"});
    // The id is not known in advance, so the comparison stops just before it.
    EXPECT_EQ(verbose.out.rfind("Signed in as " + login + " (id ", 0), 0u) << verbose.out;
}

}  // namespace
