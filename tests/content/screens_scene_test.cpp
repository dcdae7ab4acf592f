// The locker room's screens as the player meets them: the leaderboard screen's offline panel while the
// store gives no answer, each view in turn with his own row highlighted, and the tutorial button
// and the notebook pressed by the scripted right hand.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/render/renderer.h"
#include "engine/render/text_label.h"
#include "engine/xr/scripted_xr.h"
#include "game/core/game_manager.h"
#include "game/core/tutorial.h"
#include "game/interaction/gaze.h"
#include "game/interaction/pickupable.h"
#include "game/platform/leaderboard.h"
#include "game/platform/leaderboard_screens.h"
#include "game/platform/platform_manager.h"
#include "game/presentation/tutorial_prompts.h"
#include "game/scenes/scene_loader.h"
#include "tests/support/scene_fixture.h"

namespace {

constexpr int FPS = 72;

class LockerRoomScreensTest : public testing_support::SceneTest {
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
    static constexpr engine::Vector3 REST{0.3f, 1.3f, 0.2f};
};

TEST_F(LockerRoomScreensTest, WithoutAnAnswerFromTheStoreTheOfflinePanelCoversTheScreen) {
    // A store database the store cannot open: the platform never starts.
    std::filesystem::remove(dataDir() / "store.db");
    std::filesystem::create_directories(dataDir() / "store.db" / "in the way");
    RestartRuntime(std::make_unique<engine::HeadlessClock>());
    ASSERT_NO_FATAL_FAILURE(EnterLockerRoom());
    Step(FPS * 6);
    EXPECT_FALSE(Leaderboard().IsInitialized());
    EXPECT_TRUE(OfflineShown());
}

TEST_F(LockerRoomScreensTest, TheScreenShowsEachViewInTurnWithThePlayersRowHighlighted) {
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
    // The words stand out from their row, dark on the default team's near-white rows and light on
    // his own purple one.
    const auto lightness = [](const engine::Color& c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; };
    for (LeaderboardUIElement* row : rows) {
        const engine::Color back = row->GetComponent<engine::MeshRenderer>()->material()->color();
        for (const auto* words : {row->rankText.get(), row->gamerTagText.get(), row->scoreText.get()})
            EXPECT_GT(std::abs(lightness(words->color) - lightness(back)), 0.4f) << row->gameObject().name;
    }
    ASSERT_GE(seen.size(), 3u);
    // Each view follows the one before, five seconds apart.
    for (std::size_t i = 1; i < seen.size(); ++i) {
        const int before = int(seen[i - 1]), now = int(seen[i]);
        EXPECT_EQ(now, before == 1 ? 2 : before == 2 ? 3 : 1) << i;
    }
    EXPECT_TRUE(Errors().empty()) << Errors().front();
}

TEST_F(LockerRoomScreensTest, TheRightHandSkipsTheTutorialAndTurnsTheNotebooksPages) {
    auto& right = xr().input(engine::xr::Side::Right);
    right.tracked = true;
    right.position = REST;
    ASSERT_NO_FATAL_FAILURE(EnterLockerRoom());
    ASSERT_EQ(Tutorial().stage(), -1);
    engine::GameObject* button = engine::Find("Tutorial Button");
    ASSERT_NE(button, nullptr);
    const auto* label = button->GetComponentInChildren<engine::TextLabel>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text, "SKIP TUTORIAL");
    DragWithRightHand(*button, {}, REST);
    EXPECT_EQ(Tutorial().stage(), 17) << "skipped";
    Step();
    EXPECT_EQ(label->text, "RESTART TUTORIAL");
    DragWithRightHand(*button, {}, REST);
    EXPECT_EQ(Tutorial().stage(), 0) << "started again";

    engine::GameObject* notebook = engine::Find("Notebook");
    ASSERT_NE(notebook, nullptr);
    auto* tips = notebook->GetComponent<NotebookTips>();
    ASSERT_NE(tips, nullptr);
    const int pages = tips->tipsContainer->childCount();
    ASSERT_GE(pages, 2);
    std::vector<int> shown;
    for (int press = 0; press <= pages; ++press) {
        int visible = -1;
        for (int i = 0; i < pages; ++i)
            if (tips->tipsContainer->GetChild(i)->gameObject().activeSelf()) visible = i;
        shown.push_back(visible);
        DragWithRightHand(*notebook, {}, REST);
    }
    std::vector<int> expected;
    for (int i = 0; i < pages; ++i) expected.push_back(i);
    expected.push_back(0);
    EXPECT_EQ(shown, expected);
}

// From where the player stands, the career board's figures and their names are as large to his
// eyes as the leaderboard's rows (about 0.8 degrees a letter), not specks on the far wall.
TEST_F(LockerRoomScreensTest, TheCareerBoardReadsFromThePlayersSpot) {
    ASSERT_NO_FATAL_FAILURE(EnterLockerRoom());
    const engine::Vector3 eyes{0, 1.8f, 0};
    const auto degreesTall = [&](const engine::TextLabel& words) {
        // A line of text is fontSize hundredths of its object's scale tall.
        const float tall = words.fontSize / 100.0f * words.transform().lossyScale().y;
        return std::atan(tall / engine::math::Distance(words.transform().position(), eyes)) * 57.29578f;
    };
    engine::GameObject* board = engine::Find("Stats Board");
    ASSERT_NE(board, nullptr);
    int lines = 0;
    for (const auto& object : engine::Engine::Get().objects()) {
        auto* words = object->GetComponent<engine::TextLabel>();
        if (!words || !object->transform().IsChildOf(board->transform())) continue;
        EXPECT_GT(degreesTall(*words), 0.7f) << object->name << " \"" << words->text << "\"";
        ++lines;
    }
    EXPECT_GE(lines, 21) << "a title, ten names and ten figures";
}

// The helmet on its stand glows and hums while the player looks down at it; in his hand it does
// neither, and back on its stand it does again.
TEST_F(LockerRoomScreensTest, TheHelmetsHintGoesWhileTheHandHoldsIt) {
    auto& head = xr().headInput();
    head.tracked = true;
    head.position = {0, 1.8f, 0};
    auto& right = xr().input(engine::xr::Side::Right);
    right.tracked = true;
    right.position = REST;
    Tutorial().SetStage(TutorialRecord::COMPLETE_STAGE);
    ASSERT_NO_FATAL_FAILURE(EnterLockerRoom());
    engine::GameObject* helmet = engine::Find("Helmet");
    ASSERT_NE(helmet, nullptr);
    auto* look = helmet->GetComponent<OnLookingAt>();
    ASSERT_NE(look, nullptr);
    ASSERT_TRUE(look->lookingAtVisual && look->lookingAtAudio);
    // Straight at it.
    const engine::Vector3 stand = helmet->transform().position();
    head.rotation = engine::math::LookRotation(stand - head.position, {0, 1, 0});
    Step(3);
    EXPECT_GT(look->lookingAtVisual->color.a, 0.9f);
    EXPECT_TRUE(look->lookingAtAudio->isPlaying());

    RightHandAt(stand);
    Step(10);
    right.indexTrigger = 1;
    Step(4);
    RightHandAt(stand + engine::Vector3{0, 0.15f, -0.1f});
    Step(4);
    ASSERT_TRUE(look->pickupable && look->pickupable->activated()) << "in the hand";
    EXPECT_EQ(look->lookingAtVisual->color.a, 0.0f);
    EXPECT_FALSE(look->lookingAtAudio->isPlaying());

    // Let go, it goes back to its stand, and looking at it there brings the hint back.
    right.indexTrigger = 0;
    Step(2);
    right.position = REST;
    ASSERT_FALSE(look->pickupable->activated());
    ASSERT_TRUE(StepUntil([&] { return engine::math::Distance(helmet->transform().position(), stand) < 0.02f; }, FPS * 8));
    head.rotation = engine::math::LookRotation(helmet->transform().position() - head.position, {0, 1, 0});
    Step(3);
    EXPECT_GT(look->lookingAtVisual->color.a, 0.9f) << "let go, it is looked at again";
}

}  // namespace
