/*
 * Fits a run to its device while the scene starts, then serves two button-driven aids. SetPlatform
 * picks the quality level from the processor and screen width, and the unloading and player model
 * components read that level in their own Awake. The level therefore has to be set before those
 * run for it to count. Slow motion borrows the global time scale and physics step and puts both
 * back when it ends.
 */
#include "game/scenes/device_setup.h"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/io/folders.h"
#include "engine/render/quality_settings.h"
#include "engine/render/render_device.h"
#include "engine/xr/xr_device.h"

namespace {

// The prefix opens each line, so the log shows which quality branch was taken beside the device's
// values.
void LogDevice(const std::string& prefix) {
    const engine::xr::DeviceInfo& info = engine::xr::XrDevice::Get().info();
    const auto line = [&](const char* what, const std::string& value) {
        engine::Log::Info(prefix + " " + what + ": " + value);
    };
    line("Memory size", std::to_string(info.systemMemorySize));
    line("Processor type", info.processorType);
    line("Screen Resolution", engine::Screen::currentResolution().ToString());
    line("XR Resolution Width", std::to_string(info.eyeTextureWidth));
    line("XR Resolution Height", std::to_string(info.eyeTextureHeight));
    line("XR Resolution Scale", std::to_string(info.eyeTextureResolutionScale));
    line("XR Device Name", info.deviceName);
}

void DestroyOwnObject(engine::Component& component) { engine::Destroy(&component.gameObject()); }

void SetShown(engine::Ref<engine::GameObject>& object, bool shown) {
    if (object) object->SetActive(shown);
}

}  // namespace

void SetPlatform::Awake() {
    // A desktop run keeps its settings.
    if (engine::xr::XrDevice::Get().info().processorType.find("ARM64") == std::string::npos) return;
    // Only an exact width match selects the first generation; another ARM64 device gets the second
    // generation's level.
    if (engine::Screen::width() == FIRST_GENERATION_SCREEN_WIDTH) {
        engine::QualitySettings::SetQualityLevel(QUALITY_FIRST_GENERATION, true);
        LogDevice("Quest Quality Setting.");
    } else {
        engine::QualitySettings::SetQualityLevel(QUALITY_SECOND_GENERATION, true);
        LogDevice("Quest2 Quality Setting.");
    }
}

void SetQualityQuest1::OnClick() {
    engine::QualitySettings::SetQualityLevel(QUALITY_FIRST_GENERATION, true);
    engine::Log::Info("Quest Quality Setting");
}

void SetQualityQuest2::OnClick() {
    engine::QualitySettings::SetQualityLevel(QUALITY_SECOND_GENERATION, true);
    engine::Log::Info("Quest2 Quality Setting");
}

void LowSettingsUnload::Awake() {
    if (engine::QualitySettings::GetQualityLevel() <= QUALITY_SECOND_GENERATION) DestroyOwnObject(*this);
}

void Quest1Unload::Awake() {
    if (engine::QualitySettings::GetQualityLevel() == QUALITY_FIRST_GENERATION) DestroyOwnObject(*this);
}

void QuestPlayersLOD::Awake() {
    const int level = engine::QualitySettings::GetQualityLevel();
    // At other levels the six objects stay as the scene set them.
    if (level != QUALITY_FIRST_GENERATION && level != QUALITY_SECOND_GENERATION) return;
    const bool first = level == QUALITY_FIRST_GENERATION;
    SetShown(Quest1Offense, first);
    SetShown(Quest1Defense, first);
    SetShown(Quest1Celebration, first);
    SetShown(Quest2Offense, !first);
    SetShown(Quest2Defense, !first);
    SetShown(Quest2Celebration, !first);
}

void FoveatedRendering::Start() {
    engine::xr::XrDevice& device = engine::xr::XrDevice::Get();
    if (device.info().foveationSupported) device.SetFoveationLevel(level);
}

// The steps are the frame times cut to four decimals: 1/72 s is 0.01388..., giving 0.0138. Codes
// outside the listed ranges, 0 and negatives included, get the 80 Hz step.
float PhysicsStepForHeadset(int headsetType) {
    if (headsetType >= 1 && headsetType <= 6) return 0.0167f;   // 60 Hz
    if (headsetType == 7 || headsetType == 8) return 0.0138f;   // 72 Hz
    if (headsetType >= 4096 && headsetType <= 4099) return 0.0111f;  // 90 Hz
    return 0.0125f;                                             // 80 Hz, and any other
}

void XRDeviceTimeStep::Awake() {
    engine::Time::fixedDeltaTime = PhysicsStepForHeadset(engine::xr::XrDevice::Get().headsetType());
}

void TimeManager::DoSlowmotion() {
    // Kept only on the first call: a second one during a slowdown would store the shortened step
    // as the normal one.
    if (normalStep_ == 0) normalStep_ = engine::Time::fixedDeltaTime;
    engine::Time::timeScale = slowdownFactor;
    // The step shrinks with the time scale, so physics stays smooth: a factor of 0.5 gives 0.01 s.
    engine::Time::fixedDeltaTime = engine::Time::timeScale * 0.02f;
}

void TimeManager::Update() {
    if (normalStep_ == 0) return;
    // Uses unscaled time, as the slowdown would otherwise stretch its own recovery. With a length
    // of 2 the scale gains 0.5 per real second, so from 0.5 it is back at 1 after one second.
    engine::Time::timeScale += (1.0f / slowdownLength) * engine::Time::unscaledDeltaTime;
    // The clamp lands on exactly 1, which the equality test below depends on.
    engine::Time::timeScale = std::clamp(engine::Time::timeScale, 0.0f, 1.0f);
    // Back at full speed the step the slowdown replaced returns (the headset's, not whatever this
    // frame happened to take).
    if (engine::Time::timeScale == 1.0f) {
        engine::Time::fixedDeltaTime = normalStep_;
        normalStep_ = 0;
    }
}

void SloMo::Update() {
    if (!engine::Input::GetButtonDown(button)) return;
    // Each of the three references is optional, so sound or animation can run without a time
    // manager.
    if (timeManager) timeManager->DoSlowmotion();
    if (audioSource) audioSource->Play();
    if (anim) anim->Play(SATURATION_STATE);
}

std::string ScreenShot::PathFor(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    // The stamp takes 19 characters and its terminator, which fits. It resolves to a second, so
    // two shots within one second share a name.
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%d-%m-%Y-%H-%M-%S", &local);
    return std::string(FOLDER) + "Screenshot_" + stamp + ".png";
}

void ScreenShot::Update() {
    if (!engine::Input::GetButtonDown(button)) return;
    // Under the data folder: a developer's run never writes into whatever folder it was started from.
    const std::filesystem::path path = engine::io::DataFolder() / PathFor(std::time(nullptr));
    // With an error code the call reports a failure there instead of throwing out of the frame.
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    engine::ScreenCapture::CaptureScreenshot(path.string(), 2);
    engine::Log::Info(path.string());
}
