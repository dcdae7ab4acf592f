// The locker room's leaderboard screen as the player sees it: its offline panel while the store
// gives no answer, and with the board answering the rows of each view in turn, his own highlighted.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/render/renderer.h"
#include "engine/render/text_label.h"
#include "game/core/game_manager.h"
#include "game/platform/leaderboard.h"
#include "game/platform/leaderboard_screens.h"
#include "game/platform/platform_manager.h"
#include "game/scenes/scene_loader.h"
#include "tests/support/scene_fixture.h"

namespace {

constexpr int FPS = 72;

class LeaderboardSceneTest : public testing_support::SceneTest {
protected:
    void EnterLockerRoom() {
        ASSERT_NO_FATAL_FAILURE(LoadScene("LockerRoom"));
        ASSERT_TRUE(StepUntil([] { return SceneLoader::doneFading(); }, FPS * 5));
        screen = engine::FindObjectOfType<LeaderboardScreenSlideshow>();
        ASSERT_NE(screen, nullptr) << "the locker room has a leaderboard screen";
    }
    bool OfflineShown() const { return screen->offlineScreen && screen->offlineScreen->activeSelf(); }
    // The rows of the locker room's screen in their order (the header first).
    static std::vector<LeaderboardUIElement*> Rows() {
        std::vector<LeaderboardUIElement*> rows;
        for (const auto& object : engine::Engine::Get().objects())
            if (auto* row = object->GetComponent<LeaderboardUIElement>()) rows.push_back(row);
        return rows;
    }
    LeaderboardScreenSlideshow* screen = nullptr;
};

TEST_F(LeaderboardSceneTest, WithoutAnAnswerFromTheStoreTheOfflinePanelCoversTheScreen) {
    // A store database the store cannot open: the platform never starts.
    std::filesystem::remove(dataDir() / "store.db");
    std::filesystem::create_directories(dataDir() / "store.db" / "in the way");
    RestartRuntime(std::make_unique<engine::HeadlessClock>());
    ASSERT_NO_FATAL_FAILURE(EnterLockerRoom());
    Step(FPS * 6);
    EXPECT_FALSE(Leaderboard().IsInitialized());
    EXPECT_TRUE(OfflineShown());
}

TEST_F(LeaderboardSceneTest, TheScreenShowsEachViewInTurnWithThePlayersRowHighlighted) {
    ASSERT_NO_FATAL_FAILURE(EnterLockerRoom());
    ASSERT_TRUE(StepUntil([] { return Leaderboard().IsInitialized(); }, FPS * 3)) << "the board answers";
    Leaderboard().UpdateScore(4321);
    Leaderboard().GetLeaderboardResults();
    Step(FPS / 2);
    EXPECT_FALSE(OfflineShown());

    const std::vector<LeaderboardUIElement*> rows = Rows();
    ASSERT_GE(rows.size(), 9u) << "a header and eight rows";
    std::vector<LeaderboardView> seen;
    const float start = engine::Time::time;
    bool highlighted = false;
    while (engine::Time::time - start < 15.5f) {
        Step();
        if (seen.empty() || seen.back() != Leaderboard().displayed) seen.push_back(Leaderboard().displayed);
        for (LeaderboardUIElement* row : rows) {
            if (row->isHeader) continue;
            auto* score = row->scoreText.get();
            ASSERT_NE(score, nullptr);
            if (score->text == "4321") {
                EXPECT_EQ(row->index, 0) << "the only entry is the first row";
                auto* board = row->GetComponent<engine::MeshRenderer>();
                ASSERT_NE(board, nullptr);
                EXPECT_EQ(board->material()->color(), row->secondary) << "his own row in the second colour";
                highlighted = true;
            } else {
                EXPECT_EQ(row->GetComponent<engine::MeshRenderer>()->material()->color(), row->primary);
                EXPECT_EQ(score->text, "") << "past the view's entries a row is blank";
            }
        }
    }
    EXPECT_TRUE(highlighted) << "the player's score appeared";
    ASSERT_GE(seen.size(), 3u);
    // Each view follows the one before, five seconds apart.
    for (std::size_t i = 1; i < seen.size(); ++i) {
        const int before = int(seen[i - 1]), now = int(seen[i]);
        EXPECT_EQ(now, before == 1 ? 2 : before == 2 ? 3 : 1) << i;
    }
    EXPECT_TRUE(Errors().empty()) << Errors().front();
}

}  // namespace
