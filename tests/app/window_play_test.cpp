// A pass played in the window as a person plays it: the mouse's clicks and flicks posted into
// SDL's queue, the game's own hands and throw, and pictures of the window checked after it.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "content/scenes.h"
#include "engine/core/time.h"
#include "engine/render/heads_up.h"
#include "engine/runtime/desktop_runtime.h"
#include "game/ai/player_ai.h"
#include "game/core/game_manager.h"
#include "game/core/field_position.h"
#include "game/core/scene_requests.h"
#include "game/interaction/hand.h"
#include "game/plays/play_diagram.h"
#include "game/plays/playbook.h"
#include "game/presentation/heads_up.h"
#include "game/presentation/jumbotron.h"
#include "game/presentation/play_review.h"
#include "tests/app/window_fixture.h"
#include "tests/support/picture.h"

namespace {

class WindowPlayTest : public testing_support::WindowGameTest {
protected:
    // Frames until a click would snap the ball; false when that never comes.
    bool WaitUntilTheSnapIsReady(int frames = 1500) {
        for (int i = 0; i < frames; ++i) {
            const HandGlobals& hands = HandStatics();
            if (GameManager().state == PlayState::Start && PlayerAIStatics().MovingCount() <= 1 &&
                hands.finishedStartup && hands.InPocket && SceneFadeDone())
                return true;
            runtime_->Frame();
        }
        return false;
    }

    // Clicks to snap, then flicks: `frames` frames of (dx, dy) pixels, the button up in the last.
    void SnapAndThrow(int dx, int dy, int frames) {
        // The mouse all the way down and back to rest, wherever the last throw left it.
        Motion(-1000, 1000);
        Motion(205, -150);
        Frames(1);
        Button(true);
        Frames(2);
        ASSERT_EQ(GameManager().state, PlayState::Snapped) << "refused: " << HandStatics().snapRefusal << " touched " << (HandStatics().RightHand && HandStatics().RightHand->closestTouched ? HandStatics().RightHand->closestTouched->name : "-") << " scene " << (HandStatics().RightHand ? HandStatics().RightHand->activeSceneName : "") << " trigger "
            << engine::xr::XrDevice::Get().controller(engine::xr::Side::Right).indexTrigger;
        Frames(20);
        for (int i = 1; i <= frames; ++i) {
            Motion(dx, dy);
            if (i == frames) Button(false);
            Frames(1);
        }
        Frames(2);
        ASSERT_EQ(GameManager().state, PlayState::Thrown);
    }

    // Frames until the play has been told; false when it never is.
    bool WaitForTheResult(int frames = 1500) {
        const int told = PlayReview().told;
        for (int i = 0; i < frames && PlayReview().told == told; ++i) runtime_->Frame();
        return PlayReview().told != told;
    }

};

TEST_F(WindowPlayTest, AfterACompletedPassTheResultAndTheCoachAreOnScreen) {
    ASSERT_TRUE(runtime_->engine().scenes().LoadScene("FieldRockets"));
    ASSERT_TRUE(WaitUntilTheSnapIsReady());
    EXPECT_EQ(engine::HeadsUpLines().size(), 2u) << "score, clock and down; the play; no result yet";
    // Beside the strip, the selected play drawn as the playbook draws it.
    const engine::HeadsUpPicture diagram = engine::HeadsUpDrawing();
    EXPECT_GT(diagram.columns, 40);
    EXPECT_EQ(diagram.cells, HeadsUpStrip::DiagramPicture(PlayDiagram(Playbook().plays()[Playbook().index],
                                                                      GameManager().saveGame.playFlipped))
                                 .cells);
    // A soft flick up and to the right, at the tight end on the right.
    SnapAndThrow(10, -16, 12);
    Frames(20);
    {
        // The big screen shows the live camera's picture of the play, not a black screen.
        const testing_support::Picture shot = Shoot("pass-in-the-air.png");
        ASSERT_GT(shot.width, 0);
        const auto lit = [](testing_support::Rgb c) { return c.r + c.g + c.b > 150; };
        EXPECT_GT(Share(shot, lit, 0.465, 0.325, 0.535, 0.36), 0.5) << "the live picture on the big screen";
    }
    ASSERT_TRUE(WaitForTheResult());
    const std::string result = PlayReview().lastResult;
    ASSERT_EQ(result.rfind("Complete to #", 0), 0u) << result;
    const std::vector<std::string> coach = CoachLines(PlayReview().lastThrow);
    ASSERT_GE(coach.size(), 2u);
    EXPECT_EQ(coach[0].rfind("Throw: ", 0), 0u) << coach[0];
    Frames(3);
    const std::vector<std::string>& strip = engine::HeadsUpLines();
    ASSERT_FALSE(strip.empty());
    EXPECT_EQ(strip.back(), "Last play: " + result);

    const testing_support::Picture shot = Shoot("completed-pass.png");
    ASSERT_EQ(shot.width, 1280);
    const auto white = [](testing_support::Rgb c) { return c.r > 200 && c.g > 200 && c.b > 200; };
    // The strip: white words along the bottom left, over the turf.
    EXPECT_GT(Share(shot, white, 0.01, 0.86, 0.19, 0.98), 0.04) << "the strip's words";
    // The play's diagram right of the strip: its blue routes on the dark box.
    const auto route = [](testing_support::Rgb c) { return c.b > 200 && c.g > 130 && c.r < 130; };
    EXPECT_GT(Share(shot, route, 0.3, 0.8, 0.75, 0.99), 0.002) << "the play's routes beside the strip";
    // The coach's panel: pale yellow words on a dark navy board right of the view's centre.
    const auto coachInk = [](testing_support::Rgb c) { return c.r > 190 && c.g > 180 && c.b > 110 && c.b + 20 < c.r; };
    EXPECT_GT(Share(shot, coachInk, 0.5, 0.55, 0.9, 0.85), 0.005) << "the coach's words";

    // A click before the next play is set (the ball on its way back, the players walking to the
    // line) takes no snap, and the strip says why.
    for (int i = 0; i < 600 && GameManager().state != PlayState::Start; ++i) Frames(1);
    ASSERT_EQ(GameManager().state, PlayState::Start);
    Button(true);
    Frames(2);
    Button(false);
    Frames(2);
    EXPECT_EQ(GameManager().state, PlayState::Start);
    const std::vector<std::string>& told = engine::HeadsUpLines();
    const auto refusal = std::find_if(told.begin(), told.end(), [](const std::string& line) {
        return line == "No snap: the ball is not ready yet" || line == "No snap: players are still moving to their places";
    });
    EXPECT_NE(refusal, told.end()) << testing::PrintToString(told);
}

}  // namespace

TEST_F(WindowPlayTest, TheSpectatorCameraButtonPutsTheTvCameraInTheWindowAndBack) {
    ASSERT_TRUE(runtime_->engine().scenes().LoadScene("FieldRockets"));
    ASSERT_TRUE(WaitUntilTheSnapIsReady()) << "the field has faded in";
    EXPECT_FALSE(FollowCameras().tvCameraEnabled) << "the window opens on the player's own eyes";
    auto skyShare = [this](const char* name) {
        const auto sky = [](testing_support::Rgb c) { return c.b > 180 && c.r < 150; };
        return Share(Shoot(name), sky, 0, 0.1, 1, 0.4);
    };
    const double eyes = skyShare("player-view.png");
    for (const bool tv : {true, false}) {
        Key(SDLK_c);
        Frames(3);
        EXPECT_EQ(FollowCameras().tvCameraEnabled, tv);
        const double seen = skyShare(tv ? "tv-camera.png" : "player-view-again.png");
        // From up high behind the passer the TV camera looks down on the field: far less sky.
        if (tv) {
            EXPECT_LT(seen, eyes * 0.5) << eyes;
        } else {
            EXPECT_NEAR(seen, eyes, 0.05);
        }
    }
}
