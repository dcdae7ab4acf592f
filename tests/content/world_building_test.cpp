/*
 * Checks the world the content code builds, from single meshes, textures and sounds up to a whole
 * stadium and an animated player. The plain tests call a builder and measure its result directly,
 * in triangles, pixels or samples. The tests with a fixture register a small scene that calls the
 * builder, load it and step it, so physics, score board and animator run as they do in play.
 * Expected values are worked out from the sizes, positions or flags given to the builder, not
 * compared with stored copies.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "content/meshes.h"
#include "content/player_model.h"
#include "content/sounds.h"
#include "content/stadium.h"
#include "content/textures.h"
#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/render_device.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite.h"
#include "engine/render/text_label.h"
#include "game/core/game_manager.h"
#include "game/presentation/score_panel.h"
#include "tests/support/scene_fixture.h"

namespace {

using engine::Vector3;

// Every face of a solid points out: the normals recomputed from the triangles' winding agree with
// the ones the builder wrote, and no index is out of range.
void ExpectOutwardFaces(const engine::Mesh& built, const std::string& name) {
    // Works on a copy, since recomputing overwrites the normals that are to be checked.
    engine::Mesh recomputed = built;
    recomputed.RecalculateNormals();
    // A failed ASSERT leaves this helper only; the caller's loop still goes on to the next solid.
    ASSERT_EQ(recomputed.normals.size(), built.normals.size()) << name;
    int disagreeing = 0;
    for (std::size_t i = 0; i < built.normals.size(); ++i) {
        // A pole vertex that only closes degenerate triangles has no face to agree with.
        if (engine::math::Magnitude(recomputed.normals[i]) < 0.5f) continue;
        // For unit normals a dot product of 0.5 is an angle of 60 degrees. That leaves room for
        // smoothed normals on curved sides, while a face wound the wrong way gives a negative
        // value.
        if (glm::dot(recomputed.normals[i], built.normals[i]) < 0.5f) ++disagreeing;
    }
    EXPECT_EQ(disagreeing, 0) << name;
    for (const auto index : built.triangles()) ASSERT_LT(index, built.vertices.size()) << name;
    EXPECT_EQ(built.uv.size(), built.vertices.size()) << name;
}

}  // namespace

TEST(MeshBuilders, SolidsFaceOutAndAreSharedBySize) {
    // Starts with an empty cache, so the sharing checked below comes from the meshes made in this
    // test.
    content::ClearMeshCache();
    const struct {
        const char* name;
        engine::MeshPtr mesh;
    } solids[] = {{"box", content::BoxMesh({1, 2, 3})},          {"cylinder", content::CylinderMesh(0.5f, 2)},
                  {"sphere", content::SphereMesh(0.5f)},         {"capsule", content::CapsuleMesh(0.3f, 2)},
                  {"plane", content::PlaneMesh(10, 20, {2, 4})}, {"torus", content::TorusMesh(1, 0.1f)}};
    for (const auto& solid : solids) ExpectOutwardFaces(*solid.mesh, solid.name);
    // Compares pointers, not contents: asking again for the same size must return the very same
    // mesh, and a box longer by 1 a different one.
    EXPECT_EQ(content::BoxMesh({1, 2, 3}), solids[0].mesh) << "one mesh per shape and size";
    EXPECT_NE(content::BoxMesh({1, 2, 4}), solids[0].mesh);

    // Sizes are what they say.
    Vector3 lo{1e9f}, hi{-1e9f};
    // Entry 3 is the capsule of radius 0.3 and height 2. Its bounds must be 2 high, not 2.6, and
    // 0.6 wide. The bounds start inside out, so the first vertex sets both.
    for (const auto& v : solids[3].mesh->vertices) {
        lo = glm::min(lo, v);
        hi = glm::max(hi, v);
    }
    EXPECT_NEAR(hi.y - lo.y, 2, 1e-4f) << "capsule height includes the caps";
    EXPECT_NEAR(hi.x - lo.x, 0.6f, 1e-4f);
}

TEST(FieldTexture, MarksTheFieldWhereTheYardsAre) {
    const engine::Color home{0.1f, 0.2f, 0.7f, 1};
    const auto texture = content::FieldTexture("SKINS", home, {1, 1, 1, 1}, 6);
    // 120 yards, the field and both end zones, at 6 pixels a yard: 720 rows.
    ASSERT_EQ(texture->height(), 120 * 6);
    auto at = [&](float x, float z) {
        // Turns a place on the field into a pixel. Rows count down from z = 110, so the 50-yard
        // line is row (110 - 50) * 6 = 360, and x = -20 is column 6.663 * 6, rounded to 40.
        // Rounding instead of truncating keeps it from landing one pixel beside a thin line.
        return texture->GetPixel(int(std::lround((x + 26.663f) * 6)), int(std::lround((110 - z) * 6)));
    };
    auto isWhite = [](const engine::Color& c) { return c.r > 0.95f && c.g > 0.95f && c.b > 0.95f; };
    // Green has to lead both other channels clearly, so neither white paint nor a grey passes for
    // grass, whatever the shade of the stripe.
    auto isGreen = [](const engine::Color& c) { return c.g > c.r + 0.15f && c.g > c.b + 0.15f; };
    EXPECT_TRUE(isWhite(at(-20, 50))) << "the 50-yard line";
    EXPECT_TRUE(isWhite(at(10, 35))) << "a line every 5 yards";
    EXPECT_TRUE(isGreen(at(10, 37.5f))) << "grass between lines";
    EXPECT_TRUE(isWhite(at(3.08f, 21))) << "a hash mark";
    EXPECT_TRUE(isGreen(at(10, 21))) << "no hash mark mid-field";
    // z = 108 lies beyond the goal line at 100, 2 yards short of the texture's edge at 110.
    const engine::Color endZone = at(24, 108);
    EXPECT_NEAR(endZone.b, home.b, 0.01f) << "end zones in the home colour";
    // Both points lie midway between two lines, in neighbouring 5-yard bands, so the difference
    // comes from the grass and not from a line.
    EXPECT_NE(at(-25, 37.5f), at(-25, 42.5f)) << "mowed stripes alternate";
}

TEST(FieldTexture, NumbersAndNamesArePainted) {
    engine::Texture texture("t", 64, 16);
    texture.Fill({0, 0, 0, 1});
    // Characters stand 6 columns apart at this size. The space is the third one and starts at
    // column 1 + 2 * 6 = 13; the last check looks at column 15, in its middle.
    const int width = content::PaintText(texture, 1, 1, "AB 10", 1, {1, 1, 1, 1});
    EXPECT_EQ(width, content::TextWidth("AB 10", 1));
    int lit = 0;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 64; ++x) lit += texture.GetPixel(x, y).r > 0.5f;
    }
    EXPECT_GT(lit, 40);
    // 35 pixels for each of the 5 characters is 175; a count that high would mean solid blocks
    // instead of letters.
    EXPECT_LT(lit, 5 * 35);
    // The space paints nothing: its columns stay dark.
    for (int y = 0; y < 16; ++y) EXPECT_LT(texture.GetPixel(1 + 2 * 6 + 2, y).r, 0.5f);
}

using WorldBuildingTest = testing_support::SceneTest;

TEST_F(WorldBuildingTest, TheStadiumHoldsPlayersUpAndLetsTheBallThrough) {
    RegisterScene("TestStadium", [] {
        content::BuildStadium({});
        for (const char* name : {"player", "ball"}) {
            engine::GameObject& body = *engine::GameObject::Create(name);
            // Both bodies start at the same place with the same shape; the layer alone decides
            // which of them the ground holds.
            body.transform().SetPosition({0, 2, 30});
            body.layer = std::string(name) == "ball" ? content::layers::Ball : content::layers::Player;
            body.AddComponent<engine::Rigidbody>();
            body.AddComponent<engine::SphereCollider>().SetRadius(0.5f);
        }
    });
    ASSERT_NO_FATAL_FAILURE(LoadScene("TestStadium"));
    Step(72 * 2);
    // A sphere of radius 0.5 resting on ground at height 0 has its centre at 0.5.
    EXPECT_NEAR(engine::Find("player")->transform().position().y, 0.5f, 0.05f);
    // Well below the ground, so the ball went through it and is not merely sunk in a little.
    EXPECT_LT(engine::Find("ball")->transform().position().y, -1.0f);
    EXPECT_FALSE(engine::FindObjectsWithTag("Stadium").empty());
    EXPECT_NE(engine::Find("JumboTron"), nullptr);
    EXPECT_TRUE(Errors().empty()) << Errors().front();
}

TEST_F(WorldBuildingTest, TheScoreBoardReadsFromTheFieldAndItsTeamColoursFillThePanels) {
    // A white team: its name and score must still show on its panel.
    GameManager().SetPrimaryColor({1, 1, 1, 1});
    RegisterScene("TestStadium", [] { content::BuildStadium({}); });
    ASSERT_NO_FATAL_FAILURE(LoadScene("TestStadium"));
    Step(2);
    engine::GameObject* panelObject = engine::Find("ScorePanel");
    engine::GameObject* frame = engine::Find("Frame");
    ASSERT_NE(panelObject, nullptr);
    ASSERT_NE(frame, nullptr);
    const auto* panel = panelObject->GetComponent<ScorePanel>();
    ASSERT_NE(panel, nullptr);
    // A player at midfield looking at the board.
    const Vector3 eye{0, 1.8f, 50};
    // How far from the player a point of the upright board stands: nearer is drawn over farther.
    Vector3 sight = frame->transform().position() - eye;
    // The sight line is made level because the board stands upright: with the tilt left in, a
    // label higher up would get another depth than one below it on the same plane.
    sight.y = 0;
    sight = engine::math::Normalized(sight);
    auto depth = [&](const engine::Transform& t) { return glm::dot(t.position() - eye, sight); };
    // The limit lies 0.4 nearer to the player than the frame's centre. Depth grows away from him,
    // so whatever he is to see must have a smaller value.
    const float frameFront = depth(frame->transform()) - 0.3f - 0.1f;
    // Pointers to the panel's references, so that each can be checked for being set before it is
    // followed.
    const engine::Ref<engine::TextLabel>* labels[] = {
        &panel->nameO,     &panel->nameD,       &panel->scoreO, &panel->scoreD, &panel->clock,
        &panel->playClock, &panel->downAndDist, &panel->total,  &panel->record, &panel->round};
    for (const auto* label : labels) {
        ASSERT_TRUE(*label);
        const engine::Transform& at = (*label)->transform();
        const Vector3 look = engine::math::Normalized(at.position() - eye);
        // Up cross look gives the viewer's right: with look along +z it is +x. A label seen from
        // behind would have its own right pointing the other way and read mirrored, with a product
        // near -1.
        const Vector3 viewerRight = glm::cross(engine::math::kUp, look);
        EXPECT_GT(glm::dot(at.right(), viewerRight), 0.9f) << (*label)->gameObject().name << " reads left to right";
        EXPECT_LT(depth(at), frameFront) << (*label)->gameObject().name << " stands in front of the frame";
    }
    for (const auto& background : {panel->backgroundO, panel->backgroundD}) {
        ASSERT_TRUE(background);
        // The image is drawn as a unit card in its object's x-y plane.
        const engine::Matrix4x4 m = background->transform().localToWorldMatrix();
        // The lengths of the matrix's first two columns are the world sizes of a unit card's
        // sides, with the scale of all parents included.
        const float width = glm::length(engine::Vector3(m[0])), height = glm::length(engine::Vector3(m[1]));
        EXPECT_GT(width, 6) << background->gameObject().name << " holds a name and a score";
        EXPECT_GT(height, 3) << background->gameObject().name;
        EXPECT_EQ(background->gameObject().GetComponent<engine::Renderer>(), nullptr)
            << "no box in another colour hides the team colour";
        EXPECT_LT(depth(background->transform()), frameFront);
        for (const auto* label : labels) {
            const Vector3 off = (*label)->transform().position() - background->transform().position();
            // Labels whose centre lies outside this card are skipped: they are not drawn over its
            // colour, so the contrast and depth checks don't apply to them.
            if (std::abs(off.x) > width / 2 || std::abs(off.y) > height / 2) continue;
            const auto luminance = [](const engine::Color& c) { return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b; };
            // Compares brightness, not hue. On the white team's panel, with a luminance of 1, a
            // label has to be darker than 0.6 to pass.
            EXPECT_GT(std::abs(luminance((*label)->color) - luminance(background->color)), 0.4f)
                << (*label)->gameObject().name << " stands out from its background";
            // Far enough apart for the depth buffer to keep them apart a hundred yards away.
            EXPECT_LT(depth((*label)->transform()), depth(background->transform()) - 0.1f)
                << (*label)->gameObject().name << " is drawn over its background";
        }
    }
    EXPECT_EQ(panel->backgroundO->color, GameManager().primaryColor());
}

// Whatever mix of flags is set, from whatever state, a player settles in the first state the
// flags allow and stays there (a player's flags of running forwards and of backpedalling are both
// left set until he stops); a one-shot plays to its end first, and a trigger starts one from
// anywhere.
TEST_F(WorldBuildingTest, APlayersAnimationSettlesWhateverFlagsAreSet) {
    RegisterScene("TestPlayer", [] {
        engine::GameObject& body = *engine::GameObject::Create("player");
        content::PlayerLook look;
        look.number = 23;
        content::BuildPlayerModel(body.transform(), look);
    });
    ASSERT_NO_FATAL_FAILURE(LoadScene("TestPlayer"));
    auto* animator = engine::Find("Model")->GetComponent<engine::Animator>();
    ASSERT_NE(animator, nullptr);
    const char* flags[] = {"inStance", "isBouncing", "isBackpedaling", "isCaughtBall", "isCelebrating", "isDefeated"};
    // The state expected for a mix of flags, bit i standing for flags[i]; the order of the tests
    // is the order of precedence. Mask 6 (bouncing and backpedalling) gives Run, mask 10 (bouncing
    // with a caught ball) gives Carry, and mask 8, a caught ball alone, falls through to Idle.
    auto settled = [](int mask) -> std::string {
        auto on = [&](int flag) { return ((mask >> flag) & 1) != 0; };
        if (on(4)) return "Celebrate";
        if (on(5)) return "Defeated";
        if (on(0)) return "Stance";
        if (on(3) && on(1)) return "Carry";
        if (on(1)) return "Run";
        if (on(2)) return "Backpedal";
        return "Idle";
    };
    // Writes all six flags, the cleared ones too, so nothing is left over from the mask before.
    auto setFlags = [&](int mask) {
        for (int flag = 0; flag < 6; ++flag) animator->SetBool(flags[flag], ((mask >> flag) & 1) != 0);
    };
    const std::string starts[] = {"Idle",      "Run",      "Backpedal", "Stance",   "Carry",
                                  "Celebrate", "Defeated", "Tackled",   "Tackling", "Push"};
    constexpr int kFrames = 120;  // past the longest one-shot
    // All 64 mixes of the six flags, each from ten starting states, among them the one-shots and
    // states the flags would not lead to.
    for (int mask = 0; mask < 64; ++mask) {
        for (const std::string& start : starts) {
            SCOPED_TRACE("flags " + std::to_string(mask) + " from " + start);
            setFlags(mask);
            animator->Play(start, 0, 0.0f);
            int changes = 0;
            std::string last = start;
            for (int frame = 0; frame < kFrames; ++frame) {
                Step();
                // Counts every switch of state. Going straight to the settled state takes one,
                // being there already none; an animator flickering between Run and Backpedal would
                // run up many, even if it happened to end on the right one.
                changes += animator->currentStateName() != last;
                last = animator->currentStateName();
            }
            EXPECT_EQ(last, settled(mask));
            EXPECT_LE(changes, 1);
        }
    }
    const std::pair<const char*, std::string> triggers[] = {
        {"GotTackled", "Tackled"}, {"IsTackling", "Tackling"}, {"Push", "Push"}};
    // These masks settle in Idle, Run, Run, Carry and Celebrate, so each trigger is tried from
    // different states.
    for (const int mask : {0, 2, 6, 10, 16}) {
        for (const auto& [trigger, shot] : triggers) {
            SCOPED_TRACE(std::string(trigger) + " with flags " + std::to_string(mask));
            setFlags(mask);
            animator->Play("Idle", 0, 0.0f);
            // Two frames for the flags to take the player out of Idle, so the trigger fires from
            // the state they lead to.
            Step(2);
            animator->SetTrigger(trigger);
            Step();
            EXPECT_EQ(animator->currentStateName(), shot);
            // Past the end of the one-shot: with the flags unchanged the player must be back where
            // they put him.
            Step(kFrames);
            EXPECT_EQ(animator->currentStateName(), settled(mask));
        }
    }
}

TEST(SynthesisedSounds, HitsAreAudibleAndDieAway) {
    for (const engine::AudioClipPtr& clip :
         {content::PadHitClip(0), content::PadHitClip(1), content::PadHitClip(2), content::TackleClip()}) {
        ASSERT_NE(clip, nullptr);
        const auto& s = clip->samples();
        ASSERT_GT(s.size(), 1000u) << clip->name();
        // The loudest sample in a stretch, without regard to sign.
        auto loudness = [&](std::size_t from, std::size_t to) {
            float peak = 0;
            for (std::size_t i = from; i < to; ++i) peak = std::max(peak, std::abs(s[i]));
            return peak;
        };
        const std::size_t tenth = s.size() / 10;
        EXPECT_GT(loudness(0, tenth), 0.3f) << clip->name() << " starts loud";
        // Measured against the clip's own start: a hit that begins at a peak of 0.5 must end below
        // 0.05. The 1000 samples required above keep each tenth at 100 or more.
        EXPECT_LT(loudness(s.size() - tenth, s.size()), 0.1f * loudness(0, tenth)) << clip->name() << " dies away";
        EXPECT_LE(loudness(0, s.size()), 1.0f) << clip->name() << " never clips";
    }
    EXPECT_NE(content::PadHitClip(0), content::PadHitClip(1));
    // The variants come round every three: 4 gives the same clip as 1, and the comparison of
    // pointers shows that it is shared and not made again.
    EXPECT_EQ(content::PadHitClip(4), content::PadHitClip(1)) << "variants repeat, shared";
    EXPECT_GT(content::TackleClip()->length(), content::PadHitClip(0)->length());
}
