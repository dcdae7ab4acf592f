/*
 * Checks the ball spot, the down and distance, and the field markers that show them. The spot and
 * the yard sticks are global state that a test writes directly; writing it moves no marker.
 * Markers add themselves to the OnReset list when they start, and FieldPosition().Reset() then
 * makes them read the state again, so the tests change the numbers first, call Reset and look at
 * the objects last.
 */
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/render/renderer.h"
#include "game/core/field_markers.h"
#include "game/core/field_position.h"
#include "game/core/game_manager.h"
#include "tests/game/game_fixture.h"

using FieldPositionTest = GameTest;

// The limit is 5.25 on either side: 7 becomes 5.25 and -6 becomes -5.25, while a value on the
// limit or inside it is kept.
TEST_F(FieldPositionTest, LateralSpotIsClampedBetweenTheHashes) {
    const float cases[][2] = {{7, 5.25f}, {-6, -5.25f}, {5.25f, 5.25f}, {-1.5f, -1.5f}, {0, 0}};
    for (const auto& c : cases) {
        FieldPosition().SetX(c[0]);
        EXPECT_FLOAT_EQ(FieldPosition().x(), c[1]) << c[0];
    }
}

// The line to gain is the ball's z plus 10. From 95 it is 105, past the goal line at 100, so it is
// goal to goal; from 89.9 it is 99.9, just short of it, and a normal first down remains.
TEST_F(FieldPositionTest, FirstDownSetsTenToGoAndGoalToGoNearTheEndZone) {
    FieldPosition().z = 95;
    YardSticks().down = 3;
    YardSticks().FirstDown();
    EXPECT_FLOAT_EQ(YardSticks().lineToGain, 105);
    EXPECT_EQ(YardSticks().down, 1);
    EXPECT_TRUE(YardSticks().goalToGo());
    FieldPosition().z = 89.9f;
    YardSticks().FirstDown();
    EXPECT_FLOAT_EQ(YardSticks().lineToGain, 99.9f);
    EXPECT_FALSE(YardSticks().goalToGo());
}

// ResetPosition moves the ball and ends a field goal try, but leaves the down and the line to gain
// alone and does not notify the markers. Code that wants them to follow has to call Reset as well.
TEST_F(FieldPositionTest, ResetPositionCentresTheBallAndKeepsTheDowns) {
    GameManager().fieldGoalTry = true;
    FieldPosition().SetX(-4);
    YardSticks().down = 3;
    YardSticks().lineToGain = 47;
    int resets = 0;
    FieldPosition().OnReset.Add(&resets, "Count", [&] { ++resets; });
    FieldPosition().ResetPosition(35);
    EXPECT_FALSE(GameManager().fieldGoalTry);
    EXPECT_FLOAT_EQ(FieldPosition().x(), 0);
    EXPECT_FLOAT_EQ(FieldPosition().z, 35);
    EXPECT_EQ(YardSticks().down, 3);
    EXPECT_FLOAT_EQ(YardSticks().lineToGain, 47);
    EXPECT_EQ(resets, 0) << "only Reset raises the list";
    FieldPosition().Reset();
    EXPECT_EQ(resets, 1);
}

TEST_F(FieldPositionTest, MarkersFollowTheSpotOnEveryReset) {
    FieldPosition().SetX(2);
    FieldPosition().z = 40;
    YardSticks().FirstDown();
    auto* spot = engine::GameObject::Create("spot");
    spot->AddComponent<FieldPositionMarker>();
    auto* chain = engine::GameObject::Create("chain");
    chain->AddComponent<YardSticksMarker>();
    auto* line = engine::GameObject::Create("line");
    line->transform().SetPosition({8, 0.02f, 0});
    line->AddComponent<ScrimmageLine>();
    // The markers take their first position when they start, in this frame, without a Reset. The
    // scrimmage line takes over z alone and keeps its own x and height, while the chain stands at
    // x 0 on the line to gain, 40 + 10.
    Step();
    EXPECT_EQ(spot->transform().position(), (engine::Vector3{2, 0, 40}));
    EXPECT_EQ(chain->transform().position(), (engine::Vector3{0, 0, 50}));
    EXPECT_EQ(line->transform().position(), (engine::Vector3{8, 0.02f, 40}));

    // Goal to go hides the chain; a later first down shows it again.
    FieldPosition().z = 93;
    // From 93 the line to gain would be 103, beyond the goal line. The chain stays visible until
    // the Reset below, since FirstDown by itself changes only the numbers.
    YardSticks().FirstDown();
    FieldPosition().Reset();
    EXPECT_FALSE(chain->activeSelf());
    EXPECT_FLOAT_EQ(line->transform().position().z, 93);
    FieldPosition().z = 30;
    YardSticks().FirstDown();
    FieldPosition().Reset();
    EXPECT_TRUE(chain->activeSelf());
    EXPECT_FLOAT_EQ(chain->transform().position().z, 40);
}

TEST_F(FieldPositionTest, DownMarkerLightsTheStickOfTheCurrentDown) {
    FieldPosition().z = 25;
    auto* box = engine::GameObject::Create("downs");
    box->transform().SetPosition({-20, 3, 0});
    CurrentDownMarker& marker = box->AddComponent<CurrentDownMarker>();
    std::vector<engine::GameObject*> sticks;
    for (int i = 0; i < 4; ++i) {
        sticks.push_back(engine::GameObject::Create("stick", &box->transform()));
        marker.sticks.emplace_back(sticks.back());
    }
    // Down 4 is shown by the marker's own start and the other two by a Reset, so both ways are
    // covered. Down 5 matches no stick and leaves all four dark.
    for (const int down : {4, 1, 5}) {
        SCOPED_TRACE(down);
        YardSticks().down = down;
        if (down == 4) {
            Step();
        } else {
            FieldPosition().Reset();
        }
        // The box keeps its x, drops to the ground and takes the ball's z.
        EXPECT_EQ(box->transform().position(), (engine::Vector3{-20, 0, 25}));
        for (int i = 0; i < 4; ++i) EXPECT_EQ(sticks[static_cast<std::size_t>(i)]->activeSelf(), down == i + 1) << i;
    }
}

TEST_F(FieldPositionTest, ADestroyedMarkerLeavesTheResetList) {
    auto* spot = engine::GameObject::Create("spot");
    spot->AddComponent<FieldPositionMarker>();
    Step();
    ASSERT_EQ(FieldPosition().OnReset.size(), 1u);
    // The entry has to be gone after the next frame. If it stayed in the list, the Reset at the
    // end would call into a destroyed component.
    engine::Destroy(spot);
    Step();
    EXPECT_TRUE(FieldPosition().OnReset.empty());
    FieldPosition().Reset();
}

TEST_F(FieldPositionTest, FirstDownLineShowsTheFourthDownMaterialAfterTheNextReset) {
    auto* line = engine::GameObject::Create("first down line");
    auto& renderer = line->AddComponent<engine::MeshRenderer>();
    const auto scene = std::make_shared<engine::Material>("scene");
    renderer.SetSharedMaterial(scene);
    auto& colour = line->AddComponent<Set1stDownLineColor>();
    colour.regularMaterial = std::make_shared<engine::Material>("regular");
    colour.fourthDownMaterial = std::make_shared<engine::Material>("fourth");
    YardSticks().down = 4;
    Step();
    // It is fourth down already, yet the scene's material stays: unlike the position markers, this
    // component changes nothing until a Reset.
    EXPECT_EQ(renderer.sharedMaterial(), scene) << "no update when it starts";
    FieldPosition().Reset();
    EXPECT_EQ(renderer.sharedMaterial(), colour.fourthDownMaterial);
    // Sets the down back to 1, so the next Reset picks the regular material.
    YardSticks().FirstDown();
    FieldPosition().Reset();
    EXPECT_EQ(renderer.sharedMaterial(), colour.regularMaterial);
    engine::Destroy(line);
    Step();
    EXPECT_TRUE(FieldPosition().OnReset.empty());
}
