/*
 * Checks a player's figure at three depths: the joint angles worked out for a state, the skinned
 * mesh those joints bend, and the picture and draw count a window gives. The table tests call the
 * pose and texture functions with no scene, while PlayerFigureTest builds a figure and measures
 * its posed vertices bone by bone. PlayerFigureWindowTest adds a GL device, so a frame must be
 * stepped before its picture or draw count can be read. The animator runs in any case, but the
 * joints are worked out only while some render device is a system of the engine. The last three
 * tests load a real field and drive a play through hand input, the ball or the game state.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "content/field_scene.h"
#include "content/league_bodies.h"
#include "content/meshes.h"
#include "content/player_model.h"
#include "content/sideline.h"
#include "content/stadium.h"
#include "content/textures.h"
#include "engine/core/time.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/gl/render_device.h"
#include "engine/render/gl/window.h"
#include "engine/render/render_device.h"
#include "engine/render/renderer.h"
#include "engine/xr/scripted_xr.h"
#include "game/ai/player_ai.h"
#include "game/core/game_manager.h"
#include "game/plays/playbook.h"
#include "tests/support/picture.h"
#include "tests/support/scene_fixture.h"
#include "tests/support/seen_device.h"
#include "tests/support/virtual_display.h"

namespace {

using content::Bone;
using content::Joints;
using content::kLeft;
using content::kRight;
using content::PlayerPose;
using engine::Vector3;

// The pose a state shows, checked as a coach would see it.
struct PoseCase {
    const char* state;
    // Fraction of the state's cycle, so 0.5 is half a stride for Run, whatever a cycle lasts in
    // seconds.
    float normalizedTime;
    float seconds;  // in the state
    // Printed when the row fails; nothing checks it against the bounds beside it, so change both
    // together.
    const char* looks;
    // A plain function pointer, so a row's lambda may not capture anything; its bounds have to be
    // written out as constants.
    bool (*holds)(const Joints&);
};

// Angles are in degrees. The rows fix the signs: a positive hip or shoulder is a limb swung
// forward, a negative one back, and lean is positive forwards, so Tackled wants it below 0. The
// bounds are loose on purpose of shape rather than exact values, so a pose can be tuned without
// touching its row until it stops looking like its description.
const PoseCase kPoses[] = {
    {"Idle", 0.25f, 1, "standing nearly straight",
     [](const Joints& j) { return j.knee[kLeft] < 15 && j.knee[kRight] < 15 && j.elbow[kRight] < 20 && j.lean < 10; }},
    {"Run", 0.0f, 1, "the left leg swings through bent, the right pushes off straighter",
     [](const Joints& j) { return j.knee[kLeft] > j.knee[kRight] + 40; }},
    {"Run", 0.5f, 1, "half a stride later the other way round",
     [](const Joints& j) { return j.knee[kRight] > j.knee[kLeft] + 40; }},
    {"Run", 0.25f, 1, "left thigh forward, left arm back, elbows bent at right angles",
     [](const Joints& j) {
         // Opposite limbs swing together: the left hip is past 30 while the left shoulder is
         // behind -30, and the right side is the reverse. Swapping the sides or the sign of either
         // the arms or the legs alone breaks the row.
         return j.hip[kLeft] > 30 && j.hip[kRight] < -30 && j.shoulder[kLeft] < -30 && j.shoulder[kRight] > 30 &&
                j.elbow[kLeft] > 70 && j.elbow[kRight] > 70 && j.lean > 5;
     }},
    {"Backpedal", 0.3f, 1, "low and leaning forward, knees bent",
     [](const Joints& j) { return j.lean > 15 && j.knee[kLeft] > 50 && j.knee[kRight] > 50 && j.hip[kLeft] > 15; }},
    {"Stance", 0.5f, 1, "down in a three-point stance, the right arm straight to the turf",
     [](const Joints& j) {
         // With the trunk leaning past 45 the head has to tip back to look ahead, hence a negative
         // nod; Defeated, whose head hangs, wants a positive one.
         return j.lean > 45 && j.knee[kLeft] > 80 && j.knee[kRight] > 80 && j.elbow[kRight] < 10 && j.nod < -20;
     }},
    {"Push", 0.0f, 0, "a block starts with the hands drawn in",
     [](const Joints& j) { return j.elbow[kLeft] > 90 && j.elbow[kRight] > 90 && j.lean > 25; }},
    {"Push", 0.5f, 0.25f, "and punches them out",
     [](const Joints& j) { return j.elbow[kLeft] < 20 && j.elbow[kRight] < 20 && j.shoulder[kLeft] > 70; }},
    {"Tackling", 0.5f, 0.4f, "arms out in front, driving low",
     [](const Joints& j) { return j.shoulder[kLeft] > 90 && j.shoulder[kRight] > 90 && j.lean > 45; }},
    {"Tackled", 0.5f, 0.6f, "knocked back, arms flung up, knees buckling",
     [](const Joints& j) { return j.shoulder[kLeft] > 110 && j.lean < 0 && j.knee[kRight] > 40; }},
    {"Down", 0.0f, 1, "lying with a knee drawn up",
     [](const Joints& j) { return j.knee[kRight] > 60 && j.shoulder[kLeft] > 120; }},
    {"Carry", 0.0f, 0, "just caught: both hands out for the ball",
     [](const Joints& j) {
         // The two Carry rows differ in seconds as well as in phase: at 0 s the arms reach out
         // nearly straight, and by 1 s the right elbow is bent past 100.
         return j.shoulder[kLeft] > 80 && j.shoulder[kRight] > 80 && j.elbow[kLeft] < 40 && j.elbow[kRight] < 40;
     }},
    {"Carry", 0.25f, 1, "then the ball tucked under the right arm while the left pumps",
     [](const Joints& j) { return j.elbow[kRight] > 100 && j.shoulder[kRight] < 40 && j.elbow[kLeft] > 70; }},
    {"Celebrate", 0.25f, 1, "both arms up, hopping",
     [](const Joints& j) { return j.shoulder[kLeft] > 150 && j.shoulder[kRight] > 140 && j.lift > 0.05f; }},
    {"Defeated", 0.5f, 1, "head hung", [](const Joints& j) { return j.nod > 20 && j.lean > 15; }},
};

TEST(PlayerPoseTable, EachStateBendsElbowsAndKneesAsAPlayerDoes) {
    for (const PoseCase& c : kPoses) {
        const Joints j = PlayerPose::For(c.state, c.normalizedTime, c.seconds);
        EXPECT_TRUE(c.holds(j)) << c.state << " at " << c.normalizedTime << ": " << c.looks;
    }
    // Every state loops or ends without a jump: its pose at the end of a cycle is its pose at the start.
    for (const char* looping : {"Idle", "Run", "Backpedal", "Celebrate"}) {
        // The end is sampled at 0.999 because a phase that wraps would turn 1 into 0, and the pose
        // would then be compared with itself.
        const Joints a = PlayerPose::For(looping, 0, 1), b = PlayerPose::For(looping, 0.999f, 1);
        // One degree leaves room for the last thousandth of the cycle: a sine swing of 60 degrees
        // moves at most 60 x 2 pi x 0.001, about 0.4 degrees, in that time, while a real jump at
        // the seam is far larger.
        EXPECT_NEAR(a.knee[kLeft], b.knee[kLeft], 1) << looping;
        EXPECT_NEAR(a.hip[kRight], b.hip[kRight], 1) << looping;
    }
}

// The people by the field move their arms with their reactions.
TEST(ReactionJoints, ArmsGoUpForJoyToTheHeadInDespairAndHangAtRest) {
    using Move = content::ReactionMotion::Move;
    // The baseline for the loop at the end, which compares the start and end of four moves with
    // it.
    const Joints rest = content::ReactionMotion::JointsOf(Move::None, 0.5f, 0.5f);
    EXPECT_LT(rest.shoulder[kLeft], 10);
    EXPECT_LT(rest.elbow[kRight], 20);
    const Joints jump = content::ReactionMotion::JointsOf(Move::Jump, 0.5f, 0.5f);
    EXPECT_GT(jump.shoulder[kLeft], 140);
    EXPECT_GT(jump.shoulder[kRight], 140);
    const Joints tried = content::ReactionMotion::JointsOf(Move::Tried, 0.5f, 0.5f);
    EXPECT_GT(tried.elbow[kLeft], 100) << "hands to the head";
    const Joints fight = content::ReactionMotion::JointsOf(Move::Fight, 0.5f, 0.5f);
    EXPECT_GT(fight.shoulder[kRight], 120) << "a fist up";
    EXPECT_LT(fight.shoulder[kLeft], 10);
    // Each move starts and ends at rest, so going in and out of it shows no jump.
    for (const Move move : {Move::Jump, Move::Fight, Move::Tried, Move::Hit}) {
        for (const float t : {0.0f, 1.0f}) {
            // The baseline was taken with 0.5 for both numbers and these calls pass others, so the
            // equalities also need the resting shoulder, elbow and raise not to drift by more than
            // a thousandth.
            const Joints j = content::ReactionMotion::JointsOf(move, t, 0);
            EXPECT_NEAR(j.shoulder[kRight], rest.shoulder[kRight], 1e-3f) << int(move) << " at " << t;
            EXPECT_NEAR(j.elbow[kRight], rest.elbow[kRight], 1e-3f) << int(move) << " at " << t;
            EXPECT_NEAR(j.raise[kLeft], rest.raise[kLeft], 1e-3f) << int(move) << " at " << t;
        }
    }
}

// An arm bent to reach a point puts the middle of its hand there, wherever the point is within
// reach: in front, out to the side, cocked up behind the head for a throw.
// A player's texture holds his number texel for texel in its corner, the rest of its rows in his
// cloth, and each kit colour in its swatch.
TEST(FigureTexture, HoldsTheNumberTexelForTexelAndEachColourInItsSwatch) {
    const engine::Color ink{0.9f, 0.8f, 0.1f, 1}, cloth{0.1f, 0.2f, 0.6f, 1};
    // Channels of 0 and 1 alone survive storage in whole steps unchanged, which lets the swatch
    // check at the end ask for exact equality. A colour such as 0.3 could come back slightly off.
    const std::vector<engine::Color> colors = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 1, 1}};
    const engine::TexturePtr texture = content::FigureTexture("Figure 47", colors, 47, ink, cloth);
    const engine::TexturePtr patch = content::NumberTexture(47, ink, cloth);
    ASSERT_GT(texture->width(), texture->height()) << "the number's square and the swatches beside it";
    // The smallest of the three sizes keeps GetPixel inside both textures.
    const int side = std::min({patch->width(), patch->height(), texture->height()});
    // Background is read back from the patch instead of using `cloth`, since a stored texel may be
    // rounded: 0.1 in 8 bits is 26/255, about 0.102, and would count as ink everywhere. This
    // relies on the corner texel lying outside the digits.
    const engine::Color clothTexel = patch->GetPixel(0, 0);
    int differ = 0, inked = 0;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            if (texture->GetPixel(x, y) != patch->GetPixel(x, y)) ++differ;
            if (patch->GetPixel(x, y) != clothTexel) ++inked;
        }
    }
    EXPECT_EQ(differ, 0) << "of " << side * side << " texels";
    // Without this a blank patch copied faithfully would pass the comparison above. The bar is a
    // fiftieth of the square: for a side of 64 that is 4096 / 50, so more than 81 texels must
    // differ from the cloth.
    EXPECT_GT(inked, side * side / 50) << "the number shows";
    for (int s = 0; s < int(colors.size()); ++s) EXPECT_EQ(content::SwatchColor(*texture, s), colors[size_t(s)]) << s;
}

TEST(FigureReach, TheHandLandsOnTheTarget) {
    const content::Skeleton skeleton = content::PersonSkeleton(2.0f, 1.0f);
    // Written for the right arm, with x to his right; the loop mirrors x for the left one. The
    // third point has a negative z, which puts it behind him.
    const Vector3 targets[] = {{0.6f, 1.0f, 0.3f}, {0.4f, 1.6f, 0.45f}, {0.55f, 2.0f, -0.25f},
                               {0.9f, 1.45f, 0},   {0.35f, 0.95f, 0},   {0.3f, 1.2f, 0.5f}};
    for (const int side : {kLeft, kRight}) {
        // Taken by value, because the mirroring below changes it and the right arm still needs the
        // points as written.
        for (Vector3 target : targets) {
            if (side == kLeft) target.x = -target.x;
            Joints j;
            content::ReachFor(skeleton, side, target, j);
            std::vector<engine::Matrix4x4> bones;
            content::PoseBones(skeleton, j, false, bones);
            const Bone fore = content::LimbsOf(side).forearm;
            // The hand in the unposed figure: the forearm bone's pivot is the elbow, and the arm
            // hangs straight down, so the hand is one forearm length below it. The bone's matrix
            // carries points of the unposed figure to the posed one, with a w of 1 so that its
            // translation counts.
            const Vector3 hand = skeleton.pivot[int(fore)] - Vector3{0, skeleton.forearm, 0};
            const Vector3 reached(bones[size_t(fore)] * engine::Vector4(hand, 1));
            EXPECT_LT(engine::math::Distance(reached, target), 0.01f)
                << (side == kLeft ? "left " : "right ") << target.x << "," << target.y << "," << target.z;
        }
    }
}

// Fixture for figures measured through their vertices. It adds no render device, so a test that
// wants the joints to move has to add one itself.
class PlayerFigureTest : public testing_support::SceneTest {
protected:
    // One player standing at the origin; his model.
    engine::GameObject& BuildOne(const content::PlayerLook& look) {
        // The look is captured by value because the registered builder outlives this call's
        // argument.
        RegisterScene("TestPlayer", [look] {
            engine::GameObject& body = *engine::GameObject::Create("player");
            content::BuildPlayerModel(body.transform(), look);
        });
        LoadScene("TestPlayer");
        // A lookup by the bare name works because this scene holds a single player. With several,
        // go through the body first, as the mesh-sharing test does.
        return *engine::Find("Model");
    }

    // The lowest point of the vertices that follow `bones`, where the pose puts them.
    static float Lowest(const engine::SkinnedMeshRenderer& renderer, std::initializer_list<Bone> bones) {
        // Vertices and bone indices run in parallel, one bone to a vertex, so the index alone
        // tells which limb a vertex belongs to. The positions are in the model's own space; the
        // passer test multiplies by localToWorldMatrix to get to the world.
        const std::vector<Vector3> posed = renderer.PosedVertices();
        const auto& of = renderer.sharedMesh->boneIndices;
        // If no vertex follows the given bones this huge value is returned, which fails the checks
        // for a foot or hand near the turf instead of passing them.
        float lowest = 1e9f;
        for (size_t i = 0; i < posed.size(); ++i)
            for (Bone b : bones)
                if (of[i] == uint8_t(b)) lowest = std::min(lowest, posed[i].y);
        return lowest;
    }
    // Where the vertices of one bone are on average.
    static Vector3 Middle(const engine::SkinnedMeshRenderer& renderer, Bone bone) {
        const std::vector<Vector3> posed = renderer.PosedVertices();
        const auto& of = renderer.sharedMesh->boneIndices;
        Vector3 sum{0, 0, 0};
        int n = 0;
        for (size_t i = 0; i < posed.size(); ++i)
            if (of[i] == uint8_t(bone)) sum += posed[i], ++n;
        // A bone with no vertices gives the origin rather than a division by zero.
        return n ? sum / float(n) : sum;
    }
};

TEST_F(PlayerFigureTest, APlayerIsOneSkinnedMeshInHisOwnKit) {
    content::PlayerLook look;
    look.number = 87;
    look.jersey = {0.1f, 0.2f, 0.8f, 1};
    look.trim = {1, 0.8f, 0, 1};
    look = content::LeagueLook(look, LeagueType::Bot);
    engine::GameObject& model = BuildOne(look);
    // Everything he shows is one renderer with one material and one sub-mesh: one draw.
    EXPECT_TRUE(model.transform().parent()->gameObject().GetComponentsInChildren<engine::MeshRenderer>().empty());
    // The search starts at the body, the model's parent, so a stray part hung beside the model
    // would be found too.
    const auto renderers = model.transform().parent()->gameObject().GetComponentsInChildren<engine::Renderer>();
    ASSERT_EQ(renderers.size(), 1u);
    const auto* skinned = model.GetComponent<engine::SkinnedMeshRenderer>();
    ASSERT_NE(skinned, nullptr);
    ASSERT_EQ(skinned->sharedMaterials().size(), 1u);
    EXPECT_EQ(skinned->sharedMesh->subMeshCount(), 1);
    EXPECT_EQ(skinned->bones.size(), std::size_t(content::kBones));
    ASSERT_EQ(skinned->sharedMesh->boneIndices.size(), skinned->sharedMesh->vertices.size());
    EXPECT_LT(*std::max_element(skinned->sharedMesh->boneIndices.begin(), skinned->sharedMesh->boneIndices.end()),
              content::kBones);
    // Each part follows its own bone: the elbows and knees are joints of their own.
    std::set<int> used(skinned->sharedMesh->boneIndices.begin(), skinned->sharedMesh->boneIndices.end());
    // Together with the bound above this shows that no bone goes unused: kBones different indices,
    // all below kBones, must be exactly 0 to kBones - 1.
    EXPECT_EQ(used.size(), std::size_t(content::kBones));

    EXPECT_EQ(content::KitColor(model, content::Swatch::Jersey).b, look.jersey.b);
    EXPECT_NEAR(content::KitColor(model, content::Swatch::Trim).g, 0.8f, 0.01f);
    // The robot's antenna light is painted in its own colour on his texture.
    EXPECT_NEAR(content::KitColor(model, content::Swatch(int(content::Swatch::Mark) + 1)).r, 1, 0.01f);
    // The number patch carries the number in the trim colour on the jersey.
    const engine::Texture& kit = *skinned->sharedMaterial()->mainTexture();
    // Green tells ink from cloth here: the trim has 0.8 and the jersey 0.2, so a cut at 0.7 counts
    // the digits. Changing either colour's green in the look above means moving the cut. More than
    // 20 of the 1024 corner texels must be ink.
    int ink = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) ink += kit.GetPixel(x, y).g > 0.7f;
    EXPECT_GT(ink, 20);
    // Standing straight until something draws him: feet on the turf, helmet at his height.
    const std::vector<Vector3> posed = skinned->PosedVertices();
    // No render device is present, so these are the vertices of the unposed figure. Starting far
    // outside his size lets the first vertex set both ends.
    float low = 1e9f, high = -1e9f;
    for (const Vector3& v : posed) low = std::min(low, v.y), high = std::max(high, v.y);
    EXPECT_NEAR(low, 0, 0.01f);
    EXPECT_NEAR(high, look.height + 0.3f, 0.05f) << "the antenna stands over the helmet";
}

TEST_F(PlayerFigureTest, PlayersOfOneBuildShareOneMesh) {
    RegisterScene("Two", [] {
        for (int i = 0; i < 3; ++i) {
            content::PlayerLook look;
            look.number = 10 + i;
            look.bulk = i == 2 ? 1.3f : 1.0f;
            content::BuildPlayerModel(engine::GameObject::Create("p" + std::to_string(i))->transform(), look);
        }
    });
    LoadScene("Two");
    auto mesh = [](const char* body) {
        return engine::Find(body)
            ->transform()
            .Find("Model")
            ->gameObject()
            .GetComponent<engine::SkinnedMeshRenderer>()
            ->sharedMesh;
    };
    // Compares the mesh objects themselves, not their contents. Numbers 10 and 11 differ yet share
    // one mesh because the number is painted on the texture; the third player's bulk of 1.3
    // changes the shape and needs its own.
    EXPECT_EQ(mesh("p0"), mesh("p1"));
    EXPECT_NE(mesh("p0"), mesh("p2")) << "a lineman is broader";
}

// Through the frame loop, as the AI sets the animator: each state's pose shows, blended in over a
// few frames rather than snapping; the feet stay on the turf; a toppled player lies as one down.
TEST_F(PlayerFigureTest, TheAnimatorsStateBendsTheJointsBlendingFromPoseToPose) {
    testing_support::SeenDevice seen;
    // Has to be in place before the frames are stepped: with no device the bones stay at identity,
    // as the headless test below shows, and the joint checks here would fail.
    engine().AddSystem(seen);
    content::PlayerLook look;
    look.number = 52;
    engine::GameObject& model = BuildOne(look);
    auto& animator = *model.GetComponent<engine::Animator>();
    const auto& pose = *model.GetComponent<PlayerPose>();
    const auto& skinned = *model.GetComponent<engine::SkinnedMeshRenderer>();
    Step(20);
    EXPECT_EQ(animator.currentStateName(), "Idle");
    const Vector3 gloveStanding = Middle(skinned, Bone::RightForearm);

    animator.SetBool("inStance", true);
    // Keeps the largest change of the knee between two frames. A bend of 100 degrees in steps
    // under 20 needs at least six frames, whereas a snap would show up as one step of 100.
    float steepest = 0, kneeBefore = pose.shown().knee[kLeft];
    for (int frame = 0; frame < 40; ++frame) {
        Step();
        steepest = std::max(steepest, std::abs(pose.shown().knee[kLeft] - kneeBefore));
        kneeBefore = pose.shown().knee[kLeft];
    }
    EXPECT_EQ(animator.currentStateName(), "Stance");
    // By now the blend has to be complete. The animator's own time is not 0 here, so the match
    // within 0.01 also needs the knee to hold still through the stance.
    EXPECT_NEAR(pose.shown().knee[kLeft], PlayerPose::For("Stance", 0, 1).knee[kLeft], 0.01f);
    EXPECT_LT(steepest, 20) << "a knee bending 100 degrees takes several frames";
    EXPECT_NEAR(Lowest(skinned, {Bone::LeftShin, Bone::RightShin}), 0, 0.02f) << "crouched, the feet stay down";
    EXPECT_LT(Lowest(skinned, {Bone::RightForearm}), 0.3f) << "the right hand reaches the turf";
    EXPECT_LT(Middle(skinned, Bone::Head).y, look.height * 0.8f);

    animator.SetBool("inStance", false);
    animator.SetBool("isBouncing", true);
    float footHighest = 0;
    // Two measures work together: the lower foot must be at turf height in each frame, from the
    // first frame of the blend out of the stance, and the left foot's highest point must show that
    // it lifts at some time. Either alone would accept a figure sliding on both feet or one that
    // floats.
    for (int frame = 0; frame < 80; ++frame) {
        Step();
        footHighest = std::max(footHighest, Lowest(skinned, {Bone::LeftShin}));
        EXPECT_NEAR(std::min(Lowest(skinned, {Bone::LeftShin}), Lowest(skinned, {Bone::RightShin})), 0, 0.02f)
            << "frame " << frame << ": one foot is always on the turf";
    }
    EXPECT_EQ(animator.currentStateName(), "Run");
    EXPECT_GT(footHighest, 0.15f) << "the other one lifts as it swings through";
    // The right elbow bent at a right angle brings the glove up and forward of where it hung.
    const Vector3 gloveRunning = Middle(skinned, Bone::RightForearm);
    EXPECT_GT(gloveRunning.y - gloveStanding.y, 0.1f);

    // Knocked over by the physics: he lies as a man down.
    model.transform().parent()->SetRotation(engine::math::Euler(-90, 0, 0));
    Step(30);
    // No state was set for this: isBouncing is still on, and the lying pose comes from the tilt of
    // the body alone.
    EXPECT_NEAR(pose.shown().knee[kRight], PlayerPose::For("Down", 0, 1).knee[kRight], 0.01f);
    EXPECT_TRUE(Errors().empty());
    // The device is a local, so the engine must let go of it before it is destroyed. The checks
    // above are all EXPECT, which carry on after a failure; an ASSERT among them could return
    // early and leave the engine with a dangling system.
    engine().RemoveSystem(seen);
}

// Headless nobody looks: the figure keeps standing straight and no pose is worked out.
TEST_F(PlayerFigureTest, HeadlessTheFigureIsNotPosed) {
    engine::GameObject& model = BuildOne({});
    model.GetComponent<engine::Animator>()->SetBool("inStance", true);
    Step(40);
    // The animator goes on changing state without a device, so the identity bones below show that
    // the posing was skipped and not that nothing happened.
    EXPECT_EQ(model.GetComponent<engine::Animator>()->currentStateName(), "Stance");
    for (const engine::Matrix4x4& bone : model.GetComponent<engine::SkinnedMeshRenderer>()->bones)
        EXPECT_EQ(bone, engine::Matrix4x4(1.0f));
}

// In a window: one draw a player; the states side by side in a picture to look at (written to
// $GRIDIRON_FIGURE_SHOTS when set).
class PlayerFigureWindowTest : public PlayerFigureTest {
protected:
    // The display has to be chosen before the window opens on it, and the device needs the open
    // window. Where no window can be had the test is skipped, and TearDown still runs, with
    // device_ and window_ empty.
    void SetUp() override {
        PlayerFigureTest::SetUp();
        std::string why;
        const std::string display = testing_support::TestDisplay(why);
        if (!display.empty()) scope_ = std::make_unique<testing_support::DisplayScope>(display);
        engine::gl::WindowSettings settings;
        settings.width = 1200;
        settings.height = 500;
        settings.hidden = true;
        settings.vsync = false;
        std::string error;
        window_ = engine::gl::Window::Open(settings, error);
        if (!window_) GTEST_SKIP() << error << (why.empty() ? "" : "; " + why);
        device_ = std::make_unique<engine::gl::GlRenderDevice>(*window_);
        engine().AddSystem(*device_);
    }
    // Undoes SetUp backwards: the engine drops the device first, then the device goes before the
    // window it draws to, and the window before its display. The base fixture comes last, since
    // the engine is still needed for the first step.
    void TearDown() override {
        if (device_) engine().RemoveSystem(*device_);
        device_.reset();
        window_.reset();
        scope_.reset();
        PlayerFigureTest::TearDown();
    }

    testing_support::Picture Shot(const std::string& name) {
        const char* keep = std::getenv("GRIDIRON_FIGURE_SHOTS");
        const std::string path = ((keep && *keep) ? std::filesystem::path(keep) : dataDir()) / (name + ".png");
        // This asks for a picture of the frame to come, so the file exists only after the Step.
        // That frame also moves the game on by one, and the draw count read after a Shot belongs
        // to it.
        engine::ScreenCapture::CaptureScreenshot(path, 1);
        Step();
        return testing_support::LoadPicture(path);
    }

    std::unique_ptr<testing_support::DisplayScope> scope_;
    std::unique_ptr<engine::gl::Window> window_;
    std::unique_ptr<engine::gl::GlRenderDevice> device_;
};

// Call it from within a scene's builder, so that the eye belongs to the scene being loaded. The
// bluish backdrop keeps the sky out of the counts of reddish pixels.
void Camera(const Vector3& at, const Vector3& lookAt) {
    engine::GameObject& eye = *engine::GameObject::Create("Eye");
    eye.tag = "MainCamera";
    eye.transform().SetPosition(at);
    eye.transform().LookAt(lookAt);
    auto& camera = eye.AddComponent<engine::Camera>();
    camera.fieldOfView = 36;
    camera.backgroundColor = {0.45f, 0.62f, 0.85f, 1};
}

TEST_F(PlayerFigureWindowTest, APlayerIsOneDrawAndEveryStateShows) {
    RegisterScene("OnePlayer", [] {
        Camera({2, 1.5f, 5}, {0, 1, 0});
        content::PlayerLook look;
        look.number = 12;
        content::BuildPlayerModel(engine::GameObject::Create("player")->transform(), look);
    });
    LoadScene("OnePlayer");
    Step(3);
    const testing_support::Picture one = Shot("one-player");
    EXPECT_EQ(device_->lastFrameStats().drawCalls, 1);
    // The look leaves the jersey at its default, so this depends on that default being reddish. A
    // hundredth of a 1200 by 500 picture is 6000 pixels.
    EXPECT_GT(testing_support::Share(one, testing_support::Reddish), 0.01) << "his jersey shows";

    // The gallery: every pose a match shows, left to right, seen from in front and to the side.
    struct Shown {
        const char* state;
        float at;  // normalised time to start from
        // Animator flag to switch on along with the state, or null where Play alone starts it.
        const char* flag;
        bool lying;
    };
    // Static, so that the scene's builder below can read it without capturing.
    static const Shown kShown[] = {{"Idle", 0, nullptr, false},
                                   {"Run", 0.1f, "isBouncing", false},
                                   {"Backpedal", 0.2f, "isBackpedaling", false},
                                   {"Stance", 0, "inStance", false},
                                   {"Push", 0.1f, nullptr, false},
                                   {"Carry", 0, "isCaughtBall", false},
                                   {"Tackling", 0.1f, nullptr, false},
                                   {"Tackled", 0.2f, nullptr, false},
                                   {"Idle", 0, nullptr, true},
                                   {"Celebrate", 0.3f, "isCelebrating", false}};
    RegisterScene("Gallery", [] {
        Camera({0, 1.6f, 8}, {0, 0.9f, 0});
        auto grass = content::SolidMaterial("Grass", {0.2f, 0.5f, 0.18f, 1});
        content::AddMeshPart(nullptr, "Ground", content::PlaneMesh(40, 40), grass);
        int i = 0;
        for (const Shown& s : kShown) {
            content::PlayerLook look;
            // Different numbers mean different textures. Figures that share a look are merged into
            // one draw, so equal numbers would bring the count below under eleven.
            look.number = 20 + i;
            engine::GameObject& body = *engine::GameObject::Create(std::string("Shown ") + std::to_string(i));
            // Centres the row of ten on the camera: index 0 stands at -4.5 x 1.1 = -4.95 and index
            // 9 at +4.95. The lying figure is raised by 0.2 because his back, not his feet, rests
            // on the ground.
            body.transform().SetPosition({(float(i) - 4.5f) * 1.1f, s.lying ? 0.2f : 0, 0});
            // Turned a little so the side shows how the joints bend; the one down lies on his back.
            body.transform().SetRotation(s.lying ? engine::math::Euler(-90, 30, 0) : engine::math::Euler(0, 60, 0));
            content::BuildPlayerModel(body.transform(), look);
            ++i;
        }
    });
    LoadScene("Gallery");
    for (int i = 0; i < int(std::size(kShown)); ++i) {
        auto* animator = engine::Find("Shown " + std::to_string(i))->GetComponentInChildren<engine::Animator>();
        if (kShown[i].flag) animator->SetBool(kShown[i].flag, true);
        // A null flag is turned into an empty text first, as building a std::string from a null
        // pointer is undefined. The carrier gets isBouncing as well as isCaughtBall.
        if (std::string(kShown[i].flag ? kShown[i].flag : "") == "isCaughtBall") animator->SetBool("isBouncing", true);
        animator->Play(kShown[i].state, 0, kShown[i].at);
    }
    Step(16);  // past the blend into each pose, the catch still reaching
    const testing_support::Picture gallery = Shot("figure-gallery");
    EXPECT_EQ(device_->lastFrameStats().drawCalls, int(std::size(kShown)) + 1) << "one a player and the ground";
    EXPECT_GT(testing_support::Share(gallery, testing_support::Reddish), 0.02);
}

// The sideline's people (players, cheerleaders, fans, coach, mascot) are one draw each, the
// mascot's head one more; cheering, the cheerleaders' arms go up.
TEST_F(PlayerFigureWindowTest, TheSidelinesPeopleAreADrawEachAndCheerWithTheirArms) {
    RegisterScene("Sideline", [] {
        Camera({18, 3, 34}, {29.5f, 1.2f, 50});
        content::BuildSideline();
    });
    LoadScene("Sideline");
    Step(3);
    int figures = 0, shownHeads = 0;
    // Counts upwards from 1 until a name is not found, so a gap in the numbering would cut a row
    // short. The total of 18 below is 16 from these rows plus the coach and the mascot.
    for (const char* row : {"Sideline Player", "Cheerleader", "Fan"})
        for (int i = 1; engine::Find(std::string(row) + " " + std::to_string(i)); ++i) ++figures;
    figures += 2;  // the coach and the mascot
    for (engine::Renderer* r : engine::Find("Mascot")->GetComponentsInChildren<engine::Renderer>())
        shownHeads += r->gameObject().name.rfind("Head ", 0) == 0;
    EXPECT_EQ(figures, 18);
    EXPECT_EQ(shownHeads, 1);
    // Every one of them in view or not, the frame draws each once at the most (the renderer merges
    // figures that share a look into one draw).
    const testing_support::Picture still = Shot("sideline-still");
    // Read straight after the Shot, so it belongs to the still picture. Merging and the camera's
    // view can lower it, hence an upper bound of 18 + 1 = 19 and not an exact count.
    const int drawn = device_->lastFrameStats().drawCalls;
    EXPECT_LE(drawn, figures + shownHeads);
    EXPECT_GT(drawn, 0);

    const Vector3 handBefore = Middle(
        *engine::Find("Cheerleader 2")->GetComponentInChildren<engine::SkinnedMeshRenderer>(), Bone::RightForearm);
    for (int i = 1; i <= 4; ++i)
        engine::Find("Cheerleader " + std::to_string(i))->GetComponent<engine::Animator>()->SetBool("Cheering", true);
    Step(20);
    const testing_support::Picture cheering = Shot("sideline-cheering");
    // Both positions are in the model's own space, so the rise of more than 0.6 comes from the
    // joints and not from moving the figure in the scene.
    const Vector3 handAfter = Middle(
        *engine::Find("Cheerleader 2")->GetComponentInChildren<engine::SkinnedMeshRenderer>(), Bone::RightForearm);
    EXPECT_GT(handAfter.y - handBefore.y, 0.6f) << "pom-poms over the head";
    // Raising the arms changes bones and not meshes or materials, so the same view has to cost the
    // same number of draws.
    EXPECT_EQ(device_->lastFrameStats().drawCalls, drawn);
    (void)still;
    (void)cheering;
}

// A real play seen from the side: after the snap the line blocks and the rest run or backpedal.
TEST_F(PlayerFigureWindowTest, APlayShowsRunnersAndBlockers) {
    GameManager().NewGame();
    ASSERT_NO_FATAL_FAILURE(LoadScene(content::FieldSceneName({content::StadiumKind::Home, 3, LeagueType::Pro})));
    engine::xr::ControllerState& hand = xr().input(engine::xr::Side::Right);
    hand.tracked = true;
    hand.position = {0.25f, 1.3f, 0.25f};
    Step(72 * 6);
    ASSERT_EQ(GameManager().state, PlayState::Start);
    std::vector<PlayerPose*> poses;
    for (engine::GameObject* body : engine::FindObjectsWithTag("Player"))
        if (auto* pose = body->GetComponentInChildren<PlayerPose>()) poses.push_back(pose);
    // Two elevens less the passer, whose figure hangs under HitBox and is posed by a PasserPose
    // instead.
    ASSERT_EQ(poses.size(), 21u);
    const Vector3 spot = engine::Find("QB_MoveTarget")->transform().position();
    engine::GameObject& side = *engine::GameObject::Create("Side Camera");
    side.transform().SetPosition(spot + Vector3{-7, 2, 1.5f});
    side.transform().LookAt(spot + Vector3{0, 0.9f, 3.5f});
    auto& camera = side.AddComponent<engine::Camera>();
    camera.depth = 10;
    camera.fieldOfView = 50;
    // Switched off so that the side camera alone makes the picture. The new camera carries no tag,
    // so this lookup still finds the player's eyes.
    engine::FindWithTag("MainCamera")->GetComponent<engine::Camera>()->SetEnabled(false);
    camera.backgroundColor = {0.45f, 0.62f, 0.85f, 1};
    Step();
    Shot("play-lined-up");

    // Pulling the trigger snaps the ball, and the state must change within the single frame
    // stepped next.
    hand.indexTrigger = 0.9f;
    Step();
    ASSERT_EQ(GameManager().state, PlayState::Snapped);
    // What the players show over the play: the states, and the deepest knee bend.
    std::set<std::string> states;
    float deepestKnee = 0;
    // Looks at all the players after each frame, since a short state such as Push could begin and
    // end between two looks. The pointers were gathered before the snap and must stay valid, so do
    // not load a scene in between.
    auto watch = [&](int frames) {
        for (int f = 0; f < frames; ++f) {
            Step();
            for (PlayerPose* pose : poses) {
                states.insert(pose->GetComponent<engine::Animator>()->currentStateName());
                deepestKnee = std::max(deepestKnee, std::max(pose->shown().knee[kLeft], pose->shown().knee[kRight]));
            }
        }
    };
    watch(60);
    const testing_support::Picture snapped = Shot("play-after-snap");
    EXPECT_TRUE(states.count("Run")) << "receivers and rushers run";
    EXPECT_TRUE(states.count("Push") || states.count("Tackling")) << "the line blocks";
    EXPECT_GT(deepestKnee, 60);
    EXPECT_GT(testing_support::Share(snapped, testing_support::Greenish), 0.2);
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(Errors().empty()) << Errors().front();
}

// A receiver caught and run down: the one brought down lies as a man down, seen from close by.
TEST_F(PlayerFigureWindowTest, ARunDownCarrierLiesOnTheTurf) {
    GameManager().NewGame();
    ASSERT_NO_FATAL_FAILURE(LoadScene(content::FieldSceneName({content::StadiumKind::Home, 3, LeagueType::Pro})));
    Step(72 * 2);
    PlayerAI* receiver = nullptr;
    std::vector<PlayerPose*> poses;
    for (engine::GameObject* body : engine::FindObjectsWithTag("Player")) {
        if (auto* pose = body->GetComponentInChildren<PlayerPose>()) poses.push_back(pose);
        PlayerAI* player = body->GetComponent<PlayerAI>();
        // Takes the first attacker whose assignment in the current play is a route, so the choice
        // follows the play in use and not a fixed index.
        if (!receiver && player && player->isOffense &&
            Playbook().GetAssignment(player->index).type == AssignmentType::Route)
            receiver = player;
    }
    ASSERT_NE(receiver, nullptr);
    auto* ball = engine::FindWithTag("Football")->GetComponent<engine::Rigidbody>();
    // A kinematic body ignores velocity, so this must come before the throw below.
    ball->SetIsKinematic(false);
    ball->SetPosition(receiver->transform().position() + Vector3{0, 1.2f, -2.5f});
    GameManager().state = PlayState::Thrown;
    // The ball starts 2.5 behind the receiver and covers that at 15 a second in about a sixth of a
    // second, some 12 frames if he stands still; the wait below allows 72. The state was set to
    // Thrown by hand, as no passer takes part.
    ball->SetVelocity({0, 1, 15});
    ASSERT_TRUE(StepUntil([] { return GameManager().state != PlayState::Thrown; }, 72));
    // Leaving Thrown could also mean that the pass failed, so the catch is checked on its own.
    ASSERT_EQ(GameManager().state, PlayState::Caught);
    PlayerPose* down = nullptr;
    float lowest = 1;
    for (int frame = 0; frame < 72 * 10 && !down; ++frame) {
        Step();
        for (PlayerPose* pose : poses) {
            // The y of a body's up axis is 1 when he stands and 0 when he lies flat. It serves
            // only the failure message, to show how near anyone came to falling.
            lowest = std::min(lowest, pose->transform().up().y);
            if (pose->shownPose() == "Down") down = pose;
        }
    }
    ASSERT_NE(down, nullptr) << "somebody is brought down; the most tipped stood at " << lowest;
    // A third of a second for the fall and the blend to settle, so the camera is placed around
    // where he ends up.
    Step(24);
    const Vector3 at = down->transform().position();
    engine::GameObject& side = *engine::GameObject::Create("Side Camera");
    side.transform().SetPosition(at + Vector3{-4, 2.2f, -3});
    side.transform().LookAt(at + Vector3{0, 0.4f, 0});
    auto& camera = side.AddComponent<engine::Camera>();
    camera.depth = 10;
    camera.fieldOfView = 50;
    engine::FindWithTag("MainCamera")->GetComponent<engine::Camera>()->SetEnabled(false);
    Step();
    Shot("play-tackled-down");
    EXPECT_TRUE(Errors().empty()) << Errors().front();
}

// The spectator's camera sees the passer, his arm where the player's hand is: cocked behind his
// helmet, then thrown forward. The player's own eyes never see him.
TEST_F(PlayerFigureWindowTest, TheSpectatorSeesThePasserThrowWithThePlayersHand) {
    GameManager().NewGame();
    ASSERT_NO_FATAL_FAILURE(LoadScene(content::FieldSceneName({content::StadiumKind::Home, 3, LeagueType::Pro})));
    auto* eyes = engine::FindWithTag("MainCamera")->GetComponent<engine::Camera>();
    // The mask has one bit for each layer, and the passer's bit must be clear in the player's
    // camera. The check below that his model sits on that layer completes the proof that these
    // eyes skip it.
    EXPECT_EQ(eyes->cullingMask & (1u << content::layers::PasserModel), 0u);
    auto* passer = engine::Find("HitBox")->GetComponentInChildren<content::PasserPose>();
    ASSERT_NE(passer, nullptr);
    EXPECT_EQ(passer->gameObject().layer, content::layers::PasserModel);
    const auto& body = *passer->GetComponent<engine::SkinnedMeshRenderer>();
    engine::xr::ControllerState& hand = xr().input(engine::xr::Side::Right);
    hand.tracked = true;
    hand.position = {0.3f, 1.3f, 0.2f};
    engine::xr::ControllerState& away = xr().input(engine::xr::Side::Left);
    away.tracked = true;
    // About 3.5 away across the ground, well beyond an arm's length; the last checks use it to see
    // that the left arm stays down.
    away.position = {-2.5f, 0.3f, -2.5f};
    Step(72);
    // Seen from behind and beside him, close.
    const Vector3 at = engine::Find("HitBox")->transform().position();
    engine::GameObject& side = *engine::GameObject::Create("Side Camera");
    side.transform().SetPosition(at + Vector3{3.5f, 2.3f, -3});
    side.transform().LookAt(at + Vector3{0, 1.4f, 0.5f});
    auto& camera = side.AddComponent<engine::Camera>();
    camera.depth = 10;
    camera.fieldOfView = 50;
    eyes->SetEnabled(false);

    // A function, so the hand's position is looked up when asked for and not when this line runs.
    auto handWorld = [&] { return engine::Find("Right Hand")->transform().position(); };
    hand.position = {0.3f, 2.0f, -0.25f};
    Step(6);
    Shot("passer-cocked");
    // Middle answers in the model's space, so the matrix takes it into the world, where heights
    // and the player's hand can be compared.
    const Vector3 cocked =
        Vector3(passer->transform().localToWorldMatrix() * engine::Vector4(Middle(body, Bone::RightForearm), 1));
    EXPECT_GT(cocked.y, 1.7f) << "the arm is up by the helmet";
    hand.position = {0.25f, 1.7f, 0.6f};
    Step(4);
    Shot("passer-release");
    const Vector3 thrown =
        Vector3(passer->transform().localToWorldMatrix() * engine::Vector4(Middle(body, Bone::RightForearm), 1));
    // The dot product keeps only the part of the movement along the passer's facing. The hand goes
    // from z -0.25 to 0.6, which is 0.85 forward, and the middle of the forearm must follow by
    // more than 0.3.
    EXPECT_GT(glm::dot(thrown - cocked, engine::Find("HitBox")->transform().forward()), 0.3f)
        << "and comes through forward";
    // The margin is wide because the point measured is the average of the forearm's vertices,
    // which lies short of the hand at its end.
    EXPECT_LT(engine::math::Distance(thrown, handWorld()), 0.35f) << "the forearm ends at the player's hand";
    // A hand far out of his reach (here the left, yards away) leaves that arm by his side.
    const Vector3 otherArm =
        Vector3(passer->transform().localToWorldMatrix() * engine::Vector4(Middle(body, Bone::LeftForearm), 1));
    EXPECT_LT(otherArm.y, 1.25f);
    // Giving both points the arm's height leaves the sideways distance from the passer's axis when
    // he stands at height 0, so the arm must hang within 0.6 of it.
    EXPECT_LT(engine::math::Distance(otherArm, passer->transform().position() + Vector3{0, otherArm.y, 0}), 0.6f);
    EXPECT_TRUE(Errors().empty()) << Errors().front();
}

}  // namespace
