// Fireworks and the pop-up panels: launchers, the rockets' cone and fuse, the show's rhythm, the
// unlock panels one at a time and the round-bonus panel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/particle_system.h"
#include "engine/render/text_label.h"
#include "game/bonus/bonus_rings.h"
#include "game/play/football.h"
#include "game/presentation/fireworks.h"
#include "game/presentation/pop_up_system.h"
#include "tests/game/game_fixture.h"

namespace {

using engine::GameObject;
using engine::Vector3;

// Collects the live rockets straight from the engine's object list. Objects already destroyed can
// still be in that list, so they are skipped and a count here is of rockets still there. The
// pointers are plain ones: ask again after a frame that may remove a rocket.
std::vector<Firework*> Rockets() {
    std::vector<Firework*> found;
    for (const auto& object : engine::Engine::Get().objects()) {
        if (object->destroyed()) continue;
        if (auto* rocket = object->GetComponent<Firework>()) found.push_back(rocket);
    }
    return found;
}

class FireworksTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        // The world is built on the engine that the base SetUp prepares, so it comes after that
        // call, and TearDown drops it before the base takes the engine down.
        world = std::make_unique<engine::PhysicsWorld>(engine());
        engine::RegisterPrefab("Rocket", [] {
            GameObject& rocket = *GameObject::Create("Rocket");
            // Without gravity the velocity measured in the tests is the launch velocity, not one
            // already bent by a fall.
            rocket.AddComponent<engine::Rigidbody>().SetUseGravity(false);
            auto& firework = rocket.AddComponent<Firework>();
            auto& trail = rocket.AddComponent<engine::ParticleSystem>();
            trail.loop = true;
            trail.playOnAwake = true;
            firework.trail = &trail;
            firework.explosion = &GameObject::Create("Burst", &rocket.transform())->AddComponent<engine::ParticleSystem>();
            return &rocket;
        });
    }
    void TearDown() override {
        world.reset();
        GameTest::TearDown();
    }
    FireworkLauncher& NewLauncher(const Vector3& at) {
        GameObject& launcher = *GameObject::Create("Launcher");
        launcher.transform().SetPosition(at);
        auto& component = launcher.AddComponent<FireworkLauncher>();
        component.fireworkPrefabs = {"Rocket"};
        return component;
    }
    std::unique_ptr<engine::PhysicsWorld> world;
};

// Three launchers stand 30 apart and one static call must reach them all. Each rocket has to be a
// child of its launcher and start at its position, and the football's link must hold that same
// static function.
TEST_F(FireworksTest, OneLaunchSendsARocketFromEveryLauncherAndATouchdownCallsIt) {
    for (const float x : {-30.0f, 0.0f, 30.0f}) NewLauncher({x, 1, 0});
    Step();
    FireworkLauncher::Launch();
    const std::vector<Firework*> rockets = Rockets();
    ASSERT_EQ(rockets.size(), 3u);
    for (Firework* rocket : rockets) {
        ASSERT_NE(rocket->transform().parent(), nullptr) << "made under its launcher";
        EXPECT_EQ(rocket->transform().position(), rocket->transform().parent()->position());
    }
    EXPECT_EQ(FootballLinkage().launchFireworks, &FireworkLauncher::Launch);

    // A launcher gone no longer answers.
    engine::Destroy(&NewLauncher({0, 1, 50}).gameObject());
    Step();
    // The first three rockets still burn, so the count is taken anew before the second launch. The
    // three old launchers take it from 3 to 6; an answer from the destroyed fourth would make it
    // 7.
    const std::size_t before = Rockets().size();
    FireworkLauncher::Launch();
    EXPECT_EQ(Rockets().size(), before + 3);
}

// Samples 400 rockets from one launcher, as speed, direction and fuse differ from rocket to
// rocket. The upper bounds catch a rocket outside the range; the lower bound on the widest angle
// catches a cone that is too narrow.
TEST_F(FireworksTest, TheLaunchConeIsTenDegreesWideAndTheSpeedWithinItsRange) {
    GameObject& launcher = NewLauncher({0, 1, 0}).gameObject();
    Step();
    for (int i = 0; i < 400; ++i) FireworkLauncher::Launch();
    const float scale = engine::Time::timeScale;
    // With game time stopped, one frame lets the rockets start and take their velocity and fuse
    // without flying on or burning down. The scale is a global, so it is put back right after.
    engine::Time::timeScale = 0;
    Step();
    engine::Time::timeScale = scale;
    float widest = 0;
    for (Firework* rocket : Rockets()) {
        const Vector3 velocity = rocket->GetComponent<engine::Rigidbody>()->velocity();
        const float speed = glm::length(velocity);
        EXPECT_GE(speed, 35 - 1e-3f);
        EXPECT_LE(speed, 45 + 1e-3f);
        EXPECT_NEAR(speed, rocket->launchSpeed, 1e-3f);
        widest = std::max(widest, engine::math::Angle(velocity, {0, 1, 0}));
        EXPECT_GE(rocket->fuseTime, 1.5f);
        EXPECT_LE(rocket->fuseTime, 2.0f);
    }
    // Read as radians the cone would reach 33 degrees from straight up.
    EXPECT_LE(widest, 10.01f);
    // A cone of 5 degrees would pass the check above and fail here; with 400 rockets the widest
    // should come close to the edge.
    EXPECT_GT(widest, 9.0f) << "the whole cone is used";
    (void)launcher;
}

TEST_F(FireworksTest, AtTheEndOfItsFuseItStopsBurstsAndGoesFourSecondsLater) {
    NewLauncher({0, 1, 0});
    Step();
    FireworkLauncher::Launch();
    Firework* rocket = Rockets().front();
    // This handle turns false once the object is destroyed, so the last check can ask it when the
    // plain rocket pointer may no longer be used.
    engine::Ref<GameObject> object(rocket->gameObject());
    Step();
    ASSERT_TRUE(rocket->trail->isPlaying());
    const float fuse = rocket->fuseTime;
    // At 72 frames a second a fuse of 1.5 seconds gives 108 frames. The cast drops any part of a
    // frame, and the two extra frames make up for it.
    Step(static_cast<int>(fuse * 72) + 2);
    EXPECT_FALSE(rocket->trail->isPlaying());
    EXPECT_TRUE(rocket->explosion->isPlaying());
    const Vector3 burst = rocket->transform().position();
    // Even the slowest case clears this: 35 a second for 1.5 seconds, 10 degrees off vertical,
    // climbs about 51.
    EXPECT_GT(burst.y, 40) << "high over the stands";
    Step(72);
    EXPECT_NEAR(glm::length(rocket->transform().position() - burst), 0, 1e-3f) << "it hangs where it burst";
    // With the 72 frames above this makes 290 since the burst was seen, just past the 288 of four
    // seconds.
    Step(72 * 3 + 2);
    EXPECT_FALSE(object);
}

// Counts the launch notification itself, so the show needs no launcher or rocket here. Comparing
// the count before and after each frame gives the time of each launch.
TEST_F(FireworksTest, AShowLaunchesOneSecondAfterItStartsThenEveryThreeSeconds) {
    int launches = 0;
    FireworkLauncherStatics().OnLaunch.Add(this, "Count", [&launches] { ++launches; });
    GameObject::Create("Show")->AddComponent<FireworksShow>();
    std::vector<float> at;
    const float start = engine::Time::time;
    // Eight seconds hold the launches at 1, 4 and 7; the next would come at 10, so exactly three
    // are expected.
    for (int frame = 0; frame < 72 * 8; ++frame) {
        const int before = launches;
        Step();
        if (launches != before) at.push_back(engine::Time::time - start);
    }
    ASSERT_EQ(at.size(), 3u);
    // The tolerance is a little over two frames, each about 0.014 seconds.
    EXPECT_NEAR(at[0], 1, 0.03f);
    EXPECT_NEAR(at[1], 4, 0.03f);
    EXPECT_NEAR(at[2], 7, 0.03f);
}

class PopUpTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        engine::RegisterPrefab("Panel", [] {
            GameObject& panel = *GameObject::Create("Panel");
            auto& message = panel.AddComponent<PopUpMessage>();
            message.title = &GameObject::Create("Title", &panel.transform())->AddComponent<engine::TextLabel>();
            message.description =
                &GameObject::Create("Description", &panel.transform())->AddComponent<engine::TextLabel>();
            message.icon = &GameObject::Create("Icon", &panel.transform())->AddComponent<engine::Image>();
            return &panel;
        });
        engine::RegisterPrefab("Points", [] {
            GameObject& panel = *GameObject::Create("Points");
            panel.AddComponent<PointPopup>().text = &panel.AddComponent<engine::TextLabel>();
            return &panel;
        });
    }
    // Like Rockets, leaves out destroyed objects, so a panel on its way out does not count beside
    // its successor.
    static std::vector<PopUpMessage*> Panels() {
        std::vector<PopUpMessage*> found;
        for (const auto& object : engine::Engine::Get().objects()) {
            if (object->destroyed()) continue;
            if (auto* panel = object->GetComponent<PopUpMessage>()) found.push_back(panel);
        }
        return found;
    }
};

TEST_F(PopUpTest, TwoUnlocksQueuedInOneFrameShowOneAfterTheOther) {
    // Queued before any scene has a pop-up system: they wait.
    PopUpSystem::QueueMessage(1, "Unlocked!", " ");
    // The icon numbers run against the queue order, 1 and then 0, so a panel that took its icon by
    // place in the queue would be caught.
    PopUpSystem::QueueMessage(0, "Unlocked!", "second");
    Step();
    GameObject& holder = *GameObject::Create("PopUp System");
    holder.transform().SetPosition({0, 2, 1});
    auto& system = holder.AddComponent<PopUpSystem>();
    system.popUpPreab = "Panel";
    system.icons = {std::make_shared<engine::Sprite>(), std::make_shared<engine::Sprite>()};
    for (int frame = 0; frame < 30; ++frame) {
        Step();
        ASSERT_EQ(Panels().size(), 1u) << "one panel at a time, frame " << frame;
    }
    PopUpMessage* first = Panels().front();
    EXPECT_EQ(first->title->text, "Unlocked!");
    EXPECT_EQ(first->description->text, " ");
    EXPECT_EQ(first->icon->sprite, system.icons[1]);
    EXPECT_EQ(first->transform().parent(), &holder.transform());
    EXPECT_EQ(first->transform().position(), holder.transform().position());
    // The shown message has left the queue; only the second still waits.
    EXPECT_EQ(PopUpSystemStatics().messageQueue.size(), 1u);

    engine::Ref<GameObject> gone(first->gameObject());
    first->DestroyPopUp();
    // Allows two frames at most for the change. It stops early when the old panel is gone and a
    // new one is up, or when two panels stand together, which the count below then reports.
    for (int frame = 0; frame < 2 && Panels().size() < 2 && (gone || Panels().empty()); ++frame) Step();
    EXPECT_FALSE(gone);
    ASSERT_EQ(Panels().size(), 1u) << "the next shows once the first is gone, never beside it";
    EXPECT_EQ(Panels().front()->description->text, "second");
    EXPECT_EQ(Panels().front()->icon->sprite, system.icons[0]);
    EXPECT_TRUE(PopUpSystemStatics().messageQueue.empty());
}

// Goes through the football's link rather than calling the popup directly, so both the link and
// the panel are tested.
TEST_F(PopUpTest, TheRoundBonusShowsOnTwoLinesOnAPanelUnderThePopupAndTheBallsLinkCallsIt) {
    GameObject& holder = *GameObject::Create("Bonus Point Popup");
    holder.AddComponent<BonusPointPopup>().popupPrefab = "Points";
    Step();
    ASSERT_EQ(FootballLinkage().showBonusPoints, &BonusPointPopup::Popup);
    FootballLinkage().showBonusPoints(250);
    Step();
    ASSERT_EQ(holder.transform().childCount(), 1);
    auto* popup = holder.transform().GetChild(0)->gameObject().GetComponent<PointPopup>();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->text->text, "ROUND BONUS\n+250 PTS");
    // The points return to zero once shown. Were they still pending, the next frame could add a
    // second child under the holder.
    EXPECT_EQ(BonusPointPopupStatics().points, 0);
    Step();
    EXPECT_EQ(holder.transform().childCount(), 1) << "shown once";
}

}  // namespace
