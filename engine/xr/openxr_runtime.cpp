/*
 * Runs the game's headset, controllers and eye images through OpenXR, with the window's OpenGL
 * context on GLX or with no graphics at all. Open makes the instance, finds the headset, creates
 * the actions and then the session, and Impl holds all the handles. In a frame, ReadInputs polls
 * events, waits for and begins the frame and reads the poses; AcquireEyes then lends the eye
 * textures, ReleaseEyes gives them back and EndOfFrame submits them. The flags frameBegun,
 * eyesAcquired and eyesDrawn carry that order between the calls. A lost or exiting session goes
 * through Impl::End, which destroys the session and tells the owner once.
 */
#include "engine/xr/openxr_runtime.h"

// OpenXR structures are made from their type tag alone, every other member zero.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#define XR_USE_PLATFORM_XLIB
#define XR_USE_GRAPHICS_API_OPENGL
#include <epoxy/gl.h>
#include <epoxy/glx.h>
#include <openxr/openxr.h>
#include <openxr/openxr_platform.h>
#include <openxr/openxr_reflection.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace engine::xr {

// The switch is written by the OpenXR header's own list of results, so names keep step with the
// header it is built against. A code outside that list still gives readable text: 12345 becomes
// "XrResult 12345".
std::string XrResultName(int result) {
    switch (result) {
#define XR_RESULT_NAME(name, value) \
    case value: return #name;
        // The list macro calls XR_RESULT_NAME for each result, turning it into one case that
        // returns the enumerator's own spelling.
        XR_LIST_ENUM_XrResult(XR_RESULT_NAME)
#undef XR_RESULT_NAME
                default : return "XrResult " +
                          std::to_string(result);
    }
}

namespace {

// What the game reads of a controller, one action each, for both hands.
enum Act { Pose, Trigger, Squeeze, Stick, StickClick, ButtonOne, ButtonTwo, Menu, Haptic, kActs };
// Indexed by Act, so the order must match the enum. OpenXR accepts only lower-case letters,
// digits, and a few marks such as the underscore in action names, so a new name must keep to that.
const char* const kActNames[kActs] = {"hand_pose",  "trigger",    "squeeze", "thumbstick", "thumbstick_click",
                                      "button_one", "button_two", "menu",    "vibration"};
// Also indexed by Act. The type decides which xrGetActionState call may read the action:
// ReadHand's scalar works on the float entries, its boolean on the boolean ones, and a mismatch is
// an error from the runtime.
const XrActionType kActTypes[kActs] = {
    XR_ACTION_TYPE_POSE_INPUT,     XR_ACTION_TYPE_FLOAT_INPUT,   XR_ACTION_TYPE_FLOAT_INPUT,
    XR_ACTION_TYPE_VECTOR2F_INPUT, XR_ACTION_TYPE_BOOLEAN_INPUT, XR_ACTION_TYPE_BOOLEAN_INPUT,
    XR_ACTION_TYPE_BOOLEAN_INPUT,  XR_ACTION_TYPE_BOOLEAN_INPUT, XR_ACTION_TYPE_VIBRATION_OUTPUT};
// Index 0 is left and 1 is right, as in handPaths, handSpaces and the bits of Binding::hands.
const char* const kHands[2] = {"/user/hand/left", "/user/hand/right"};

// One binding: the action, which hands (bit 0 left, bit 1 right) and the path after the hand.
struct Binding {
    Act act;
    // A mask tested with 1 << h: 1 is left, 2 is right, 3 is both. On the touch controller
    // ButtonOne is listed twice, with 1 for x and with 2 for a, because the two hands name their
    // buttons differently.
    int hands;
    // Appended to the hand's path as it stands, so it must begin with a slash: "/user/hand/left"
    // and "/input/x/click" give "/user/hand/left/input/x/click".
    const char* component;
};
// The bindings suggested for one kind of controller. An action left out here has no source on that
// controller, so it reads as inactive and ReadHand reports false or 0 for it.
struct ProfileBindings {
    const char* profile;
    std::vector<Binding> bindings;
};

// The controllers the game knows how to hold. Where a controller lacks an input (face buttons on
// a Vive wand) the game does without it; the Vive's trackpad stands in for the stick.
const std::vector<ProfileBindings>& Profiles() {
    // Built on the first call and kept, so the reference returned stays good. Float actions may be
    // bound to a click, as Trigger is on the simple controller; the runtime then reports 0 or 1.
    static const std::vector<ProfileBindings> profiles = {
        {"/interaction_profiles/khr/simple_controller",
         {{Pose, 3, "/input/grip/pose"},
          {Trigger, 3, "/input/select/click"},
          {Menu, 3, "/input/menu/click"},
          {Haptic, 3, "/output/haptic"}}},
        {"/interaction_profiles/oculus/touch_controller",
         {{Pose, 3, "/input/grip/pose"},
          {Trigger, 3, "/input/trigger/value"},
          {Squeeze, 3, "/input/squeeze/value"},
          {Stick, 3, "/input/thumbstick"},
          {StickClick, 3, "/input/thumbstick/click"},
          {ButtonOne, 1, "/input/x/click"},
          {ButtonTwo, 1, "/input/y/click"},
          {ButtonOne, 2, "/input/a/click"},
          {ButtonTwo, 2, "/input/b/click"},
          {Menu, 1, "/input/menu/click"},
          {Haptic, 3, "/output/haptic"}}},
        {"/interaction_profiles/valve/index_controller",
         {{Pose, 3, "/input/grip/pose"},
          {Trigger, 3, "/input/trigger/value"},
          {Squeeze, 3, "/input/squeeze/value"},
          {Stick, 3, "/input/thumbstick"},
          {StickClick, 3, "/input/thumbstick/click"},
          {ButtonOne, 3, "/input/a/click"},
          {ButtonTwo, 3, "/input/b/click"},
          {Haptic, 3, "/output/haptic"}}},
        {"/interaction_profiles/htc/vive_controller",
         {{Pose, 3, "/input/grip/pose"},
          {Trigger, 3, "/input/trigger/value"},
          {Squeeze, 3, "/input/squeeze/click"},
          {Stick, 3, "/input/trackpad"},
          {StickClick, 3, "/input/trackpad/click"},
          {Menu, 3, "/input/menu/click"},
          {Haptic, 3, "/output/haptic"}}},
        {"/interaction_profiles/microsoft/motion_controller",
         {{Pose, 3, "/input/grip/pose"},
          {Trigger, 3, "/input/trigger/value"},
          {Squeeze, 3, "/input/squeeze/click"},
          {Stick, 3, "/input/thumbstick"},
          {StickClick, 3, "/input/thumbstick/click"},
          {ButtonOne, 3, "/input/trackpad/click"},
          {Menu, 3, "/input/menu/click"},
          {Haptic, 3, "/output/haptic"}}},
    };
    return profiles;
}

// Compares whole names, case included, as the runtime will when the extension is enabled.
bool HasExtension(const std::vector<XrExtensionProperties>& list, const char* name) {
    for (const XrExtensionProperties& e : list)
        if (std::strcmp(e.extensionName, name) == 0) return true;
    return false;
}

// The headset's frame is right-handed with -z forward, in metres; the world's is left-handed with
// +z forward. Mirroring z turns one into the other.
Vector3 ToWorld(const XrVector3f& v, float scale) { return Vector3(v.x, v.y, -v.z) * scale; }
// Mirroring z flips the sense of turns about x and y and leaves turns about z alone. A quarter
// turn to the left is (w 0.71, y 0.71) in the headset's frame and (w 0.71, y -0.71) in the
// world's, where it still turns +z forward towards -x. Positions and rotations must go through the
// pair together, or the two would disagree.
Quaternion ToWorld(const XrQuaternionf& q) { return Quaternion(q.w, -q.x, -q.y, q.z); }

// XrPosef lists the orientation first, as x, y, z, w, so the 1 is w. An all-zero quaternion is no
// valid rotation and the runtime would reject the pose.
XrPosef Identity() { return XrPosef{{0, 0, 0, 1}, {0, 0, 0}}; }

// A headset type code for the display rate, as the devices of each rate report theirs.
int HeadsetTypeFor(float hz) {
    // Each rate matches within 2 Hz, so a reported 89.9 counts as 90 and gives 4096. The bands do
    // not overlap, so the order of the tests does not matter. Zero, negative and unlisted rates
    // such as 120 give 0.
    if (hz <= 0) return 0;
    if (std::fabs(hz - 60) < 2) return 1;
    if (std::fabs(hz - 72) < 2) return 7;
    if (std::fabs(hz - 90) < 2) return 4096;
    if (std::fabs(hz - 80) < 2) return 4100;
    return 0;
}

}  // namespace

// Owns the OpenXR handles and does the work behind OpenXrRuntime, keeping the OpenXR, GLX and X11
// types inside this source. It has no destructor that frees them: Open's fail or the runtime's
// destructor does so.
struct OpenXrRuntime::Impl {
    OpenXrSettings settings;
    XrInstance instance = XR_NULL_HANDLE;
    XrSystemId system = XR_NULL_SYSTEM_ID;
    XrSession session = XR_NULL_HANDLE;
    // space is the frame all poses are located in, with its origin at floor level. viewSpace moves
    // with the head, and locating it in space gives the head's pose.
    XrSpace space = XR_NULL_HANDLE, viewSpace = XR_NULL_HANDLE;
    XrSpace handSpaces[2] = {XR_NULL_HANDLE, XR_NULL_HANDLE};
    XrActionSet actionSet = XR_NULL_HANDLE;
    XrAction actions[kActs] = {};
    XrPath handPaths[2] = {XR_NULL_PATH, XR_NULL_PATH};
    XrSessionState state = XR_SESSION_STATE_UNKNOWN;
    // running is true between a successful xrBeginSession and the session's stop, and frames may
    // be waited for only then. ended is set once by End and never cleared, so a runtime object
    // does not come back from it.
    bool running = false, ended = false, headless = false, refreshExtension = false;
    std::string runtimeName, systemName, profile;
    // Call name and result joined, one entry for each failure already logged. It keeps a call that
    // fails every frame from filling the log.
    std::set<std::string> logged;

    // The swapchain of one view and the OpenGL textures the runtime made for it. The textures
    // belong to the swapchain and go when it is destroyed.
    struct Chain {
        XrSwapchain handle = XR_NULL_HANDLE;
        std::vector<XrSwapchainImageOpenGLKHR> images;
        int width = 0, height = 0;
    };
    // configViews, chains, views and layerViews share one index, the view's number. AcquireEyes
    // pairs views[i] with chains[i], so their order must not change.
    std::vector<XrViewConfigurationView> configViews;
    std::vector<Chain> chains;
    std::vector<XrView> views;
    std::vector<XrCompositionLayerProjectionView> layerViews;
    // Filled by xrWaitFrame. Its predictedDisplayTime is used for the hands, the head, the eyes
    // and xrEndFrame, so what is drawn fits the moment it is shown.
    XrFrameState frame{XR_TYPE_FRAME_STATE};
    bool frameBegun = false, eyesAcquired = false, eyesDrawn = false;
    HeadPose head;  // in the world's frame, for the eyes' offsets

    // Points at the owner's handler, as info points at the owner's DeviceInfo. Neither is owned
    // here; both are set by the owner's constructor.
    std::function<void(const std::string&)>* onEnd = nullptr;
    DeviceInfo* info = nullptr;

    // True on success; a failure is logged once for each call and result, and a lost session or
    // instance ends the session.
    bool Ok(XrResult result, const char* call) {
        // Success includes the positive codes, such as XR_SESSION_NOT_FOCUSED, so a caller that
        // cares about one of those must compare the result itself, as PollEvents does.
        if (XR_SUCCEEDED(result)) return true;
        const std::string name = XrResultName(result);
        if (logged.insert(std::string(call) + name).second) Log::Error(std::string("OpenXR ") + call + ": " + name);
        // End destroys the session and empties chains before Ok returns. After a false result, a
        // caller must not go on using a chain, an iterator over chains or the session handle.
        if (result == XR_ERROR_SESSION_LOST) End("the session was lost");
        if (result == XR_ERROR_INSTANCE_LOST) End("the OpenXR runtime was lost");
        return false;
    }

    // Needs only the instance, so it works before there is a session. A text the runtime refuses
    // gives XR_NULL_PATH.
    XrPath Path(const std::string& text) {
        XrPath path = XR_NULL_PATH;
        Ok(xrStringToPath(instance, text.c_str(), &path), "xrStringToPath");
        return path;
    }

    // Must run before CreateSession: once an action set is attached to a session, OpenXR allows no
    // new actions in it and no new suggested bindings.
    bool CreateActions() {
        XrActionSetCreateInfo setInfo{XR_TYPE_ACTION_SET_CREATE_INFO};
        std::strcpy(setInfo.actionSetName, "gameplay");
        std::strcpy(setInfo.localizedActionSetName, "Gameplay");
        if (!Ok(xrCreateActionSet(instance, &setInfo, &actionSet), "xrCreateActionSet")) return false;
        for (int h = 0; h < 2; ++h) handPaths[h] = Path(kHands[h]);
        for (int a = 0; a < kActs; ++a) {
            XrActionCreateInfo info{XR_TYPE_ACTION_CREATE_INFO};
            std::strcpy(info.actionName, kActNames[a]);
            std::strcpy(info.localizedActionName, kActNames[a]);
            info.actionType = kActTypes[a];
            // Declaring both hands here is what lets ReadHand and ApplyVibration later ask for one
            // hand's share of the same action through subactionPath.
            info.countSubactionPaths = 2;
            info.subactionPaths = handPaths;
            if (!Ok(xrCreateAction(actionSet, &info, &actions[a]), "xrCreateAction")) return false;
        }
        for (const ProfileBindings& p : Profiles()) {
            std::vector<XrActionSuggestedBinding> suggested;
            for (const Binding& b : p.bindings)
                for (int h = 0; h < 2; ++h)
                    if (b.hands & (1 << h))
                        suggested.push_back({actions[b.act], Path(std::string(kHands[h]) + b.component)});
            // Goes to the runtime once for each profile with all its bindings, since a later
            // suggestion for the same profile replaces the earlier one instead of adding to it.
            XrInteractionProfileSuggestedBinding info{XR_TYPE_INTERACTION_PROFILE_SUGGESTED_BINDING};
            info.interactionProfile = Path(p.profile);
            info.countSuggestedBindings = uint32_t(suggested.size());
            info.suggestedBindings = suggested.data();
            // A runtime that does not know a profile says so; the others still hold.
            const XrResult r = xrSuggestInteractionProfileBindings(instance, &info);
            // The unsupported path is passed over without a log line. Other failures are logged,
            // but still do not stop the start.
            if (XR_FAILED(r) && r != XR_ERROR_PATH_UNSUPPORTED) Ok(r, "xrSuggestInteractionProfileBindings");
        }
        return true;
    }

    // Expects the actions to exist already and, unless headless, the window's OpenGL context to be
    // current on this thread. A false return may leave some handles made; DestroySession clears
    // whichever are set.
    bool CreateSession() {
        XrSessionCreateInfo info{XR_TYPE_SESSION_CREATE_INFO};
        info.systemId = system;
        // Declared outside the block because info.next points at it until xrCreateSession has
        // returned.
        XrGraphicsBindingOpenGLXlibKHR binding{XR_TYPE_GRAPHICS_BINDING_OPENGL_XLIB_KHR};
        if (!headless) {
            // The runtime must be asked what it needs before a session may be made.
            PFN_xrGetOpenGLGraphicsRequirementsKHR requirements = nullptr;
            Ok(xrGetInstanceProcAddr(instance, "xrGetOpenGLGraphicsRequirementsKHR",
                                     reinterpret_cast<PFN_xrVoidFunction*>(&requirements)),
               "xrGetInstanceProcAddr");
            XrGraphicsRequirementsOpenGLKHR needs{XR_TYPE_GRAPHICS_REQUIREMENTS_OPENGL_KHR};
            if (!requirements || !Ok(requirements(instance, system, &needs), "xrGetOpenGLGraphicsRequirementsKHR"))
                return false;
            binding.xDisplay = glXGetCurrentDisplay();
            binding.glxContext = glXGetCurrentContext();
            binding.glxDrawable = glXGetCurrentDrawable();
            if (!binding.xDisplay || !binding.glxContext) {
                Log::Error("OpenXR needs the window's OpenGL context on GLX, and there is none");
                return false;
            }
            // The binding also wants the framebuffer config and visual of the context. The context
            // gives the config's ID, and asking glXChooseFBConfig for that ID returns exactly that
            // config. If the lookup finds nothing, both members stay zero and the runtime decides
            // whether that will do.
            int id = 0, count = 0;
            glXQueryContext(binding.xDisplay, binding.glxContext, GLX_FBCONFIG_ID, &id);
            const int wanted[] = {GLX_FBCONFIG_ID, id, None};
            if (GLXFBConfig* configs =
                    glXChooseFBConfig(binding.xDisplay, DefaultScreen(binding.xDisplay), wanted, &count)) {
                if (count > 0) {
                    binding.glxFBConfig = configs[0];
                    if (XVisualInfo* visual = glXGetVisualFromFBConfig(binding.xDisplay, configs[0])) {
                        binding.visualid = uint32_t(visual->visualid);
                        XFree(visual);
                    }
                }
                // The list from glXChooseFBConfig is the caller's to free. The config taken from
                // it is a handle of the display and stays good afterwards.
                XFree(configs);
            }
            info.next = &binding;
        }
        if (!Ok(xrCreateSession(instance, &info, &session), "xrCreateSession")) return false;
        XrReferenceSpaceCreateInfo spaceInfo{XR_TYPE_REFERENCE_SPACE_CREATE_INFO};
        spaceInfo.poseInReferenceSpace = Identity();
        spaceInfo.referenceSpaceType = XR_REFERENCE_SPACE_TYPE_VIEW;
        Ok(xrCreateReferenceSpace(session, &spaceInfo, &viewSpace), "xrCreateReferenceSpace");
        // The floor under the player where the runtime knows it; else about a standing head's
        // height below where the head started.
        uint32_t count = 0;
        // The usual OpenXR pair of calls: with room for 0 the runtime only tells the count, and
        // the second call fills a list of that size.
        Ok(xrEnumerateReferenceSpaces(session, 0, &count, nullptr), "xrEnumerateReferenceSpaces");
        std::vector<XrReferenceSpaceType> types(count);
        Ok(xrEnumerateReferenceSpaces(session, count, &count, types.data()), "xrEnumerateReferenceSpaces");
        const bool stage = std::find(types.begin(), types.end(), XR_REFERENCE_SPACE_TYPE_STAGE) != types.end();
        spaceInfo.referenceSpaceType = stage ? XR_REFERENCE_SPACE_TYPE_STAGE : XR_REFERENCE_SPACE_TYPE_LOCAL;
        // In metres, before unitsPerMeter applies. The local space starts at the head, so with the
        // origin 1.6 lower a head that has not moved reads a height of 1.6 instead of 0.
        if (!stage) spaceInfo.poseInReferenceSpace.position.y = -1.6f;
        if (!Ok(xrCreateReferenceSpace(session, &spaceInfo, &space), "xrCreateReferenceSpace")) return false;
        // One pose action serves both hands; the subaction path makes one space follow the left
        // and the other the right.
        for (int h = 0; h < 2; ++h) {
            XrActionSpaceCreateInfo handInfo{XR_TYPE_ACTION_SPACE_CREATE_INFO};
            handInfo.action = actions[Pose];
            handInfo.subactionPath = handPaths[h];
            handInfo.poseInActionSpace = Identity();
            Ok(xrCreateActionSpace(session, &handInfo, &handSpaces[h]), "xrCreateActionSpace");
        }
        // A session takes its action sets in one attach call, and a second would be refused. A
        // further set would have to join this list.
        XrSessionActionSetsAttachInfo attach{XR_TYPE_SESSION_ACTION_SETS_ATTACH_INFO};
        attach.countActionSets = 1;
        attach.actionSets = &actionSet;
        Ok(xrAttachSessionActionSets(session, &attach), "xrAttachSessionActionSets");
        // Gives the rate before the first frame. Later changes come as events in PollEvents;
        // without the extension, ReadInputs works the rate out from the frame period.
        if (refreshExtension) {
            PFN_xrGetDisplayRefreshRateFB rate = nullptr;
            xrGetInstanceProcAddr(instance, "xrGetDisplayRefreshRateFB", reinterpret_cast<PFN_xrVoidFunction*>(&rate));
            float hz = 0;
            if (rate && Ok(rate(session, &hz), "xrGetDisplayRefreshRateFB")) SetRefreshRate(hz);
        }
        return headless || CreateSwapchains();
    }

    // Writes to the owner's DeviceInfo, keeping the rate and the type code in step. A zero or
    // unchanged rate leaves both alone.
    void SetRefreshRate(float hz) {
        if (hz <= 0 || info->refreshRate == hz) return;
        info->refreshRate = hz;
        info->headsetType = HeadsetTypeFor(hz);
    }

    bool CreateSwapchains() {
        uint32_t count = 0;
        Ok(xrEnumerateSwapchainFormats(session, 0, &count, nullptr), "xrEnumerateSwapchainFormats");
        std::vector<int64_t> formats(count);
        Ok(xrEnumerateSwapchainFormats(session, count, &count, formats.data()), "xrEnumerateSwapchainFormats");
        // The renderer writes display colours, as into the window: an sRGB image shows them as meant.
        int64_t format = 0;
        // Takes the first of the two that the runtime offers, since format is set once: the sRGB
        // one if it is there, else plain RGBA8.
        for (int64_t wanted : {int64_t(GL_SRGB8_ALPHA8), int64_t(GL_RGBA8)})
            if (!format && std::find(formats.begin(), formats.end(), wanted) != formats.end()) format = wanted;
        if (!format) {
            Log::Error("OpenXR: the runtime offers no colour format the renderer can draw");
            return false;
        }
        for (const XrViewConfigurationView& v : configViews) {
            XrSwapchainCreateInfo info{XR_TYPE_SWAPCHAIN_CREATE_INFO};
            info.usageFlags = XR_SWAPCHAIN_USAGE_COLOR_ATTACHMENT_BIT | XR_SWAPCHAIN_USAGE_SAMPLED_BIT;
            info.format = format;
            info.sampleCount = 1;
            info.width = v.recommendedImageRectWidth;
            info.height = v.recommendedImageRectHeight;
            info.faceCount = info.arraySize = info.mipCount = 1;
            Chain chain;
            chain.width = int(info.width);
            chain.height = int(info.height);
            if (!Ok(xrCreateSwapchain(session, &info, &chain.handle), "xrCreateSwapchain")) return false;
            uint32_t images = 0;
            Ok(xrEnumerateSwapchainImages(chain.handle, 0, &images, nullptr), "xrEnumerateSwapchainImages");
            // The type tag must be set on each element before the call, as the runtime checks it
            // to know which graphics structure to fill.
            chain.images.assign(images, XrSwapchainImageOpenGLKHR{XR_TYPE_SWAPCHAIN_IMAGE_OPENGL_KHR});
            Ok(xrEnumerateSwapchainImages(chain.handle, images, &images,
                                          reinterpret_cast<XrSwapchainImageBaseHeader*>(chain.images.data())),
               "xrEnumerateSwapchainImages");
            chains.push_back(std::move(chain));
        }
        // Replaces the recommended size that Open stored with the size the textures really have.
        // The first view speaks for both.
        info->eyeTextureWidth = chains.empty() ? 0 : chains[0].width;
        info->eyeTextureHeight = chains.empty() ? 0 : chains[0].height;
        return true;
    }

    // Children go before the session, because destroying the session would take their handles with
    // it. Everything is nulled or emptied, so a second call, as from the destructor after End,
    // does nothing. The action set belongs to the instance and stays.
    void DestroySession() {
        for (Chain& c : chains)
            if (c.handle) xrDestroySwapchain(c.handle);
        chains.clear();
        for (XrSpace* s : {&space, &viewSpace, &handSpaces[0], &handSpaces[1]}) {
            if (*s) xrDestroySpace(*s);
            *s = XR_NULL_HANDLE;
        }
        if (session) xrDestroySession(session);
        session = XR_NULL_HANDLE;
        running = frameBegun = false;
    }

    void End(const std::string& why) {
        if (ended) return;
        // Set before anything else, so a further failure that leads back here returns at once and
        // the handler is called no more than once.
        ended = true;
        Log::Info("OpenXR: " + why + "; the game ends");
        DestroySession();
        if (onEnd && *onEnd) (*onEnd)(why);
    }

    // The runtime leads and the game follows: a session may begin only on READY and must be ended
    // on STOPPING. READY can come again after a stop, and frames then resume.
    void OnState(XrSessionState next) {
        state = next;
        switch (next) {
            case XR_SESSION_STATE_READY: {
                XrSessionBeginInfo begin{XR_TYPE_SESSION_BEGIN_INFO};
                begin.primaryViewConfigurationType = XR_VIEW_CONFIGURATION_TYPE_PRIMARY_STEREO;
                running = Ok(xrBeginSession(session, &begin), "xrBeginSession");
                break;
            }
            case XR_SESSION_STATE_STOPPING:
                Ok(xrEndSession(session), "xrEndSession");
                running = false;
                break;
            case XR_SESSION_STATE_EXITING: End("the runtime stopped the session"); break;
            case XR_SESSION_STATE_LOSS_PENDING: End("the session was lost"); break;
            default: break;
        }
    }

    void PollEvents() {
        // Empties the queue, since several events may wait. An event that leads to End stops the
        // loop, as the session is gone by then.
        while (instance && !ended) {
            XrEventDataBuffer event{XR_TYPE_EVENT_DATA_BUFFER};
            const XrResult r = xrPollEvent(instance, &event);
            // XR_EVENT_UNAVAILABLE means the queue is empty and counts as a success code, so Ok
            // alone would let the loop run for ever.
            if (r == XR_EVENT_UNAVAILABLE || !Ok(r, "xrPollEvent")) return;
            switch (event.type) {
                case XR_TYPE_EVENT_DATA_SESSION_STATE_CHANGED:
                    // The buffer starts with the same type and next members as every event, and
                    // type says which structure it really holds, so the cast must match the case.
                    OnState(reinterpret_cast<XrEventDataSessionStateChanged&>(event).state);
                    break;
                case XR_TYPE_EVENT_DATA_INSTANCE_LOSS_PENDING: End("the OpenXR runtime is going away"); break;
                case XR_TYPE_EVENT_DATA_INTERACTION_PROFILE_CHANGED: ReadProfile(); break;
                case XR_TYPE_EVENT_DATA_DISPLAY_REFRESH_RATE_CHANGED_FB:
                    SetRefreshRate(
                        reinterpret_cast<XrEventDataDisplayRefreshRateChangedFB&>(event).toDisplayRefreshRate);
                    break;
                default: break;
            }
        }
    }

    // Asks about the right hand alone and lets it stand for both. A failed query keeps the old
    // name, and the log gets a line only when the name changes.
    void ReadProfile() {
        XrInteractionProfileState state{XR_TYPE_INTERACTION_PROFILE_STATE};
        if (!Ok(xrGetCurrentInteractionProfile(session, handPaths[1], &state), "xrGetCurrentInteractionProfile"))
            return;
        char text[XR_MAX_PATH_LENGTH] = "";
        uint32_t length = 0;
        if (state.interactionProfile != XR_NULL_PATH)
            Ok(xrPathToString(instance, state.interactionProfile, sizeof text, &length, text), "xrPathToString");
        if (profile != text) Log::Info(std::string("OpenXR controllers: ") + (*text ? text : "none"));
        profile = text;
    }

    // Starts from a controller at rest, so an input that is inactive or fails to read is left as
    // not pressed. xrSyncActions must have run first in the frame, as these calls return the state
    // it stored.
    void ReadHand(int h, ControllerState& c) {
        c = ControllerState{};
        XrActionStateGetInfo get{XR_TYPE_ACTION_STATE_GET_INFO};
        get.subactionPath = handPaths[h];
        auto boolean = [&](Act act) {
            get.action = actions[act];
            XrActionStateBoolean s{XR_TYPE_ACTION_STATE_BOOLEAN};
            // isActive is false when nothing on the present controller is bound to the action, and
            // currentState then means nothing.
            return Ok(xrGetActionStateBoolean(session, &get, &s), "xrGetActionStateBoolean") && s.isActive &&
                   s.currentState;
        };
        auto scalar = [&](Act act) {
            get.action = actions[act];
            XrActionStateFloat s{XR_TYPE_ACTION_STATE_FLOAT};
            return Ok(xrGetActionStateFloat(session, &get, &s), "xrGetActionStateFloat") && s.isActive
                       ? std::clamp(s.currentState, 0.0f, 1.0f)
                       : 0.0f;
        };
        get.action = actions[Stick];
        XrActionStateVector2f stick{XR_TYPE_ACTION_STATE_VECTOR2F};
        if (Ok(xrGetActionStateVector2f(session, &get, &stick), "xrGetActionStateVector2f") && stick.isActive)
            c.thumbstick = {stick.currentState.x, stick.currentState.y};
        c.indexTrigger = scalar(Trigger);
        c.gripTrigger = scalar(Squeeze);
        c.thumbstickPress = boolean(StickClick);
        c.buttonOne = boolean(ButtonOne);
        c.buttonTwo = boolean(ButtonTwo);
        c.menu = boolean(Menu);
        XrSpaceLocation where{XR_TYPE_SPACE_LOCATION};
        if (Ok(xrLocateSpace(handSpaces[h], space, frame.predictedDisplayTime, &where), "xrLocateSpace")) {
            const XrSpaceLocationFlags need =
                XR_SPACE_LOCATION_POSITION_VALID_BIT | XR_SPACE_LOCATION_ORIENTATION_VALID_BIT;
            // The valid bits are enough, and the runtime may set them for a pose it is estimating,
            // as when a hand leaves the cameras' view. Without both, position and rotation keep
            // their defaults.
            c.tracked = (where.locationFlags & need) == need;
            if (c.tracked) {
                c.position = ToWorld(where.pose.position, settings.unitsPerMeter);
                c.rotation = ToWorld(where.pose.orientation);
            }
        }
    }

    // Works as ReadHand does for a hand's pose. An untracked head makes AcquireEyes refuse, so no
    // eye is drawn from a default pose.
    void ReadHead(HeadPose& out) {
        out = HeadPose{};
        XrSpaceLocation where{XR_TYPE_SPACE_LOCATION};
        if (!Ok(xrLocateSpace(viewSpace, space, frame.predictedDisplayTime, &where), "xrLocateSpace")) return;
        const XrSpaceLocationFlags need =
            XR_SPACE_LOCATION_POSITION_VALID_BIT | XR_SPACE_LOCATION_ORIENTATION_VALID_BIT;
        out.tracked = (where.locationFlags & need) == need;
        if (!out.tracked) return;
        out.position = ToWorld(where.pose.position, settings.unitsPerMeter);
        out.rotation = ToWorld(where.pose.orientation);
    }

    // Locates the eyes in the same space and at the same time as the head, which AcquireEyes
    // relies on to take one from the other. Failure or an invalid pose leaves views empty; its
    // size then differs from that of chains and AcquireEyes returns false.
    void LocateViews() {
        views.assign(configViews.size(), XrView{XR_TYPE_VIEW});
        XrViewLocateInfo locate{XR_TYPE_VIEW_LOCATE_INFO};
        locate.viewConfigurationType = XR_VIEW_CONFIGURATION_TYPE_PRIMARY_STEREO;
        locate.displayTime = frame.predictedDisplayTime;
        locate.space = space;
        XrViewState viewState{XR_TYPE_VIEW_STATE};
        uint32_t count = 0;
        if (!Ok(xrLocateViews(session, &locate, &viewState, uint32_t(views.size()), &count, views.data()),
                "xrLocateViews"))
            views.clear();
        const XrViewStateFlags need = XR_VIEW_STATE_POSITION_VALID_BIT | XR_VIEW_STATE_ORIENTATION_VALID_BIT;
        if ((viewState.viewStateFlags & need) != need) views.clear();
    }
};

// Impl is given pointers to members of this object, so they hold for as long as the object stays
// at its address.
OpenXrRuntime::OpenXrRuntime(std::unique_ptr<Impl> impl) : XrDevice(DeviceInfo{}), impl_(std::move(impl)) {
    impl_->onEnd = &onSessionEnd;
    impl_->info = &info_;
}

// Returns null with error filled on failure. Up to CreateActions, fail destroys the instance
// itself; after that the OpenXrRuntime owns Impl and its destructor cleans up.
std::unique_ptr<OpenXrRuntime> OpenXrRuntime::Open(const OpenXrSettings& settings, std::string& error) {
    auto impl = std::make_unique<Impl>();
    impl->settings = settings;
    auto fail = [&](const std::string& why, XrResult r) {
        error = why + " (" + XrResultName(r) + ")";
        if (impl->instance) xrDestroyInstance(impl->instance);
        return nullptr;
    };
    uint32_t count = 0;
    XrResult r = xrEnumerateInstanceExtensionProperties(nullptr, 0, &count, nullptr);
    if (XR_FAILED(r)) return fail("no OpenXR runtime is active", r);
    std::vector<XrExtensionProperties> extensions(count, XrExtensionProperties{XR_TYPE_EXTENSION_PROPERTIES});
    xrEnumerateInstanceExtensionProperties(nullptr, count, &count, extensions.data());
    std::vector<const char*> enable;
    // One of the two is required: OpenGL to draw, or the headless extension, which allows a
    // session with no graphics binding.
    const char* graphics = settings.graphics ? XR_KHR_OPENGL_ENABLE_EXTENSION_NAME : XR_MND_HEADLESS_EXTENSION_NAME;
    if (!HasExtension(extensions, graphics))
        return fail(std::string("the OpenXR runtime lacks ") + graphics, XR_ERROR_EXTENSION_NOT_PRESENT);
    enable.push_back(graphics);
    impl->headless = !settings.graphics;
    impl->refreshExtension = HasExtension(extensions, XR_FB_DISPLAY_REFRESH_RATE_EXTENSION_NAME);
    if (impl->refreshExtension) enable.push_back(XR_FB_DISPLAY_REFRESH_RATE_EXTENSION_NAME);

    XrInstanceCreateInfo create{XR_TYPE_INSTANCE_CREATE_INFO};
    std::strcpy(create.applicationInfo.applicationName, "Gridiron");
    create.applicationInfo.applicationVersion = 1;
    std::strcpy(create.applicationInfo.engineName, "Gridiron");
    create.applicationInfo.apiVersion = XR_MAKE_VERSION(1, 0, 0);
    create.enabledExtensionCount = uint32_t(enable.size());
    create.enabledExtensionNames = enable.data();
    r = xrCreateInstance(&create, &impl->instance);
    if (XR_FAILED(r)) return fail("the OpenXR runtime would not start", r);
    XrInstanceProperties props{XR_TYPE_INSTANCE_PROPERTIES};
    if (XR_SUCCEEDED(xrGetInstanceProperties(impl->instance, &props))) impl->runtimeName = props.runtimeName;

    XrSystemGetInfo systemInfo{XR_TYPE_SYSTEM_GET_INFO};
    systemInfo.formFactor = XR_FORM_FACTOR_HEAD_MOUNTED_DISPLAY;
    r = xrGetSystem(impl->instance, &systemInfo, &impl->system);
    if (XR_FAILED(r)) return fail("no headset is there", r);
    XrSystemProperties system{XR_TYPE_SYSTEM_PROPERTIES};
    if (XR_SUCCEEDED(xrGetSystemProperties(impl->instance, impl->system, &system)))
        impl->systemName = system.systemName;
    xrEnumerateViewConfigurationViews(impl->instance, impl->system, XR_VIEW_CONFIGURATION_TYPE_PRIMARY_STEREO, 0,
                                      &count, nullptr);
    impl->configViews.assign(count, XrViewConfigurationView{XR_TYPE_VIEW_CONFIGURATION_VIEW});
    r = xrEnumerateViewConfigurationViews(impl->instance, impl->system, XR_VIEW_CONFIGURATION_TYPE_PRIMARY_STEREO,
                                          count, &count, impl->configViews.data());
    if (XR_FAILED(r) || count != 2) return fail("the headset has no stereo view", r);
    if (!impl->CreateActions()) return fail("the controllers' actions could not be made", XR_ERROR_RUNTIME_FAILURE);

    // impl is empty from here on, so fail, which reads it, must not be used below this line.
    std::unique_ptr<OpenXrRuntime> runtime(new OpenXrRuntime(std::move(impl)));
    DeviceInfo& info = runtime->info_;
    info.deviceName = runtime->impl_->systemName;
    info.processorType = "OpenXR";
    info.eyeTextureWidth = int(runtime->impl_->configViews[0].recommendedImageRectWidth);
    info.eyeTextureHeight = int(runtime->impl_->configViews[0].recommendedImageRectHeight);
    if (!runtime->impl_->CreateSession()) {
        error = "the headset's session could not start";
        return nullptr;
    }
    return runtime;
}

// A probe that makes an instance without extensions and destroys it again, starting no session.
// found is written when it returns true, why when it returns false.
bool OpenXrRuntime::Available(std::string& found, std::string& why) {
    XrInstanceCreateInfo create{XR_TYPE_INSTANCE_CREATE_INFO};
    std::strcpy(create.applicationInfo.applicationName, "Gridiron");
    std::strcpy(create.applicationInfo.engineName, "Gridiron");
    create.applicationInfo.apiVersion = XR_MAKE_VERSION(1, 0, 0);
    XrInstance instance = XR_NULL_HANDLE;
    XrResult r = xrCreateInstance(&create, &instance);
    if (XR_FAILED(r)) {
        why = "no OpenXR runtime is active (" + XrResultName(r) + ")";
        return false;
    }
    XrSystemGetInfo systemInfo{XR_TYPE_SYSTEM_GET_INFO};
    systemInfo.formFactor = XR_FORM_FACTOR_HEAD_MOUNTED_DISPLAY;
    XrSystemId system = XR_NULL_SYSTEM_ID;
    r = xrGetSystem(instance, &systemInfo, &system);
    XrSystemProperties props{XR_TYPE_SYSTEM_PROPERTIES};
    if (XR_SUCCEEDED(r)) r = xrGetSystemProperties(instance, system, &props);
    XrInstanceProperties runtime{XR_TYPE_INSTANCE_PROPERTIES};
    xrGetInstanceProperties(instance, &runtime);
    // The names were copied into props and runtime by now, so the instance can go before both ways
    // out.
    xrDestroyInstance(instance);
    if (XR_FAILED(r)) {
        why = std::string("the OpenXR runtime ") + runtime.runtimeName + " sees no headset (" + XrResultName(r) + ")";
        return false;
    }
    found = std::string(props.systemName) + " through " + runtime.runtimeName;
    return true;
}

// The session goes first, then the action set, then the instance that both were made from.
// Clearing onEnd keeps the owner's handler from being called during teardown.
OpenXrRuntime::~OpenXrRuntime() {
    impl_->onEnd = nullptr;
    impl_->DestroySession();
    if (impl_->actionSet) xrDestroyActionSet(impl_->actionSet);
    if (impl_->instance) xrDestroyInstance(impl_->instance);
}

const std::string& OpenXrRuntime::runtimeName() const { return impl_->runtimeName; }
const std::string& OpenXrRuntime::systemName() const { return impl_->systemName; }
bool OpenXrRuntime::sessionRunning() const { return impl_->running; }
bool OpenXrRuntime::focused() const { return impl_->state == XR_SESSION_STATE_FOCUSED; }
bool OpenXrRuntime::ended() const { return impl_->ended; }
const std::string& OpenXrRuntime::controllerProfile() const { return impl_->profile; }

// Opens the frame as well as reading it. The outputs are reset first, so every early return hands
// back untracked poses and inputs at rest.
void OpenXrRuntime::ReadInputs(ControllerState& left, ControllerState& right, HeadPose& head) {
    Impl& m = *impl_;
    m.PollEvents();
    left = right = ControllerState{};
    head = HeadPose{};
    if (!m.running || m.ended) return;
    m.frame = XrFrameState{XR_TYPE_FRAME_STATE};
    // Blocks until the runtime wants the next frame, which paces the whole frame loop to the
    // headset.
    if (!m.Ok(xrWaitFrame(m.session, nullptr, &m.frame), "xrWaitFrame")) return;
    // The period is in nanoseconds: 11111111 gives 90.0, rounded to 90, and so headset type 4096.
    // Rounding keeps tiny changes in the period from looking like a new rate.
    if (!m.refreshExtension && m.frame.predictedDisplayPeriod > 0)
        m.SetRefreshRate(std::round(1e9f / float(m.frame.predictedDisplayPeriod)));
    if (!m.Ok(xrBeginFrame(m.session, nullptr), "xrBeginFrame")) return;
    // From here the runtime expects an xrEndFrame, whether or not anything is drawn. EndOfFrame
    // reads this flag to know.
    m.frameBegun = true;
    // The runtime gives input only to the focused session. When its own menu is in front, the
    // hands are at rest and untracked, while the head is still read below.
    if (focused()) {
        XrActiveActionSet active{m.actionSet, XR_NULL_PATH};
        XrActionsSyncInfo sync{XR_TYPE_ACTIONS_SYNC_INFO};
        sync.countActiveActionSets = 1;
        sync.activeActionSets = &active;
        if (m.Ok(xrSyncActions(m.session, &sync), "xrSyncActions")) {
            m.ReadHand(0, left);
            m.ReadHand(1, right);
        }
    }
    m.ReadHead(head);
    m.head = head;
    if (!m.headless && m.frame.shouldRender) m.LocateViews();
}

// Call after ReadInputs and before EndOfFrame. False means draw nothing for the headset this
// frame; EndOfFrame must still follow.
bool OpenXrRuntime::AcquireEyes(std::vector<EyeView>& eyes) {
    Impl& m = *impl_;
    eyes.clear();
    if (!m.frameBegun || !m.frame.shouldRender || m.views.size() != m.chains.size() || m.chains.empty() ||
        !m.head.tracked)
        return false;
    m.layerViews.assign(m.chains.size(), XrCompositionLayerProjectionView{XR_TYPE_COMPOSITION_LAYER_PROJECTION_VIEW});
    const Quaternion headInverse = math::Inverse(m.head.rotation);
    for (size_t i = 0; i < m.chains.size(); ++i) {
        Impl::Chain& chain = m.chains[i];
        uint32_t index = 0;
        if (!m.Ok(xrAcquireSwapchainImage(chain.handle, nullptr, &index), "xrAcquireSwapchainImage")) return false;
        // Acquiring only names the image; the compositor may still be reading it. The wait must
        // finish before anything is drawn into it.
        XrSwapchainImageWaitInfo wait{XR_TYPE_SWAPCHAIN_IMAGE_WAIT_INFO};
        wait.timeout = XR_INFINITE_DURATION;
        if (!m.Ok(xrWaitSwapchainImage(chain.handle, &wait), "xrWaitSwapchainImage")) return false;
        const XrView& v = m.views[i];
        EyeView e;
        // Turns the eye's pose into an offset in the head's own frame. With the head at (1, 1.7,
        // 0) looking straight ahead and an eye at (1.03, 1.7, 0), the offset is (0.03, 0, 0).
        e.position = headInverse * (ToWorld(v.pose.position, m.settings.unitsPerMeter) - m.head.position);
        e.rotation = headInverse * ToWorld(v.pose.orientation);
        // The angles are signed from the view's centre line, left and down usually negative: -45
        // degrees gives -1. The two sides often differ, so the view is not symmetric.
        e.tanLeft = std::tan(v.fov.angleLeft);
        e.tanRight = std::tan(v.fov.angleRight);
        e.tanUp = std::tan(v.fov.angleUp);
        e.tanDown = std::tan(v.fov.angleDown);
        e.texture = chain.images[index].image;
        e.width = chain.width;
        e.height = chain.height;
        eyes.push_back(e);
        XrCompositionLayerProjectionView& layer = m.layerViews[i];
        // The compositor gets the runtime's own pose, in metres and its own handedness, and not
        // the converted one. It must be the pose the image is drawn from, as it is used to correct
        // for head movement since.
        layer.pose = v.pose;
        layer.fov = v.fov;
        layer.subImage.swapchain = chain.handle;
        layer.subImage.imageRect = {{0, 0}, {chain.width, chain.height}};
    }
    m.eyesAcquired = true;
    return true;
}

// Call when drawing into the eyes is finished. It does nothing if AcquireEyes did not succeed.
void OpenXrRuntime::ReleaseEyes() {
    Impl& m = *impl_;
    if (!m.eyesAcquired) return;
    m.eyesAcquired = false;
    // Returns at the first failure because Ok may have ended the session and emptied chains, the
    // list being walked. eyesDrawn then stays false and the frame goes out without a layer.
    for (Impl::Chain& chain : m.chains)
        if (!m.Ok(xrReleaseSwapchainImage(chain.handle, nullptr), "xrReleaseSwapchainImage")) return;
    m.eyesDrawn = true;
}

// Closes the frame that ReadInputs began, and does nothing if none is open or the session has
// gone.
void OpenXrRuntime::EndOfFrame() {
    Impl& m = *impl_;
    if (!m.frameBegun || !m.session) return;
    m.frameBegun = false;
    XrCompositionLayerProjection layer{XR_TYPE_COMPOSITION_LAYER_PROJECTION};
    layer.space = m.space;
    layer.viewCount = uint32_t(m.layerViews.size());
    layer.views = m.layerViews.data();
    const XrCompositionLayerBaseHeader* layers[] = {reinterpret_cast<XrCompositionLayerBaseHeader*>(&layer)};
    XrFrameEndInfo end{XR_TYPE_FRAME_END_INFO};
    end.displayTime = m.frame.predictedDisplayTime;
    end.environmentBlendMode = XR_ENVIRONMENT_BLEND_MODE_OPAQUE;
    // A frame without finished eye images is still ended, with no layers, which the runtime shows
    // as empty. Submitting layerViews then would point it at images that were never released to
    // it.
    end.layerCount = m.eyesDrawn ? 1 : 0;
    end.layers = m.eyesDrawn ? layers : nullptr;
    m.eyesDrawn = false;
    m.Ok(xrEndFrame(m.session, &end), "xrEndFrame");
}

void OpenXrRuntime::ApplyVibration(Side side, const Vibration& v) {
    Impl& m = *impl_;
    // state keeps its last value after End destroys the session, so the handle is tested as well
    // as the focus.
    if (!m.session || !focused()) return;
    XrHapticActionInfo info{XR_TYPE_HAPTIC_ACTION_INFO};
    info.action = m.actions[Haptic];
    info.subactionPath = m.handPaths[side == Side::Right ? 1 : 0];
    if (!v.active()) {
        m.Ok(xrStopHapticFeedback(m.session, &info), "xrStopHapticFeedback");
        return;
    }
    XrHapticVibration haptic{XR_TYPE_HAPTIC_VIBRATION};
    haptic.amplitude = std::clamp(v.amplitude, 0.0f, 1.0f);
    // The game's frequency is the controller's own 0..1 scale; the runtime picks the rate.
    haptic.frequency = XR_FREQUENCY_UNSPECIFIED;
    // OpenXR counts in whole nanoseconds: 0.25 seconds becomes 250000000. Infinity has no integer
    // value, so it is turned into the runtime's own constant first, and lasts until a stop or
    // another vibration.
    haptic.duration = std::isinf(v.duration) ? XR_INFINITE_DURATION : XrDuration(double(v.duration) * 1e9);
    m.Ok(xrApplyHapticFeedback(m.session, &info, reinterpret_cast<XrHapticBaseHeader*>(&haptic)),
         "xrApplyHapticFeedback");
}

}  // namespace engine::xr
