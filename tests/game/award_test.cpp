// The displays of the award ceremony: each shows the round the season reached.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/engine.h"
#include "engine/render/sprite.h"
#include "engine/render/text_label.h"
#include "game/core/events.h"
#include "game/core/game_manager.h"
#include "game/modes/award.h"
#include "game/modes/bonus_round.h"
#include "game/modes/conference.h"
#include "tests/game/game_fixture.h"

namespace {

using AwardTest = GameTest;

// Makes a new object on each call, even for a name used before, and hands back the label on it; a
// test reaches the object itself through gameObject().
engine::TextLabel& Label(const char* name) {
    return engine::GameObject::Create(name)->AddComponent<engine::TextLabel>();
}

TEST_F(AwardTest, TheHeadlineAndTheOverlayShowThePlaceReached) {
    struct Case {
        int round;
        const char* text;
    };
    // A loss in round r leaves r wins: round 3 is fifth place, the seventh win the title.
    const Case cases[] = {{0, "GAME OVER!!!"}, {1, "7TH PLACE!!!"}, {3, "5TH PLACE!!!"}, {5, "3RD PLACE!!!"},
                          {6, "2ND PLACE!!!"}, {7, "CHAMPIONS!!!"}, {12, "CHAMPIONS!!!"}, {-1, "GAME OVER!!!"}};
    GameManager().SetPrimaryColor({0.1f, 0.2f, 0.3f, 1});
    GameManager().SetSecondaryColor({0.9f, 0.8f, 0.7f, 1});
    // Nothing removes the displays of earlier cases, so the checks reach the pair made in this
    // pass through its own references and not by name.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.round);
        // Set before the displays are made, since a single frame is all they get to pick the round
        // up. Rounds outside 0 to 7 read like the nearest end: 12 like 7, -1 like 0.
        Conference().round = c.round;
        engine::TextLabel& headline = Label("Victory Text");
        headline.gameObject().AddComponent<SetVictoryText>();
        engine::GameObject& screen = *engine::GameObject::Create("Award Overlay");
        auto& overlay = screen.AddComponent<AwardOverlay>();
        overlay.background = &screen.AddComponent<engine::Image>();
        overlay.text = &Label("Award Text");
        Step();
        EXPECT_EQ(headline.text, c.text);
        EXPECT_EQ(overlay.text->text, c.text);
        EXPECT_EQ(overlay.background->color, (engine::Color{0.1f, 0.2f, 0.3f, 1}));
        EXPECT_EQ(overlay.text->color, (engine::Color{0.9f, 0.8f, 0.7f, 1}));
    }
}

TEST_F(AwardTest, TheTrophyTheObjectAndThePictureOfTheRoundReachedAreShown) {
    Conference().round = 2;
    std::vector<engine::GameObject*> trophies, byRound;
    engine::GameObject& stage = *engine::GameObject::Create("Stage");
    // Inactive while its settings are filled in, as a scene holds it before it wakes.
    stage.SetActive(false);
    auto& setTrophy = stage.AddComponent<SetTrophy>();
    auto& activate = stage.AddComponent<ActivateByRound>();
    auto& number = stage.AddComponent<SetRoundNumber>();
    stage.AddComponent<engine::Image>();
    // The index in each of the three lists is the round. Trophies start hidden and the by-round
    // objects start shown, so at round 2 one display has to switch an object on while the other
    // has to switch three off.
    for (int round = 0; round < 4; ++round) {
        trophies.push_back(engine::GameObject::Create("Trophy"));
        trophies.back()->SetActive(false);
        setTrophy.trophies.push_back(trophies.back());
        byRound.push_back(engine::GameObject::Create("By Round"));
        activate.objectsByRound.push_back(byRound.back());
        auto sprite = std::make_shared<engine::Sprite>();
        // Named after its index, so the check can tell which picture was taken: round 2 must give
        // "2".
        sprite->name = std::to_string(round);
        number.roundNumbers.push_back(sprite);
    }
    stage.SetActive(true);
    Step();
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(trophies[round]->activeSelf(), round == 2);
        EXPECT_EQ(byRound[round]->activeSelf(), round == 2);
    }
    EXPECT_EQ(stage.GetComponent<engine::Image>()->sprite->name, "2");

    // Past the end of its lists a display shows nothing rather than something wrong.
    Conference().round = 7;
    engine::GameObject& late = *engine::GameObject::Create("Late Stage");
    auto& lateTrophy = late.AddComponent<SetTrophy>();
    // One entry against round 7: the index lies past the end of the list, so the trophy hidden on
    // the next line has to stay hidden.
    lateTrophy.trophies = {trophies[0]};
    trophies[0]->SetActive(false);
    Step();
    EXPECT_FALSE(trophies[0]->activeSelf());
}

TEST_F(AwardTest, TheWinCounterCountsTheSeasonsWinsUpOnePerSecondAfterItsDelay) {
    Conference().round = 3;
    engine::TextLabel& label = Label("Win Counter");
    label.gameObject().AddComponent<WinCounter>();
    const float start = engine::Time::time;
    std::vector<std::string> shown;
    // With 0 up after about one second and a win added each second, 3 is up after about four. The
    // time left over would bring out a 4 if the count ran on.
    while (engine::Time::time - start < 6.5f) {
        Step();
        // Keeps changes of the text, not every frame, so the list holds the order of the figures.
        // Testing empty() first lets the opening blank in and keeps back() from being called on an
        // empty vector.
        if (shown.empty() || shown.back() != label.text) shown.push_back(label.text);
    }
    // Blank for the first second, then 0, 1, 2, 3 and no further.
    EXPECT_EQ(shown, (std::vector<std::string>{"", "0", "1", "2", "3"}));
}

TEST_F(AwardTest, AnAwardToggleShowsItsTargetInOrOutsideTheCeremonyAndBackAgain) {
    for (const bool enable : {true, false}) {
        SCOPED_TRACE(testing::Message() << "enable " << enable);
        // Put back for the second pass, because the first one ends with the ceremony on.
        GameManager().state = PlayState::Start;
        engine::GameObject& shown = *engine::GameObject::Create("Toggled");
        // The toggle sits on an object of its own, so hiding the target does not switch the toggle
        // off with it.
        auto& toggle = engine::GameObject::Create("Toggle")->AddComponent<AwardToggle>();
        toggle.enable = enable;
        toggle.target = &shown;
        Step();
        EXPECT_EQ(shown.activeSelf(), !enable) << "in a match";
        // Into the ceremony and out of it: hidden, it is shown again, and the other way round.
        for (const bool ceremony : {true, false, true}) {
            GameManager().state = ceremony ? PlayState::Award : PlayState::GameOver;
            Step();
            // Shown when both agree: enable true shows the target in the ceremony, enable false
            // shows it outside.
            EXPECT_EQ(shown.activeSelf(), ceremony == enable) << "ceremony " << ceremony;
        }
    }
    // One that would hide its own object leaves it alone: it could never show it again.
    GameManager().state = PlayState::Award;
    engine::GameObject& own = *engine::GameObject::Create("Own");
    own.AddComponent<AwardToggle>().enable = false;
    own.GetComponent<AwardToggle>()->target = &own;
    Step();
    EXPECT_TRUE(own.activeSelf());
}

// A player carries both toggles: bonus time takes him off the field, the ceremony's toggle must
// not put him back each frame (his body would leave and rejoin the physics world every frame).
TEST_F(AwardTest, AnAwardToggleLeavesATargetThatBonusTimeHidAlone) {
    // Counts how often the object is switched on. A target shown and hidden again within one frame
    // would look hidden to activeSelf(), but it would raise this count.
    struct EnableCounter : engine::Component {
        int enables = 0;
        void OnEnable() override { ++enables; }
    };
    GameManager().state = PlayState::Start;
    engine::GameObject& player = *engine::GameObject::Create("Player");
    auto& counter = player.AddComponent<EnableCounter>();
    player.AddComponent<BonusTimeToggle>();
    auto& toggle = engine::GameObject::Create("Player Award Toggle")->AddComponent<AwardToggle>();
    toggle.enable = false;
    toggle.target = &player;
    Step(3);
    ASSERT_TRUE(player.activeSelf());
    // Read after the first frames, because being switched on at creation may count too; what
    // matters below is that nothing is added.
    const int before = counter.enables;
    GameManager().state = PlayState::BonusTime;
    // Several frames, so that two toggles pulling in opposite directions would show up as a rising
    // count.
    Step(10);
    EXPECT_FALSE(player.activeSelf());
    EXPECT_EQ(counter.enables, before) << "shown again during bonus time";
    // The ceremony still hides him, and the match after it shows him.
    GameManager().state = PlayState::Award;
    Step(2);
    EXPECT_FALSE(player.activeSelf());
    GameManager().state = PlayState::Start;
    Step(2);
    EXPECT_TRUE(player.activeSelf());
}

TEST_F(AwardTest, ForceAwardModeHoldsTheCeremonyOfItsRound) {
    GameManager().state = PlayState::Start;
    engine::GameObject& object = *engine::GameObject::Create("Ceremony");
    // Held inactive so that trophyRound is already 5 when the component wakes.
    object.SetActive(false);
    object.AddComponent<ForceAwardMode>().trophyRound = 5;
    object.SetActive(true);
    engine::TextLabel& headline = Label("Victory Text");
    // Made after the ceremony object but before the first frame, so one frame has to carry round 5
    // from the forced mode through to the headline.
    headline.gameObject().AddComponent<SetVictoryText>();
    Step();
    EXPECT_EQ(Conference().round, 5);
    EXPECT_EQ(GameManager().state, PlayState::Award);
    EXPECT_EQ(headline.text, "3RD PLACE!!!");
}

TEST_F(AwardTest, TrophiesStandForUnlockedAchievementsAndThePlaqueShowsTheHighScore) {
    GameManager().saveGame.Achievements = {"ThirdPlace"};
    GameManager().saveGame.highScore = 2345;
    std::vector<engine::GameObject*> cups;
    // One earned, one not earned, and one that differs from the earned name in its first letter's
    // case alone. The cups start shown, so a missing achievement has to hide its cup.
    for (const char* achievement : {"ThirdPlace", "Champion", "thirdplace"}) {
        engine::GameObject& holder = *engine::GameObject::Create("Trophy Holder");
        cups.push_back(engine::GameObject::Create("Cup"));
        auto& trophy = holder.AddComponent<Trophy>();
        trophy.achievement = achievement;
        trophy.trophy = cups.back();
    }
    engine::TextLabel& plaque = Label("High Score");
    plaque.gameObject().AddComponent<HighScorePlaque>();
    Step();
    EXPECT_TRUE(cups[0]->activeSelf());
    EXPECT_FALSE(cups[1]->activeSelf());
    EXPECT_FALSE(cups[2]->activeSelf()) << "achievement names are compared exactly";
    EXPECT_EQ(plaque.text, "2345");

    // Earned during the ceremony (the store's progress arrives late), it appears.
    GameManager().saveGame.Achievements.push_back("Champion");
    // Changed after the plaque has shown 2345, so a score read once at the start would fail the
    // next check.
    GameManager().saveGame.highScore = 2400;
    Step();
    EXPECT_TRUE(cups[1]->activeSelf());
    EXPECT_EQ(plaque.text, "2400");
}

TEST_F(AwardTest, OnWinCheersATouchdownThatPutsThePlayerAhead) {
    engine::GameObject& crowd = *engine::GameObject::Create("Cheering");
    auto& animator = crowd.AddComponent<engine::Animator>();
    crowd.AddComponent<OnWin>();
    // Gives OnWin a frame to start before the first touchdown is raised.
    Step();
    auto& gm = GameManager();
    gm.opponentScore = 6;
    struct Case {
        int score;
        bool cheers;
    };
    for (const Case c : {Case{0, false}, Case{6, false}, Case{7, true}}) {
        SCOPED_TRACE(c.score);
        // Clears what an earlier case may have set, so each result belongs to its own touchdown.
        animator.ResetTrigger("win");
        // The score goes in before the event, as the comparison with the opponent's 6 is made when
        // the touchdown is raised: 0 is behind, 6 is level and 7 is ahead.
        gm.SetScore(c.score);
        Events().OnTouchdown.Raise();
        // No frame runs between the event and this check, so the trigger has to be set during
        // Raise itself.
        EXPECT_EQ(animator.GetTrigger("win"), c.cheers);
    }
}

}  // namespace
