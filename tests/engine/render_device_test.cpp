/*
 * Checks the rendering side of the engine on a device whose screen is a mere 64 × 32: copies of
 * materials and meshes, screenshots, cameras, particles and quality levels. Most tests build
 * objects, call Step to let frames pass, and then read counters, the log or the PNG written to the
 * fixture's folder. Two themes return throughout: shared assets must not change when one user
 * edits its copy, and work done at the end of a frame must cope with objects switched off or
 * destroyed earlier in it.
 */
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "engine/render/particle_system.h"
#include "engine/render/quality_settings.h"
#include "engine/render/render_device.h"
#include "engine/render/renderer.h"
#include "tests/support/device_fixture.h"
#include "tests/support/png_info.h"

namespace engine {
namespace {

using testing_support::ReadPngInfo;

// The device fixture's screen is 64 × 32.
struct RenderTest : testing_support::DeviceTest {
    std::filesystem::path folder;
    void SetUp() override {
        DeviceTest::SetUp();
        folder = dataDir();
    }
    void TearDown() override {
        // The quality level is static, so without this a level set in one test would carry over
        // into the next.
        QualitySettings::ResetForTesting();
        DeviceTest::TearDown();
    }
};

TEST_F(RenderTest, InstanceOnOneRendererLeavesTheSharedMaterialAndOthersAlone) {
    const auto shared = std::make_shared<Material>("Seat");
    MeshRenderer* renderers[3];
    for (MeshRenderer*& r : renderers) {
        r = &GameObject::Create("Seat")->AddComponent<MeshRenderer>();
        r->SetSharedMaterial(shared);
    }
    // The first call to material() copies the shared one and puts the copy into the renderer's
    // slot, which is why sharedMaterial() returns the copy afterwards as well.
    const MaterialPtr own = renderers[0]->material();
    own->SetColor({1, 0, 0, 1});
    EXPECT_NE(own, shared);
    EXPECT_EQ(renderers[0]->material(), own);  // made once
    EXPECT_EQ(renderers[0]->sharedMaterial(), own);
    EXPECT_EQ(shared->color(), (Color{1, 1, 1, 1}));
    EXPECT_EQ(renderers[1]->sharedMaterial(), shared);
    EXPECT_EQ(renderers[2]->sharedMaterial(), shared);

    // Changing the shared asset reaches every renderer still on it, not the instance.
    shared->SetColor({0, 0, 1, 1});
    EXPECT_EQ(renderers[2]->sharedMaterial()->color(), (Color{0, 0, 1, 1}));
    EXPECT_EQ(own->color(), (Color{1, 0, 0, 1}));

    // Restoring shared materials and asking again makes a fresh instance of the restored one.
    renderers[0]->SetSharedMaterials({shared, shared});
    // One material in two slots gives two separate copies. Their colour is the blue set just
    // above, not the red of the earlier instance, so they were taken from the restored material.
    const auto& all = renderers[0]->materials();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_NE(all[0], shared);
    EXPECT_NE(all[0], all[1]);
    EXPECT_EQ(all[0]->color(), (Color{0, 0, 1, 1}));
    EXPECT_EQ(renderers[1]->sharedMaterial(), shared);
}

TEST_F(RenderTest, MeshFilterCopiesTheSharedMeshOnFirstEdit) {
    const auto card = std::make_shared<Mesh>("Card");
    card->vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    MeshFilter& a = GameObject::Create("A")->AddComponent<MeshFilter>();
    MeshFilter& b = GameObject::Create("B")->AddComponent<MeshFilter>();
    a.sharedMesh = b.sharedMesh = card;
    // Asking for mesh() is what makes the copy, before anything is edited. Later calls return the
    // same one, and the card shared with B keeps its empty uv list.
    const MeshPtr own = a.mesh();
    own->uv.assign(4, Vector2{0.5f, 1});
    EXPECT_EQ(a.mesh(), own);
    EXPECT_TRUE(card->uv.empty());
    EXPECT_EQ(b.sharedMesh, card);
}

TEST_F(RenderTest, MeshFilterCopiesAMeshThatReusesAFreedCopysAddress) {
    MeshFilter& a = GameObject::Create("A")->AddComponent<MeshFilter>();
    a.sharedMesh = std::make_shared<Mesh>("Card");
    // Kept only to compare addresses; it is never dereferenced, since the mesh it points to is
    // about to be freed.
    const Mesh* freed = a.mesh().get();
    a.sharedMesh = nullptr;  // the filter's own copy goes
    // The allocator tends to hand a freed block to the next mesh of the same size.
    std::vector<MeshPtr> made;
    // The meshes are held in the list so that each try gets a new address. The loop ends on a
    // match or after 64 tries; without a match the test still checks an ordinary copy.
    while (made.size() < 64 && (made.empty() || made.back().get() != freed))
        made.push_back(std::make_shared<Mesh>("Seat"));
    const MeshPtr shared = made.back();
    a.sharedMesh = shared;
    // A filter that knew its own copy by address alone would take this shared mesh for it and hand
    // it out for editing.
    EXPECT_NE(a.mesh(), shared);
    EXPECT_EQ(shared->name, "Seat");
}

TEST_F(RenderTest, ScreenCaptureWritesAPngOfTheAskedSizeAtTheEndOfTheFrame) {
    GameObject* head = GameObject::Create("Head");
    head->tag = "MainCamera";
    head->AddComponent<Camera>().backgroundColor = Color{0.2f, 0.4f, 1.0f, 0.5f};
    const std::string path = (folder / "shot.png").string();
    // Only asks for the picture: no file exists until the frame ends in Step. The factor 2
    // multiplies both sides of the screen, giving 128 × 64.
    ScreenCapture::CaptureScreenshot(path, 2);
    EXPECT_FALSE(std::filesystem::exists(path));
    Step(1);
    const auto info = ReadPngInfo(path);
    EXPECT_TRUE(info.valid) << info.problem;
    EXPECT_EQ(info.width, 128u);
    EXPECT_EQ(info.height, 64u);
    // The background colour times 255: 0.2 gives 51, 0.4 gives 102 and 1.0 gives 255. Its alpha of
    // 0.5 is not carried over.
    EXPECT_EQ(info.firstPixel, (std::array<uint8_t, 4>{51, 102, 255, 255}));  // the view is opaque

    // CaptureNow writes the file during the call, with no step needed, and no capture changes the
    // size that Screen reports.
    ASSERT_TRUE(render.CaptureNow((folder / "small.png").string(), 1));
    EXPECT_EQ(ReadPngInfo((folder / "small.png").string()).width, 64u);
    EXPECT_EQ(Screen::width(), 64);
}

TEST_F(RenderTest, CaptureToAnUnwritablePathLogsOneErrorLine) {
    EXPECT_FALSE(render.CaptureNow((folder / "no-such-folder" / "x.png").string(), 1));
    const auto errors = Errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("no-such-folder"), std::string::npos);
}

TEST_F(RenderTest, WhenTheNewestDeviceGoesTheOneBeforeItIsCurrentAgain) {
    {
        // A new device becomes current when constructed and Screen follows it. The inner scope
        // destroys it, and the fixture's device has to take its place again.
        NullRenderDevice other(Resolution{2880, 1600, 72});
        EXPECT_EQ(RenderDevice::Current(), &other);
        EXPECT_EQ(Screen::width(), 2880);
    }
    EXPECT_EQ(RenderDevice::Current(), &render);
    EXPECT_EQ(Screen::width(), 64);
}

TEST_F(RenderTest, CaptureBeyondWhatADeviceCanHoldIsRefused) {
    NullRenderDevice wide(Resolution{8192, 1, 72});
    const std::string path = (folder / "huge.png").string();
    // Four times 8192 × 1 is 32768 × 4, which is refused before a file is made and logged with
    // that size. Twice, 16384 × 2, is still accepted at the same path.
    EXPECT_FALSE(wide.CaptureNow(path, 4));
    EXPECT_FALSE(std::filesystem::exists(path));
    const auto errors = Errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("32768x4"), std::string::npos) << errors[0];
    EXPECT_TRUE(wide.CaptureNow(path, 2));
}

TEST_F(RenderTest, EnabledCamerasRenderAndTellTheirListeners) {
    GameObject* rig = GameObject::Create("Jumbo");
    Camera& cam = rig->AddComponent<Camera>();
    Camera& off = GameObject::Create("Off")->AddComponent<Camera>();
    off.SetEnabled(false);
    int heard = 0;
    // Render once and switch off again, as a camera that renders at a low rate does.
    cam.AddRenderedListener(cam, [&](Camera& c) {
        ++heard;
        c.SetEnabled(false);
    });
    // Three frames pass but only the first is rendered, because the listener switches its camera
    // off during it.
    Step(3);
    EXPECT_EQ(cam.renderedFrames(), 1);
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(off.renderedFrames(), 0);
    cam.SetEnabled(true);
    Step(1);
    EXPECT_EQ(heard, 2);
    // Listeners are removed by owner, the first argument given when adding them. The camera has to
    // be enabled by hand once more, as its listener had just switched it off.
    cam.RemoveRenderedListeners(cam);
    cam.SetEnabled(true);
    Step(1);
    EXPECT_EQ(heard, 2);
    EXPECT_EQ(cam.renderedFrames(), 3);
}

TEST_F(RenderTest, ACameraSwitchedOffByAnEarlierCamerasListenerDoesNotRender) {
    Camera& first = GameObject::Create("Jumbo")->AddComponent<Camera>();
    Camera& second = GameObject::Create("Replay")->AddComponent<Camera>();
    Camera& third = GameObject::Create("Sideline")->AddComponent<Camera>();
    // Runs in the middle of the frame, after the first camera has rendered and before the others.
    // Each camera's state must therefore be looked at when its turn comes, not once at the start.
    first.AddRenderedListener(first, [&](Camera&) {
        second.SetEnabled(false);
        DestroyImmediate(&third.gameObject());
    });
    int thirdHeard = 0;
    third.AddRenderedListener(third, [&](Camera&) { ++thirdHeard; });
    Step(1);
    EXPECT_EQ(first.renderedFrames(), 1);
    EXPECT_EQ(second.renderedFrames(), 0);
    // The third camera no longer exists here, so its reference must not be used; the counter
    // outside it tells whether it rendered.
    EXPECT_EQ(thirdHeard, 0);
}

TEST_F(RenderTest, AListenerWhoseOwnerIsDestroyedIsNotCalled) {
    Camera& cam = GameObject::Create("Jumbo")->AddComponent<Camera>();
    GameObject* board = GameObject::Create("Board");
    int heard = 0;
    // The board's renderer owns this listener although the camera calls it. The camera lives on
    // and keeps rendering after the board is gone, so only the owner's end can silence the
    // listener.
    cam.AddRenderedListener(board->AddComponent<MeshRenderer>(), [&](Camera&) { ++heard; });
    Step(1);
    EXPECT_EQ(heard, 1);
    Destroy(board);
    Step(2);
    EXPECT_EQ(heard, 1);
}

TEST_F(RenderTest, MainCameraIsTheTaggedOne) {
    GameObject::Create("Tv")->AddComponent<Camera>();
    GameObject* head = GameObject::Create("Head");
    head->tag = "MainCamera";
    Camera& eyes = head->AddComponent<Camera>();
    EXPECT_EQ(Camera::main(), &eyes);
    eyes.SetEnabled(false);
    // With the tagged camera off there is no main camera: the enabled one without the tag does not
    // step in.
    EXPECT_EQ(Camera::main(), nullptr);
}

TEST_F(RenderTest, ParticleEffectPlaysForItsDurationWithItsChildren) {
    GameObject* firework = GameObject::Create("Firework");
    ParticleSystem& trail = firework->AddComponent<ParticleSystem>();
    GameObject* spark = GameObject::Create("Spark", &firework->transform());
    ParticleSystem& child = spark->AddComponent<ParticleSystem>();
    trail.duration = 0.5f;
    child.duration = 10.0f;
    trail.Play();
    EXPECT_TRUE(trail.isPlaying());
    EXPECT_TRUE(child.isPlaying());
    // 37 steps carry the trail past its 0.5 seconds but stay far short of the child's 10, so each
    // system ends by its own duration.
    Step(37);
    EXPECT_FALSE(trail.isPlaying());
    EXPECT_TRUE(child.isPlaying());
    trail.Stop();
    EXPECT_FALSE(child.isPlaying());

    trail.loop = true;
    // Play and Stop include child systems by default; passing false starts this one alone. The
    // loop then keeps it playing well past its duration.
    trail.Play(false);
    EXPECT_FALSE(child.isPlaying());
    Step(72);
    EXPECT_TRUE(trail.isPlaying());
}

TEST_F(RenderTest, PlayOnAwakeSetRightAfterAddingStartsTheEffect) {
    ParticleSystem& confetti = GameObject::Create("Confetti")->AddComponent<ParticleSystem>();
    // The flag is set after the component was added, so it has to be read at the first step and
    // not while adding.
    confetti.playOnAwake = true;
    Step(1);
    EXPECT_TRUE(confetti.isPlaying());
    confetti.Stop();
    Step(1);
    EXPECT_FALSE(confetti.isPlaying());  // its start does not come round again
}

TEST_F(RenderTest, QualityLevelIsKeptAndNegativeLevelsRefused) {
    QualitySettings::SetQualityLevel(1, false);
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 1);
    EXPECT_FALSE(QualitySettings::expensiveChangesApplied());
    QualitySettings::SetQualityLevel(-1);
    EXPECT_EQ(LogLines(LogLevel::Warning).size(), 1u);
    // The refused level leaves the earlier one in force and costs one warning.
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 1);
    QualitySettings::SetQualityLevel(2);
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 2);
}

}  // namespace
}  // namespace engine
