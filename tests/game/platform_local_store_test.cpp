// The game's platform side against the local SQLite store, as the app runs it.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/engine.h"
#include "engine/store/local_store.h"
#include "engine/store/store_system.h"
#include "game/core/game_manager.h"
#include "game/platform/achievement_manager.h"
#include "game/platform/leaderboard.h"
#include "game/platform/platform_manager.h"
#include "tests/game/game_fixture.h"

namespace {

// A second store built from the same folder opens the same database, which is how a test plays a
// later run. With this catalog two increments unlock Touchdown, while Boom is unlocked outright.
engine::store::LocalStoreSettings Settings(const std::filesystem::path& folder, const std::string& user) {
    engine::store::LocalStoreSettings settings;
    settings.database = folder / "store.db";
    settings.applicationId = "gridiron-test";
    settings.userName = user;
    settings.catalog.boards = {"zebgridleague", "ZEBBruiserLeaderBoard"};
    settings.catalog.achievements = {{"Touchdown", 2}, {"Boom", 0}};
    return settings;
}

}  // namespace

class PlatformLocalStoreTest : public GameTest {
protected:
    // Serves for the first run and for each later one. The service pointer is cleared before local
    // is replaced, because the assignment destroys the store of the previous run. The steps give
    // sign-in and the first board fetch time to finish.
    void Start(const std::string& user) {
        ResetGlobalsForTesting();
        engine::store::SetService(nullptr);
        local = std::make_unique<engine::store::LocalStore>(Settings(dataDir(), user));
        engine::store::SetService(local.get());
        engine::GameObject::Create("platform")->AddComponent<PlatformManager>();
        Step(4);
    }
    // The service is cleared before the store it points to is destroyed, and the pump leaves the
    // engine before the fixture that owns it goes away.
    void TearDown() override {
        engine().RemoveSystem(pump);
        engine::store::SetService(nullptr);
        local.reset();
        GameTest::TearDown();
    }
    void SetUp() override {
        GameTest::SetUp();
        engine().AddSystem(pump);
    }
    engine::store::StoreSystem pump;
    std::unique_ptr<engine::store::LocalStore> local;
};

TEST_F(PlatformLocalStoreTest, ACareerRunPostsItsScoreAndUnlocksAreKeptOnTheStore) {
    Start("ann");
    ASSERT_TRUE(Leaderboard().IsInitialized());
    ASSERT_NE(PlatformIdentity().myID, 0u);
    EXPECT_EQ(PlatformIdentity().myOculusID, "ann");

    GameManagerRecord& gm = GameManager();
    gm.totalScore = 640;
    gm.UpdateHighScore();
    AchievementManager::Unlock("Boom");
    AchievementManager::IncrementAchievement("Touchdown");
    AchievementManager::IncrementAchievement("Touchdown");
    // The unlock and both counts are answered on later steps; only then do the names appear in the
    // save.
    Step(2);
    EXPECT_EQ(gm.saveGame.Achievements, (std::vector<std::string>{"Boom", "Touchdown"}));
    EXPECT_TRUE(Errors().empty()) << Errors()[0];

    // Another run of the game: the store's best score and achievements come back.
    engine::Destroy(engine::Find("platform"));
    // Lets the destroyed bootstrap go first, since a new one removes itself while another is
    // alive.
    Step();
    Start("ann");
    EXPECT_EQ(Leaderboard().currentUserHighScore, 640);
    EXPECT_EQ(GameManager().saveGame.highScore, 640);
    ASSERT_EQ(Leaderboard().globalLeaderboard.size(), 1u);
    EXPECT_EQ(Leaderboard().globalLeaderboard[0].user.name, "ann");
    // This component pulls the store's unlocks when it starts, and the two steps let the answer
    // come in.
    engine::GameObject::Create("achievements")->AddComponent<AchievementManager>();
    Step(2);
    EXPECT_TRUE(AchievementManager::IsUnlocked("Boom"));
    EXPECT_TRUE(AchievementManager::IsUnlocked("Touchdown"));
}

// A saved best below the board's (a career file started afresh) is raised in the file at once, so
// `stats` and the board agree even when the run saves nothing else.
TEST_F(PlatformLocalStoreTest, TheBoardsBetterBestReachesTheSaveFileAtOnce) {
    Start("ann");
    GameManager().totalScore = 640;
    GameManager().UpdateHighScore();
    Step(2);
    // Replaces the career file that held 640 with one holding 200, so the next start finds the
    // board ahead of the file.
    SaveGame afresh;
    afresh.highScore = 200;
    afresh.tutorialStage = 17;
    ASSERT_TRUE(afresh.Save());

    engine::Destroy(engine::Find("platform"));
    Step();
    Start("ann");
    EXPECT_EQ(GameManager().saveGame.highScore, 640);
    // Read back from disk, not from the game's memory, to prove the raise was written. Stage 17
    // surviving shows that the rest of the file was kept when the best went from 200 to 640.
    const std::optional<SaveGame> saved = SaveGame::Load();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->highScore, 640);
    EXPECT_EQ(saved->tutorialStage, 17);
}

TEST_F(PlatformLocalStoreTest, APlayerWithoutAnEntryStartsAtZero) {
    // The centred view has no entry to show for him, which counts as an empty answer and not as an
    // error, so the board still becomes initialized.
    Start("ben");
    EXPECT_TRUE(Leaderboard().IsInitialized());
    EXPECT_EQ(Leaderboard().currentUserHighScore, 0);
    EXPECT_TRUE(Leaderboard().localLeaderboard.empty());
    EXPECT_TRUE(Errors().empty()) << Errors()[0];
}
