#pragma once
// The control side of the project's own OpenXR runtime, for tests in the process that loaded it
// through the OpenXR loader: what the headset and controllers do, and what the game gave back
// (eye images, vibration, session state). Poses are the runtime's: metres, right-handed, -z
// forward.
#include <openxr/openxr.h>

#include <cstdint>

#define GXR_API __attribute__((visibility("default")))

extern "C" {

// Forgets every input, image and vibration and the script; the default device again (Oculus Touch
// controllers, 64 x 64 eyes at 72 Hz, 6.4 cm between the eyes).
GXR_API void gxr_reset();
// The controllers the runtime reports, e.g. "/interaction_profiles/valve/index_controller".
GXR_API void gxr_set_profile(const char* profile);
// An input by its full path, e.g. "/user/hand/right/input/trigger/value" (x), ".../thumbstick"
// (x, y), ".../a/click" (x: 0 or 1). It holds until changed.
GXR_API void gxr_set_input(const char* path, float x, float y);
// "/user/head", "/user/hand/left" or "/user/hand/right" in the stage space.
GXR_API void gxr_set_pose(const char* user, XrPosef pose, int tracked);
// A new refresh rate during a session is announced as XR_FB_display_refresh_rate does.
GXR_API void gxr_set_view(int width, int height, float refreshRate, float ipd);
// Called at the start of every xrWaitFrame with the frame's number, before anything is read.
GXR_API void gxr_set_frame_hook(void (*hook)(void* user, int64_t frame), void* user);
// The runtime asks the application to stop (a user leaving through the system menu).
GXR_API void gxr_request_exit();
// The headset is taken off and put on again: the session stops, then is ready once more.
GXR_API void gxr_take_off();
// The session is lost (the headset unplugged): loss pending, then every call fails.
// From now on the call named returns `result` (XR_SUCCESS again to stop).
GXR_API void gxr_fail_call(const char* call, XrResult result);
GXR_API void gxr_lose_session();
// The latest session state the application was told of (XrSessionState), and frames ended.
GXR_API int gxr_session_state();
GXR_API int64_t gxr_frames_ended();
// Eye images kept: at most this many frames' (0: every frame; below 0 none, nothing read back).
GXR_API void gxr_keep_frames(int frames);
// Frames with eye images kept; the image of one eye of the n-th of them (RGBA8, rows bottom
// first), or null.
GXR_API int gxr_image_frames();
GXR_API const unsigned char* gxr_eye_image(int frame, int eye, int* width, int* height);
// Vibration requests on one hand ("/user/hand/left" or right), and the last one.
GXR_API int gxr_haptic_count(const char* hand);
GXR_API int gxr_last_haptic(const char* hand, float* amplitude, float* frequency, int64_t* duration);
// The paths the application suggested for the profile, one per line, and the profile it was last
// told is current ("" before actions were attached).
GXR_API const char* gxr_suggested_bindings(const char* profile);
}

// Every control above, for a test that reaches them by name in the loaded library.
#define GXR_CONTROLS(X)                                                                                               \
    X(reset)                                                                                                          \
    X(set_profile) X(set_input) X(set_pose) X(set_view) X(set_frame_hook) X(request_exit) X(take_off) X(lose_session) \
        X(fail_call) X(session_state) X(frames_ended) X(keep_frames) X(image_frames) X(eye_image) X(haptic_count)     \
            X(last_haptic) X(suggested_bindings)
