/*
 * Drives the OpenXR backend against a scripted test runtime and checks what the game would see:
 * session state, controllers, head pose, vibration and eye images. A test sets poses, inputs or
 * failures on the runtime, steps the engine so that the installed backend picks them up, then
 * reads the backend or asks the runtime what it received. Changes therefore show only after a
 * frame has run. The fixture works without graphics; the stereo test opens a hidden desktop window
 * and has the eyes rendered for real.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"
#include "engine/runtime/desktop_runtime.h"
#include "engine/xr/openxr_runtime.h"
#include "engine/xr/tracked_head.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/virtual_display.h"
#include "tests/support/xr_test_runtime.h"

namespace {

using namespace engine;
using engine::xr::OpenXrRuntime;
using engine::xr::Side;

// A yard is 0.9144 m, so half a metre becomes about 0.547 yards.
constexpr float kYardsPerMetre = 1.0f / 0.9144f;

// The backend on the project's runtime through the real loader, in a session without graphics
// (the runtime offers XR_MND_headless), on an engine of its own.
class OpenXrTest : public ::testing::Test {
protected:
    // The test session comes first so that log_ already collects lines while the engine and the
    // backend start; the tests later count the errors in it.
    void SetUp() override {
        testing_support::BeginTestSession(data_.path(), log_);
        engine_ = std::make_unique<Engine>();
    }
    // The backend was installed into the engine, so it goes before the engine does, and the log
    // session closes once both are gone.
    void TearDown() override {
        xr_.reset();
        engine_.reset();
        testing_support::EndTestSession();
    }

    // Opens without graphics unless told otherwise. It is called by the test and not by SetUp, so
    // that a test can first script the runtime, for example with a pose or a controller profile.
    void Open(xr::OpenXrSettings settings = {.graphics = false}) {
        std::string error;
        xr_ = OpenXrRuntime::Open(settings, error);
        ASSERT_TRUE(xr_) << error;
        xr_->Install(*engine_);
        // Each call is recorded, not just the last, so the tests can prove that the end of a
        // session is reported exactly once.
        xr_->onSessionEnd = [this](const std::string& why) { endings_.push_back(why); };
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine_->Step();
    }
    std::vector<std::string> Errors() const { return testing_support::LinesOf(log_, LogLevel::Error); }

    testing_support::TempDir data_;
    std::vector<testing_support::LogLine> log_;
    // Declared before engine_ and xr_, so it is constructed before them and destroyed after them.
    testing_support::TestXrRuntime runtime_;
    std::unique_ptr<Engine> engine_;
    std::unique_ptr<OpenXrRuntime> xr_;
    std::vector<std::string> endings_;
};

TEST_F(OpenXrTest, TheSessionRunsFocusedAndEndsOnceWhenTheRuntimeStopsIt) {
    Open();
    EXPECT_EQ(xr_->runtimeName(), "Gridiron test runtime");
    EXPECT_EQ(xr_->systemName(), "Gridiron test headset");
    EXPECT_EQ(xr::XrDevice::Get().info().deviceName, "Gridiron test headset");
    Frames(3);
    EXPECT_TRUE(xr_->sessionRunning());
    EXPECT_TRUE(xr_->focused());
    EXPECT_EQ(runtime_.session_state(), XR_SESSION_STATE_FOCUSED);
    EXPECT_EQ(runtime_.frames_ended(), 3) << "every frame waited for is ended";
    EXPECT_EQ(xr_->info().refreshRate, 72.0f);
    EXPECT_EQ(xr_->headsetType(), 7) << "a 72 Hz headset";
    // The third argument is the refresh rate. It changes while the session runs, and both
    // refreshRate and the headsetType derived by the backend must follow without reopening.
    runtime_.set_view(64, 64, 90, 0.064f);
    Frames(1);
    EXPECT_EQ(xr_->info().refreshRate, 90.0f) << "the display's new rate";
    EXPECT_EQ(xr_->headsetType(), 4096);

    // The exit is only a request: the session still has to pass through its closing states, which
    // the backend handles while frames are stepped.
    runtime_.request_exit();
    Frames(3);
    EXPECT_TRUE(xr_->ended());
    EXPECT_FALSE(xr_->sessionRunning());
    ASSERT_EQ(endings_.size(), 1u);
    EXPECT_EQ(endings_[0], "the runtime stopped the session");
    EXPECT_EQ(runtime_.session_state(), XR_SESSION_STATE_EXITING);
    EXPECT_TRUE(Errors().empty()) << Errors().front();
    // Nothing more is asked of a session that is over.
    const int64_t ended = runtime_.frames_ended();
    // The engine itself goes on stepping after the session is over. The count of ended frames must
    // stand still and the callback must not fire a second time.
    Frames(5);
    EXPECT_EQ(runtime_.frames_ended(), ended);
    EXPECT_EQ(endings_.size(), 1u);
    EXPECT_FALSE(xr_->controller(Side::Right).tracked);
}

TEST_F(OpenXrTest, AHeadsetTakenOffAndPutOnAgainStopsTheSessionAndBeginsItAgain) {
    runtime_.set_pose("/user/hand/right", XrPosef{{0, 0, 0, 1}, {0, 1, 0}}, 1);
    Open();
    Frames(2);
    ASSERT_TRUE(xr_->controller(Side::Right).tracked);
    // Unlike an exit request, this must not count as an end: endings_ stays empty and the same
    // backend object carries on with the session once the headset is back.
    runtime_.take_off();
    // Stopping: the session ends; idle, then ready again: it begins again, focused.
    Frames(1);
    EXPECT_FALSE(xr_->controller(Side::Right).tracked) << "no input while the session stops";
    Frames(2);
    EXPECT_TRUE(xr_->sessionRunning());
    EXPECT_TRUE(xr_->focused());
    EXPECT_TRUE(xr_->controller(Side::Right).tracked);
    EXPECT_TRUE(endings_.empty()) << endings_.front();
    EXPECT_TRUE(Errors().empty()) << Errors().front();
}

TEST_F(OpenXrTest, ALostSessionEndsTheGameOnceWithoutAHang) {
    Open();
    Frames(2);
    runtime_.lose_session();
    // More frames than the loss needs, so a backend that kept reporting it would add further
    // endings.
    Frames(4);
    ASSERT_EQ(endings_.size(), 1u);
    EXPECT_EQ(endings_[0], "the session was lost");
    EXPECT_TRUE(xr_->ended());
    EXPECT_EQ(runtime_.session_state(), XR_SESSION_STATE_LOSS_PENDING);
}

TEST_F(OpenXrTest, ARuntimeErrorIsLoggedOnceWithItsName) {
    Open();
    Frames(2);
    // The failure stays in force until the call is set back to XR_SUCCESS below. Ten failing
    // frames may add only one line to the log, or a lasting fault would flood it.
    runtime_.fail_call("xrSyncActions", XR_ERROR_RUNTIME_FAILURE);
    Frames(10);
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_EQ(Errors()[0], "OpenXR xrSyncActions: XR_ERROR_RUNTIME_FAILURE");
    runtime_.fail_call("xrSyncActions", XR_SUCCESS);
    runtime_.set_input("/user/hand/right/input/trigger/value", 0.9f, 0);
    Frames(1);
    EXPECT_FLOAT_EQ(xr_->controller(Side::Right).indexTrigger, 0.9f) << "input returns with the runtime";
}

TEST(OpenXrOpenTest, NoRuntimeOrNoHeadsetIsAnErrorNamingTheResult) {
    // The folder is new and empty, so the path built from it names no file. XR_RUNTIME_JSON makes
    // the loader use that manifest instead of the system's runtime.
    testing_support::TempDir data;
    ::setenv("XR_RUNTIME_JSON", (data.path() / "missing.json").c_str(), 1);
    std::string error;
    EXPECT_FALSE(OpenXrRuntime::Open({.graphics = false}, error));
    // Only the prefix is checked, so any named result will do.
    EXPECT_NE(error.find("XR_ERROR_"), std::string::npos) << error;
    ::unsetenv("XR_RUNTIME_JSON");
}

// Each controller the game knows, pressed as the player would: the game reads the same hands.
TEST_F(OpenXrTest, EveryKnownControllerDrivesBothHands) {
    // Buttons and triggers use x alone and leave y at 0; sticks and trackpads use both.
    struct Press {
        const char* path;
        float x, y;
    };
    struct Case {
        const char* profile;
        std::vector<Press> presses;
        xr::ControllerState left, right;  // what the game must read
    };
    auto state = [](float trigger, float grip, Vector2 stick, bool one, bool two, bool click, bool menu) {
        xr::ControllerState c;
        c.indexTrigger = trigger;
        c.gripTrigger = grip;
        c.thumbstick = stick;
        c.buttonOne = one;
        c.buttonTwo = two;
        c.thumbstickPress = click;
        c.menu = menu;
        return c;
    };
    // Controllers lack different parts, so the expected states show the substitutions. A squeeze
    // that only clicks reads as a grip of 1, the Vive trackpad stands in for the thumbstick, and
    // the simple controller's select click reads as a full index trigger. On the motion
    // controller, which has a stick as well, the trackpad click becomes buttonOne.
    const std::vector<Case> cases = {
        {"/interaction_profiles/oculus/touch_controller",
         {{"/user/hand/right/input/trigger/value", 0.9f, 0},
          {"/user/hand/right/input/squeeze/value", 0.4f, 0},
          {"/user/hand/right/input/thumbstick", 0.2f, -0.7f},
          {"/user/hand/right/input/a/click", 1, 0},
          {"/user/hand/left/input/y/click", 1, 0},
          {"/user/hand/left/input/thumbstick/click", 1, 0},
          {"/user/hand/left/input/menu/click", 1, 0}},
         state(0, 0, {0, 0}, false, true, true, true),
         state(0.9f, 0.4f, {0.2f, -0.7f}, true, false, false, false)},
        {"/interaction_profiles/valve/index_controller",
         {{"/user/hand/left/input/trigger/value", 0.3f, 0},
          {"/user/hand/left/input/a/click", 1, 0},
          {"/user/hand/right/input/b/click", 1, 0},
          {"/user/hand/right/input/squeeze/value", 1, 0},
          {"/user/hand/right/input/thumbstick", -1, 0}},
         state(0.3f, 0, {0, 0}, true, false, false, false),
         state(0, 1, {-1, 0}, false, true, false, false)},
        {"/interaction_profiles/htc/vive_controller",
         {{"/user/hand/right/input/trigger/value", 0.6f, 0},
          {"/user/hand/right/input/trackpad", 0, 0.8f},
          {"/user/hand/right/input/trackpad/click", 1, 0},
          {"/user/hand/left/input/squeeze/click", 1, 0},
          {"/user/hand/left/input/menu/click", 1, 0}},
         state(0, 1, {0, 0}, false, false, false, true),
         state(0.6f, 0, {0, 0.8f}, false, false, true, false)},
        {"/interaction_profiles/khr/simple_controller",
         {{"/user/hand/right/input/select/click", 1, 0}, {"/user/hand/left/input/menu/click", 1, 0}},
         state(0, 0, {0, 0}, false, false, false, true),
         state(1, 0, {0, 0}, false, false, false, false)},
        {"/interaction_profiles/microsoft/motion_controller",
         {{"/user/hand/left/input/thumbstick", 0.5f, 0.5f},
          {"/user/hand/left/input/trackpad/click", 1, 0},
          {"/user/hand/right/input/squeeze/click", 1, 0}},
         state(0, 0, {0.5f, 0.5f}, true, false, false, false),
         state(0, 1, {0, 0}, false, false, false, false)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.profile);
        // The backend still holds a session on the runtime, so it is closed before the runtime is
        // reset. The reset keeps the previous profile's presses from leaking into this case.
        xr_.reset();
        runtime_.reset();
        runtime_.set_profile(c.profile);
        for (const Press& p : c.presses) runtime_.set_input(p.path, p.x, p.y);
        Open();
        EXPECT_NE(std::string(runtime_.suggested_bindings(c.profile)), "") << "the runtime took the bindings";
        Frames(2);
        EXPECT_EQ(xr_->controllerProfile(), c.profile);
        for (Side side : {Side::Left, Side::Right}) {
            // No pose is set in this test, so tracked is left out of the comparison; buttons and
            // sticks are checked without it.
            const xr::ControllerState& want = side == Side::Left ? c.left : c.right;
            const xr::ControllerState& got = xr_->controller(side);
            SCOPED_TRACE(side == Side::Left ? "left" : "right");
            EXPECT_FLOAT_EQ(got.indexTrigger, want.indexTrigger);
            EXPECT_FLOAT_EQ(got.gripTrigger, want.gripTrigger);
            EXPECT_FLOAT_EQ(got.thumbstick.x, want.thumbstick.x);
            EXPECT_FLOAT_EQ(got.thumbstick.y, want.thumbstick.y);
            EXPECT_EQ(got.buttonOne, want.buttonOne);
            EXPECT_EQ(got.buttonTwo, want.buttonTwo);
            EXPECT_EQ(got.thumbstickPress, want.thumbstickPress);
            EXPECT_EQ(got.menu, want.menu);
        }
    }
    // Every profile's suggestions were valid paths of that profile, or the runtime kept none.
    for (const Case& c : cases) EXPECT_NE(std::string(runtime_.suggested_bindings(c.profile)), "") << c.profile;
    EXPECT_TRUE(Errors().empty()) << Errors().front();
}

TEST_F(OpenXrTest, HeadAndHandsComeInYardsInTheWorldsFrame) {
    // Right-handed metres, -z forward: a hand half a metre in front, turned 90 degrees left.
    const float s = std::sqrt(0.5f);
    // The quaternion is x, y, z, w, with s the sine and cosine of 45 degrees, half the turn: 90
    // degrees about +y. Position follows in metres.
    runtime_.set_pose("/user/hand/right", XrPosef{{0, s, 0, s}, {0.2f, 1.1f, -0.5f}}, 1);
    runtime_.set_pose("/user/head", XrPosef{{0, 0, 0, 1}, {0, 1.7f, 0}}, 1);
    Open();
    Frames(2);
    const xr::ControllerState& right = xr_->controller(Side::Right);
    ASSERT_TRUE(right.tracked);
    EXPECT_NEAR(right.position.x, 0.2f * kYardsPerMetre, 1e-5);
    EXPECT_NEAR(right.position.y, 1.1f * kYardsPerMetre, 1e-5);
    EXPECT_NEAR(right.position.z, 0.5f * kYardsPerMetre, 1e-5) << "in front is +z";
    // Turned left: its forward points to -x in the world.
    const Vector3 forward = right.rotation * math::kForward;
    EXPECT_NEAR(forward.x, -1, 1e-5);
    EXPECT_NEAR(forward.z, 0, 1e-5);
    EXPECT_TRUE(xr_->head().tracked);
    EXPECT_NEAR(xr_->head().position.y, 1.7f * kYardsPerMetre, 1e-5);
    EXPECT_FALSE(xr_->controller(Side::Left).tracked) << "a controller the runtime does not see";
}

TEST_F(OpenXrTest, VibrationReachesTheControllerAndStops) {
    runtime_.set_pose("/user/hand/right", XrPosef{{0, 0, 0, 1}, {0, 1, 0}}, 1);
    Open();
    Frames(2);
    xr_->SetVibration(Side::Right, 1.0f, 0.2f, 0.2f);
    ASSERT_EQ(runtime_.haptic_count("/user/hand/right"), 1);
    EXPECT_EQ(runtime_.haptic_count("/user/hand/left"), 0);
    // Starts at -1 because XR_FREQUENCY_UNSPECIFIED is 0: a frequency that was never written would
    // otherwise pass the check below.
    float amplitude = 0, frequency = -1;
    int64_t duration = 0;
    runtime_.last_haptic("/user/hand/right", &amplitude, &frequency, &duration);
    EXPECT_FLOAT_EQ(amplitude, 0.2f);
    EXPECT_EQ(frequency, XR_FREQUENCY_UNSPECIFIED);
    // OpenXR counts durations in nanoseconds, so 0.2 s is 0.2e9; the tolerance of a microsecond
    // absorbs the rounding of the float.
    EXPECT_NEAR(double(duration), 0.2e9, 1e3);
    // At the 72 Hz the runtime starts with, thirty frames last about 0.42 s, well past the pulse.
    // The stop arrives as a second haptic call with amplitude 0.
    Frames(30);  // the fifth of a second runs out: the device says stop
    ASSERT_EQ(runtime_.haptic_count("/user/hand/right"), 2);
    runtime_.last_haptic("/user/hand/right", &amplitude, &frequency, &duration);
    EXPECT_EQ(amplitude, 0.0f);
}

// Both eyes drawn by the GL renderer into the runtime's swapchains, each from its own place.
TEST(OpenXrStereoTest, BothEyesAreDrawnWithAParallaxBetweenThem) {
    testing_support::TempDir data;
    std::vector<testing_support::LogLine> log;
    testing_support::BeginTestSession(data.path(), log);
    std::string why;
    const std::string display = testing_support::TestDisplay(why);
    if (display.empty()) GTEST_SKIP() << why;
    testing_support::DisplayScope scope(display);
    testing_support::TestXrRuntime runtime;
    runtime.set_view(96, 96, 90, 0.064f);
    runtime.set_pose("/user/head", XrPosef{{0, 0, 0, 1}, {0, 1.6f, 0}}, 1);

    DesktopSettings settings;
    settings.window = {.width = 160, .height = 90, .hidden = true, .vsync = false};
    settings.frameCap = 0;
    settings.sound = false;
    settings.showHelp = false;
    std::string error;
    auto desktop = DesktopRuntime::Open(store::Catalog{}, settings, std::make_unique<HeadlessClock>(), error);
    if (!desktop) GTEST_SKIP() << error;
    // Default settings here, so this session has graphics, unlike the fixture's. The desktop
    // runtime is opened beforehand because the eyes are drawn with its GL renderer.
    auto xr = OpenXrRuntime::Open({}, error);
    ASSERT_TRUE(xr) << error;
    xr->Install(desktop->engine());

    // A white post a little in front of the eyes, on black.
    GameObject& rig = *GameObject::Create("Rig");
    GameObject& head = *GameObject::Create("Head", &rig.transform());
    head.tag = "MainCamera";
    head.AddComponent<Camera>().backgroundColor = Color{0, 0, 0, 1};
    head.AddComponent<xr::TrackedHead>();
    auto box = std::make_shared<Mesh>("Post");
    box->vertices = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}};
    box->uv = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // Both triangles run clockwise as seen from the eyes, which look along +z at the post.
    box->SetTriangles({0, 2, 1, 0, 3, 2});
    auto white = std::make_shared<Material>("White");
    // A black base with white emission makes the post's brightness independent of any light, so
    // the threshold of 128 separates it from the black background.
    white->SetColor(Color{0, 0, 0, 1});
    white->SetColor("_EmissionColor", Color{1, 1, 1, 1});
    GameObject& post = *GameObject::Create("Post");
    // Head height is given to the runtime in metres but the scene is in yards, so 1.6 m becomes
    // about 1.75 to put the post level with the eyes.
    post.transform().SetPosition({0, 1.6f * kYardsPerMetre, 0.5f});
    post.transform().SetLocalScale({0.05f, 2, 1});
    post.AddComponent<MeshFilter>().sharedMesh = box;
    post.AddComponent<MeshRenderer>().SetSharedMaterial(white);

    for (int i = 0; i < 3; ++i) desktop->Frame();
    ASSERT_EQ(runtime.image_frames(), 3) << "every frame's eyes are submitted";
    // Returns the mean column of the bright pixels in one eye's image, or -1 if there is no image
    // or no such pixel. The red byte alone is tested, which is enough for white on black.
    auto centre = [&](int eye) {
        int w = 0, h = 0;
        const unsigned char* rgba = runtime.eye_image(2, eye, &w, &h);
        EXPECT_TRUE(rgba);
        // An ASSERT cannot be used in a lambda that returns a value, so the null image is left by
        // hand before it is read.
        if (!rgba) return -1.0;
        EXPECT_EQ(w, 96);
        double sum = 0, count = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (rgba[(size_t(y) * w + x) * 4] > 128) {
                    sum += x;
                    ++count;
                }
        EXPECT_GT(count, 20) << "eye " << eye << " sees the post";
        return count ? sum / count : -1.0;
    };
    const double left = centre(0), right = centre(1);
    // The left eye sees a near thing further right than the right eye does.
    EXPECT_GT(left - right, 3.0) << left << " " << right;
    // The columns run from 0 to 95, so the middle of the image is 47.5.
    EXPECT_NEAR((left + right) / 2, 47.5, 3.0) << "straight ahead, between the eyes";
    EXPECT_TRUE(testing_support::LinesOf(log, LogLevel::Error).empty());
    // The backend goes first, while the desktop runtime whose engine it was installed into still
    // exists.
    xr.reset();
    desktop.reset();
    testing_support::EndTestSession();
}

}  // namespace
