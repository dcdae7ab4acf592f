#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/xr/xr_device.h"

namespace engine::xr {

struct OpenXrSettings {
    // Draw into the headset with the OpenGL context current on this thread (the window's, on
    // Xlib/GLX). Without it the session runs without graphics where the runtime allows that
    // (XR_MND_headless): tracking and controllers only.
    bool graphics = true;
    // World units per metre of the headset's tracking space: a world unit is a yard.
    float unitsPerMeter = 1.0f / 0.9144f;
};

// A real headset through the system's OpenXR loader: the head and both controllers in the stage
// space (the floor under the player), the controllers' triggers, grips, sticks, stick clicks, face
// and menu buttons through one action set bound for the common controllers (simple, Oculus Touch,
// Valve Index, HTC Vive, Windows Mixed Reality), vibration as haptic feedback, and stereo
// swapchains the renderer draws the main camera into, eye by eye.
//
// The session follows the runtime: it begins when ready, reads input only while focused, draws
// only while visible, ends when the runtime stops it, and when it exits or is lost (or the
// instance is) `onSessionEnd` is called once: the game ends cleanly. The runtime's errors are
// logged once each with their XrResult name.
class OpenXrRuntime final : public XrDevice {
public:
    // An instance and the headset's system; none, with `error` saying why (naming the XrResult),
    // when no runtime is active or no headset is there. The session begins with the first frame.
    static std::unique_ptr<OpenXrRuntime> Open(const OpenXrSettings& settings, std::string& error);
    // Whether a runtime is active and a headset is there, without starting a session: the
    // headset's name in `found`, or why not in `why`.
    static bool Available(std::string& found, std::string& why);
    ~OpenXrRuntime() override;

    // Called once when the session is over, with the reason ("the runtime stopped the session",
    // "the session was lost", ...).
    std::function<void(const std::string& why)> onSessionEnd;

    const std::string& runtimeName() const;
    const std::string& systemName() const;
    bool sessionRunning() const;
    bool focused() const;
    bool ended() const;
    // The interaction profile the runtime says the controllers are ("" until it says).
    const std::string& controllerProfile() const;

    bool AcquireEyes(std::vector<EyeView>& eyes) override;
    void ReleaseEyes() override;
    void EndOfFrame() override;

protected:
    void ReadInputs(ControllerState& left, ControllerState& right, HeadPose& head) override;
    void ApplyVibration(Side side, const Vibration& vibration) override;

private:
    struct Impl;
    explicit OpenXrRuntime(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// The name of an XrResult code ("XR_ERROR_SESSION_LOST"), or its number.
std::string XrResultName(int result);

}  // namespace engine::xr
