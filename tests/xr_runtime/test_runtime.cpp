// A small OpenXR runtime for tests, loaded by the system's OpenXR loader from its manifest. It is
// a stereo headset with two controllers of one chosen interaction profile whose state the test
// sets (or a script file given in GRIDIRON_TEST_XR_SCRIPT plays), and it keeps what the
// application gives back: every eye image, every vibration, the session's states.
// OpenXR structures are made from their type tag alone, every other member zero.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#define XR_USE_PLATFORM_XLIB
#define XR_USE_GRAPHICS_API_OPENGL
#include <epoxy/gl.h>
#include <epoxy/glx.h>
#include <openxr/openxr.h>
#include <openxr/openxr_platform.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/xr_runtime/test_runtime.h"

namespace {

// The loader's side of the negotiation (public loader interface, version 1).
enum XrLoaderInterfaceStructs { kLoaderInfo = 1, kRuntimeRequest = 3 };
// The loader passes this by pointer, so the fields must match its own layout one for one; the
// negotiation compares structSize with the size of this struct.
struct XrNegotiateLoaderInfo {
    XrLoaderInterfaceStructs structType;
    uint32_t structVersion;
    size_t structSize;
    uint32_t minInterfaceVersion;
    uint32_t maxInterfaceVersion;
    XrVersion minApiVersion;
    XrVersion maxApiVersion;
};
// The loader sets the first three fields, which are checked, and the runtime answers in the last
// three.
struct XrNegotiateRuntimeRequest {
    XrLoaderInterfaceStructs structType;
    uint32_t structVersion;
    size_t structSize;
    uint32_t runtimeInterfaceVersion;
    XrVersion runtimeApiVersion;
    PFN_xrGetInstanceProcAddr getInstanceProcAddr;
};

// The one system id given out. It is not zero, because zero is OpenXR's null system id.
constexpr XrSystemId kSystem = 1;
// The order matters: ProfileHas takes index 0 as the left hand and 1 as the right.
const char* const kHands[2] = {"/user/hand/left", "/user/hand/right"};

// The input paths each interaction profile has, after the hand ("/input/...", "/output/...").
struct Profile {
    const char* path;
    // Components found on either hand are in the first list; the other two hold those that a
    // single hand has.
    std::vector<std::string> both, left, right;
};
const std::vector<Profile>& Profiles() {
    static const std::vector<Profile> profiles = {
        {"/interaction_profiles/khr/simple_controller",
         {"/input/select/click", "/input/menu/click", "/input/grip/pose", "/input/aim/pose", "/output/haptic"},
         {},
         {}},
        {"/interaction_profiles/oculus/touch_controller",
         {"/input/squeeze/value", "/input/trigger/value", "/input/trigger/touch", "/input/thumbstick",
          "/input/thumbstick/x", "/input/thumbstick/y", "/input/thumbstick/click", "/input/thumbstick/touch",
          "/input/thumbrest/touch", "/input/grip/pose", "/input/aim/pose", "/output/haptic"},
         {"/input/x/click", "/input/x/touch", "/input/y/click", "/input/y/touch", "/input/menu/click"},
         {"/input/a/click", "/input/a/touch", "/input/b/click", "/input/b/touch", "/input/system/click"}},
        {"/interaction_profiles/valve/index_controller",
         {"/input/system/click",   "/input/system/touch",  "/input/a/click",          "/input/a/touch",
          "/input/b/click",        "/input/b/touch",       "/input/squeeze/value",    "/input/squeeze/force",
          "/input/trigger/click",  "/input/trigger/value", "/input/trigger/touch",    "/input/thumbstick",
          "/input/thumbstick/x",   "/input/thumbstick/y",  "/input/thumbstick/click", "/input/thumbstick/touch",
          "/input/trackpad",       "/input/trackpad/x",    "/input/trackpad/y",       "/input/trackpad/force",
          "/input/trackpad/touch", "/input/grip/pose",     "/input/aim/pose",         "/output/haptic"},
         {},
         {}},
        {"/interaction_profiles/htc/vive_controller",
         {"/input/system/click", "/input/squeeze/click", "/input/menu/click", "/input/trigger/click",
          "/input/trigger/value", "/input/trackpad", "/input/trackpad/x", "/input/trackpad/y", "/input/trackpad/click",
          "/input/trackpad/touch", "/input/grip/pose", "/input/aim/pose", "/output/haptic"},
         {},
         {}},
        {"/interaction_profiles/microsoft/motion_controller",
         {"/input/menu/click", "/input/squeeze/click", "/input/trigger/value", "/input/thumbstick",
          "/input/thumbstick/x", "/input/thumbstick/y", "/input/thumbstick/click", "/input/trackpad",
          "/input/trackpad/x", "/input/trackpad/y", "/input/trackpad/click", "/input/trackpad/touch",
          "/input/grip/pose", "/input/aim/pose", "/output/haptic"},
         {},
         {}},
    };
    return profiles;
}

// The result points into the static table and stays valid to the end of the process. An unknown
// path gives null, and so does the empty text PathText returns for an unknown handle.
const Profile* FindProfile(const std::string& path) {
    for (const Profile& p : Profiles())
        if (path == p.path) return &p;
    return nullptr;
}

// Splits the binding into hand and component, then looks for the component in the shared list and
// in that hand's own. For the Touch profile "/user/hand/left/input/x/click" is found in the left
// list, while "/user/hand/right/input/x/click" is in neither list and gives false.
bool ProfileHas(const Profile& p, const std::string& binding) {
    for (int hand = 0; hand < 2; ++hand) {
        const std::string prefix = kHands[hand];
        if (binding.rfind(prefix, 0) != 0) continue;
        const std::string rest = binding.substr(prefix.size());
        for (const std::string& s : p.both)
            if (s == rest) return true;
        for (const std::string& s : hand == 0 ? p.left : p.right)
            if (s == rest) return true;
    }
    return false;
}

struct Action;
// Owns its actions: DestroyActionSet deletes them together with the set.
struct ActionSet {
    std::string name;
    std::vector<Action*> actions;
    // Once true, CreateAction adds nothing more to the set and no new bindings are taken for its
    // actions. Until then Bindings finds nothing for them, so their inputs stay inactive.
    bool attached = false;
};
// The pointer back to the set lets Bindings and the suggestion call check whether the set is
// attached.
struct Action {
    ActionSet* set;
    std::string name;
    XrActionType type;
    std::vector<XrPath> subactions;
};
// The action and subaction matter for Kind::Action alone. The offset is the pose the application
// gave at creation, which StagePose composes onto the tracked or fixed pose.
struct Space {
    enum class Kind { View, Local, Stage, Action } kind;
    Action* action = nullptr;
    XrPath subaction = XR_NULL_PATH;
    XrPosef offset;
};
// The field next is the image to hand out, acquired the one the application holds (-1 for none),
// and lastReleased the one KeepEyes reads back (-1 until a first release).
struct Swapchain {
    std::vector<GLuint> images;
    int width = 0, height = 0;
    uint32_t next = 0;
    int acquired = -1;
    int lastReleased = -1;
};

// An entry with all three values zero is what StopHapticFeedback records.
struct Haptic {
    float amplitude, frequency;
    int64_t duration;
};

// RGBA bytes for each eye, starting at the texture's row 0. An eye whose swapchain had released no
// image stays empty with size 0.
struct Frame {
    std::vector<unsigned char> eyes[2];
    int width[2] = {}, height[2] = {};
};

// The whole runtime works on this one object. The instance and session handles are its address,
// and both the OpenXR calls and the gxr_ controls read and write it through S().
struct State {
    // The device.
    std::string profile = "/interaction_profiles/oculus/touch_controller";
    // Keyed by the full binding path, hand included; a path that was not set reads as zero.
    std::map<std::string, XrVector2f> inputs;
    // Keyed by user path, such as "/user/head", with the tracked flag beside the pose. A path that
    // was not set counts as untracked.
    std::map<std::string, std::pair<XrPosef, bool>> poses;
    int eyeWidth = 64, eyeHeight = 64;
    float refreshRate = 72, ipd = 0.064f;
    // WaitFrame calls it once a frame with the frame's number.
    void (*hook)(void*, int64_t) = nullptr;
    void* hookUser = nullptr;
    // The script: per frame, lines to apply.
    std::multimap<int64_t, std::string> script;

    // The application.
    bool instance = false;
    bool session = false;
    // True from BeginSession to EndSession; the frame calls that wait and begin need it.
    bool running = false;
    // Once set, calls guarded by CHECK_SESSION return XR_ERROR_SESSION_LOST until a new session is
    // made.
    bool lost = false;
    bool exitRequested = false;
    // Set when a session ends without an exit request; PollEvent turns it into a new READY event.
    bool readyAgain = false;
    // The state the application has been told of. It changes when PollEvent hands an event out,
    // not when Queue adds one.
    XrSessionState state = XR_SESSION_STATE_UNKNOWN;
    std::deque<XrEventDataBuffer> events;
    // A path's handle is its index here. The empty string holds index 0 so that no real path gets
    // XR_NULL_PATH.
    std::vector<std::string> paths{""};
    std::map<XrPath, std::vector<std::pair<Action*, XrPath>>> suggested;  // profile → (action, binding)
    // The profile last announced to the application; SyncActions compares it with the device's
    // profile to see whether a change event is due.
    std::string currentProfile;
    std::set<ActionSet*> attached;
    // Whether the last successful look by SyncActions found the session focused. Inputs, vibration
    // and hand poses depend on it.
    bool focusedSynced = false;
    // Counts the frames waited for in this session, and picks the script lines to apply.
    int64_t frame = 0;
    int64_t ended = 0;
    bool frameBegun = false, frameWaited = false;
    // In nanoseconds, so the clock starts at one second and moves one display period with each
    // WaitFrame.
    XrTime time = 1'000'000'000;
    std::deque<Frame> frames;
    // A positive number keeps that many of the newest frames, 0 keeps them all, and a negative
    // number turns the read-back off.
    int keep = 0;
    std::map<std::string, std::vector<Haptic>> haptics;
    std::string text;  // returned strings
    // Results forced through gxr_fail_call, keyed by the call's full name. SyncActions is the call
    // that looks here.
    std::map<std::string, XrResult> failing;
};

State& S() {
    static State state;
    return state;
}

// Gives the same text the same handle each time, adding it when new. Entries are not removed, so
// handles outlive sessions and resets. With just the empty slot present, the first new path gets
// handle 1.
XrPath Path(const std::string& s) {
    std::vector<std::string>& paths = S().paths;
    for (size_t i = 1; i < paths.size(); ++i)
        if (paths[i] == s) return XrPath(i);
    paths.push_back(s);
    return XrPath(paths.size() - 1);
}
// An unknown handle gives an empty string. The reference points into the path table, so it must
// not be held across a call to Path, which may grow the table and move the strings.
const std::string& PathText(XrPath p) {
    static const std::string none;
    return p < S().paths.size() ? S().paths[p] : none;
}

// Fills the generic event buffer through the specific type's layout. The event waits its turn
// behind earlier ones, so several states queued in a row reach the application one by one and in
// order.
void Queue(XrSessionState next) {
    XrEventDataBuffer buffer{};
    auto* e = reinterpret_cast<XrEventDataSessionStateChanged*>(&buffer);
    e->type = XR_TYPE_EVENT_DATA_SESSION_STATE_CHANGED;
    e->session = reinterpret_cast<XrSession>(&S());
    e->state = next;
    e->time = S().time;
    S().events.push_back(buffer);
}

XrPosef Identity() { return XrPosef{{0, 0, 0, 1}, {0, 0, 0}}; }

// The Hamilton product: the result turns by b first and then by a.
XrQuaternionf Mul(XrQuaternionf a, XrQuaternionf b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}
// Computes q v q*, with the conjugate in place of the inverse, which holds for unit quaternions. A
// quarter turn about y, (0, 0.7071, 0, 0.7071), takes (0, 0, -1) to (-1, 0, 0).
XrVector3f Rotate(XrQuaternionf q, XrVector3f v) {
    const XrQuaternionf p{v.x, v.y, v.z, 0};
    const XrQuaternionf c{-q.x, -q.y, -q.z, q.w};
    const XrQuaternionf r = Mul(Mul(q, p), c);
    return {r.x, r.y, r.z};
}
XrPosef Compose(XrPosef a, XrPosef b) {  // b in a's frame
    const XrVector3f t = Rotate(a.orientation, b.position);
    return {Mul(a.orientation, b.orientation), {a.position.x + t.x, a.position.y + t.y, a.position.z + t.z}};
}
// The position must be turned back as well as negated, so that Compose(Invert(a), a) is the
// identity. LocateSpace and LocateViews use this to express a stage pose in another space.
XrPosef Invert(XrPosef a) {
    const XrQuaternionf c{-a.orientation.x, -a.orientation.y, -a.orientation.z, a.orientation.w};
    const XrVector3f t = Rotate(c, a.position);
    return {c, {-t.x, -t.y, -t.z}};
}

// A space's pose in the stage, and whether it is tracked.
std::pair<XrPosef, bool> StagePose(const Space& s) {
    State& st = S();
    auto pose = [&](const std::string& user) {
        auto it = st.poses.find(user);
        return it == st.poses.end() ? std::pair{Identity(), false} : it->second;
    };
    switch (s.kind) {
        case Space::Kind::Stage: return {s.offset, true};
        // The local origin sits 1.6 m above the stage's with the same heading, so a local offset
        // of (0, 0, -1) is (0, 1.6, -1) in the stage.
        case Space::Kind::Local: return {Compose(XrPosef{{0, 0, 0, 1}, {0, 1.6f, 0}}, s.offset), true};
        case Space::Kind::View: {
            auto [head, tracked] = pose("/user/head");
            return {Compose(head, s.offset), tracked};
        }
        case Space::Kind::Action: {
            // Unlike the head, a hand has no pose until SyncActions has run with the session
            // focused.
            if (!st.focusedSynced) return {Identity(), false};
            auto [hand, tracked] = pose(PathText(s.subaction));
            return {Compose(hand, s.offset), tracked};
        }
    }
    return {Identity(), false};
}

// Runs one line through the same gxr_ controls a test calls, so a script and a test have the same
// effect. A first word that matches no branch is ignored.
void ApplyScriptLine(const std::string& line) {
    std::istringstream in(line);
    std::string what;
    in >> what;
    if (what == "profile") {
        std::string p;
        in >> p;
        gxr_set_profile(p.c_str());
    } else if (what == "pose") {
        std::string user;
        // Starting from the identity lets a line give the position alone: when the words run out,
        // the rotation stays as it is here.
        XrPosef p = Identity();
        in >> user >> p.position.x >> p.position.y >> p.position.z >> p.orientation.x >> p.orientation.y >>
            p.orientation.z >> p.orientation.w;
        gxr_set_pose(user.c_str(), p, 1);
    } else if (what == "input") {
        std::string path;
        float x = 0, y = 0;
        in >> path >> x >> y;
        gxr_set_input(path.c_str(), x, y);
    } else if (what == "refresh") {
        // A new display rate; during a session it is announced as the runtime's event.
        float hz = 0;
        State& st = S();
        // The rate must be positive, because WaitFrame divides by it to get the frame period.
        if (in >> hz && hz > 0) gxr_set_view(st.eyeWidth, st.eyeHeight, hz, st.ipd);
    } else if (what == "takeoff") {
        gxr_take_off();
    } else if (what == "exit") {
        gxr_request_exit();
    } else if (what == "lose") {
        gxr_lose_session();
    }
}

// Lines that start with "start" in place of a frame set the device up before any session.
void LoadScript() {
    const char* file = std::getenv("GRIDIRON_TEST_XR_SCRIPT");
    if (!file || !*file) return;
    // Every instance reads the script afresh (a program may make one to ask what is there first).
    S().script.clear();
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string when, rest;
        words >> when;
        std::getline(words, rest);
        if (when == "start") {
            ApplyScriptLine(rest);
            continue;
        }
        char* end = nullptr;
        // The whole word must be a number: "12" is taken, while "12x" is skipped. Lines for the
        // same frame keep their order in the file, as the multimap adds equal keys at the end of
        // their range.
        const long long frame = std::strtoll(when.c_str(), &end, 10);
        if (end != when.c_str() && *end == 0) S().script.emplace(frame, rest);
    }
}

// The value of one binding of the current profile.
XrVector2f Input(const std::string& binding) {
    auto it = S().inputs.find(binding);
    return it == S().inputs.end() ? XrVector2f{0, 0} : it->second;
}

// OpenXR's two-call pattern: capacity 0 asks for the count, and a second call fills the array.
// Three items with capacity 2 give XR_ERROR_SIZE_INSUFFICIENT, with the count set to 3 and the
// array untouched.
template <class T>
XrResult Enumerate(const std::vector<T>& items, uint32_t capacity, uint32_t* count, T* out) {
    if (!count) return XR_ERROR_VALIDATION_FAILURE;
    *count = uint32_t(items.size());
    if (capacity == 0) return XR_SUCCESS;
    if (capacity < items.size()) return XR_ERROR_SIZE_INSUFFICIENT;
    for (size_t i = 0; i < items.size(); ++i) out[i] = items[i];
    return XR_SUCCESS;
}

// The count includes the terminating zero, as OpenXR expects: "/user" needs a capacity of 6.
XrResult CopyText(const std::string& s, uint32_t capacity, uint32_t* count, char* out) {
    std::vector<char> chars(s.begin(), s.end());
    chars.push_back('\0');
    return Enumerate(chars, capacity, count, out);
}

// The bindings of an action (and subaction) under the current profile.
std::vector<std::string> Bindings(const Action* action, XrPath subaction) {
    std::vector<std::string> found;
    State& st = S();
    // The lookup goes by the device's present profile, so after gxr_set_profile an action answers
    // to the new profile's suggestions, or to none if the application made none for it.
    auto it = st.suggested.find(Path(st.profile));
    if (it == st.suggested.end() || !action->set->attached) return found;
    for (auto& [a, binding] : it->second) {
        if (a != action) continue;
        const std::string& text = PathText(binding);
        // A prefix test: the subaction "/user/hand/left" keeps the left hand's bindings, and a
        // null subaction keeps both hands'.
        if (subaction != XR_NULL_PATH && text.rfind(PathText(subaction), 0) != 0) continue;
        found.push_back(text);
    }
    return found;
}

bool Active() { return S().focusedSynced && !S().lost; }

// Returns out of the function that uses it, so it fits functions returning XrResult. A missing
// session is reported before a lost one, and the do-while makes it a single statement.
#define CHECK_SESSION()                                   \
    do {                                                  \
        if (!S().session) return XR_ERROR_HANDLE_INVALID; \
        if (S().lost) return XR_ERROR_SESSION_LOST;       \
    } while (0)

// ------------------------------------------------------------------------------------------------

XrResult XRAPI_CALL EnumerateInstanceExtensionProperties(const char*, uint32_t capacity, uint32_t* count,
                                                         XrExtensionProperties* out) {
    std::vector<XrExtensionProperties> list;
    for (const char* name : {XR_KHR_OPENGL_ENABLE_EXTENSION_NAME, XR_MND_HEADLESS_EXTENSION_NAME,
                             XR_FB_DISPLAY_REFRESH_RATE_EXTENSION_NAME}) {
        XrExtensionProperties p{XR_TYPE_EXTENSION_PROPERTIES};
        // The struct starts zeroed, so copying at most one byte less than the array leaves a
        // terminating zero.
        std::strncpy(p.extensionName, name, sizeof p.extensionName - 1);
        p.extensionVersion = 1;
        list.push_back(p);
    }
    // Enumerate overwrites whole structs, so the caller's next pointers are copied into the list
    // first and survive the copy out.
    if (count && capacity >= list.size() && out)
        for (size_t i = 0; i < list.size(); ++i) list[i].next = out[i].next;
    return Enumerate(list, capacity, count, out);
}

XrResult XRAPI_CALL CreateInstance(const XrInstanceCreateInfo* info, XrInstance* instance) {
    if (!info || !instance) return XR_ERROR_VALIDATION_FAILURE;
    for (uint32_t i = 0; i < info->enabledExtensionCount; ++i) {
        const std::string name = info->enabledExtensionNames[i];
        if (name != XR_KHR_OPENGL_ENABLE_EXTENSION_NAME && name != XR_MND_HEADLESS_EXTENSION_NAME &&
            name != XR_FB_DISPLAY_REFRESH_RATE_EXTENSION_NAME)
            return XR_ERROR_EXTENSION_NOT_PRESENT;
    }
    // One instance at a time, since the instance handle stands for the single State object.
    if (S().instance) return XR_ERROR_LIMIT_REACHED;
    S().instance = true;
    // The script's "start" lines take effect here, before the application can ask for view sizes
    // or make a session.
    LoadScript();
    *instance = reinterpret_cast<XrInstance>(&S());
    return XR_SUCCESS;
}

// Ends any session too and drops the suggested bindings. The device's settings, the recorded
// images and the path handles stay, so a test can still read them afterwards.
XrResult XRAPI_CALL DestroyInstance(XrInstance) {
    S().instance = false;
    S().session = false;
    S().events.clear();
    S().suggested.clear();
    return XR_SUCCESS;
}

XrResult XRAPI_CALL GetInstanceProperties(XrInstance, XrInstanceProperties* p) {
    p->runtimeVersion = XR_MAKE_VERSION(0, 1, 0);
    std::strncpy(p->runtimeName, "Gridiron test runtime", XR_MAX_RUNTIME_NAME_SIZE - 1);
    return XR_SUCCESS;
}

XrResult XRAPI_CALL PollEvent(XrInstance, XrEventDataBuffer* out) {
    State& st = S();
    if (st.events.empty()) {
        // The READY event is queued on a poll that finds nothing, and that poll still answers
        // XR_EVENT_UNAVAILABLE. The application therefore finishes one round of polling, having
        // seen IDLE, and meets READY in the next.
        if (st.readyAgain) Queue(XR_SESSION_STATE_READY);
        st.readyAgain = false;
        return XR_EVENT_UNAVAILABLE;
    }
    *out = st.events.front();
    st.events.pop_front();
    // The state moves as the application receives the event, so BeginSession, EndSession and
    // WaitFrame judge by what it has already seen.
    if (out->type == XR_TYPE_EVENT_DATA_SESSION_STATE_CHANGED)
        st.state = reinterpret_cast<XrEventDataSessionStateChanged*>(out)->state;
    return XR_SUCCESS;
}

XrResult XRAPI_CALL ResultToString(XrInstance, XrResult value, char buffer[XR_MAX_RESULT_STRING_SIZE]) {
    std::snprintf(buffer, XR_MAX_RESULT_STRING_SIZE, "XR_RESULT_%d", int(value));
    return XR_SUCCESS;
}

XrResult XRAPI_CALL StructureTypeToString(XrInstance, XrStructureType value, char buffer[XR_MAX_STRUCTURE_NAME_SIZE]) {
    std::snprintf(buffer, XR_MAX_STRUCTURE_NAME_SIZE, "XR_TYPE_%d", int(value));
    return XR_SUCCESS;
}

XrResult XRAPI_CALL GetSystem(XrInstance, const XrSystemGetInfo* info, XrSystemId* id) {
    if (info->formFactor != XR_FORM_FACTOR_HEAD_MOUNTED_DISPLAY) return XR_ERROR_FORM_FACTOR_UNSUPPORTED;
    *id = kSystem;
    return XR_SUCCESS;
}

XrResult XRAPI_CALL GetSystemProperties(XrInstance, XrSystemId id, XrSystemProperties* p) {
    if (id != kSystem) return XR_ERROR_SYSTEM_INVALID;
    p->systemId = kSystem;
    p->vendorId = 0x6772;
    std::strncpy(p->systemName, "Gridiron test headset", XR_MAX_SYSTEM_NAME_SIZE - 1);
    p->graphicsProperties = {4096, 4096, 16};
    p->trackingProperties = {XR_TRUE, XR_TRUE};
    return XR_SUCCESS;
}

XrResult XRAPI_CALL EnumerateViewConfigurations(XrInstance, XrSystemId, uint32_t capacity, uint32_t* count,
                                                XrViewConfigurationType* out) {
    return Enumerate(std::vector{XR_VIEW_CONFIGURATION_TYPE_PRIMARY_STEREO}, capacity, count, out);
}

// Both eyes get the same view. The recommended size is the one from gxr_set_view, read on each
// call, so a later change shows up when the application asks again.
XrResult XRAPI_CALL EnumerateViewConfigurationViews(XrInstance, XrSystemId, XrViewConfigurationType type,
                                                    uint32_t capacity, uint32_t* count, XrViewConfigurationView* out) {
    if (type != XR_VIEW_CONFIGURATION_TYPE_PRIMARY_STEREO) return XR_ERROR_VIEW_CONFIGURATION_TYPE_UNSUPPORTED;
    XrViewConfigurationView v{XR_TYPE_VIEW_CONFIGURATION_VIEW};
    v.recommendedImageRectWidth = uint32_t(S().eyeWidth);
    v.recommendedImageRectHeight = uint32_t(S().eyeHeight);
    v.maxImageRectWidth = v.maxImageRectHeight = 4096;
    v.recommendedSwapchainSampleCount = v.maxSwapchainSampleCount = 1;
    return Enumerate(std::vector{v, v}, capacity, count, out);
}

XrResult XRAPI_CALL EnumerateEnvironmentBlendModes(XrInstance, XrSystemId, XrViewConfigurationType, uint32_t capacity,
                                                   uint32_t* count, XrEnvironmentBlendMode* out) {
    return Enumerate(std::vector{XR_ENVIRONMENT_BLEND_MODE_OPAQUE}, capacity, count, out);
}

XrResult XRAPI_CALL GetOpenGLGraphicsRequirementsKHR(XrInstance, XrSystemId, XrGraphicsRequirementsOpenGLKHR* r) {
    r->minApiVersionSupported = XR_MAKE_VERSION(3, 3, 0);
    r->maxApiVersionSupported = XR_MAKE_VERSION(4, 6, 0);
    return XR_SUCCESS;
}

XrResult XRAPI_CALL CreateSession(XrInstance, const XrSessionCreateInfo* info, XrSession* session) {
    State& st = S();
    if (info->systemId != kSystem) return XR_ERROR_SYSTEM_INVALID;
    if (st.session) return XR_ERROR_LIMIT_REACHED;
    // A GL binding, or none at all (headless).
    const auto* binding = static_cast<const XrBaseInStructure*>(info->next);
    // Looks at the first structure of the next chain alone, so a GL binding has to come first in
    // it.
    if (binding && binding->type != XR_TYPE_GRAPHICS_BINDING_OPENGL_XLIB_KHR) return XR_ERROR_GRAPHICS_DEVICE_INVALID;
    if (binding && !reinterpret_cast<const XrGraphicsBindingOpenGLXlibKHR*>(binding)->glxContext)
        return XR_ERROR_GRAPHICS_DEVICE_INVALID;
    st.session = true;
    // Clears what an earlier session left behind. The profile, inputs, poses and script belong to
    // the device and carry over.
    st.lost = st.running = st.exitRequested = st.focusedSynced = st.readyAgain = false;
    st.frameBegun = st.frameWaited = false;
    // Numbering starts again, so the script's numbered lines play afresh in each session.
    st.frame = 0;
    st.attached.clear();
    st.currentProfile.clear();
    // Both events are queued at once, but the session can begin after the application has polled
    // READY.
    Queue(XR_SESSION_STATE_IDLE);
    Queue(XR_SESSION_STATE_READY);
    *session = reinterpret_cast<XrSession>(&st);
    return XR_SUCCESS;
}

XrResult XRAPI_CALL DestroySession(XrSession) {
    S().session = S().running = false;
    S().events.clear();
    return XR_SUCCESS;
}

XrResult XRAPI_CALL BeginSession(XrSession, const XrSessionBeginInfo* info) {
    CHECK_SESSION();
    if (S().running) return XR_ERROR_SESSION_RUNNING;
    // READY has to have been polled, not merely queued, because the state changes in PollEvent.
    if (S().state != XR_SESSION_STATE_READY) return XR_ERROR_SESSION_NOT_READY;
    if (info->primaryViewConfigurationType != XR_VIEW_CONFIGURATION_TYPE_PRIMARY_STEREO)
        return XR_ERROR_VIEW_CONFIGURATION_TYPE_UNSUPPORTED;
    S().running = true;
    // The headset is on: the application is shown and has the input from its first frame.
    Queue(XR_SESSION_STATE_SYNCHRONIZED);
    Queue(XR_SESSION_STATE_VISIBLE);
    Queue(XR_SESSION_STATE_FOCUSED);
    return XR_SUCCESS;
}

XrResult XRAPI_CALL EndSession(XrSession) {
    CHECK_SESSION();
    if (!S().running) return XR_ERROR_SESSION_NOT_RUNNING;
    // The application must have polled STOPPING, which gxr_take_off queues for a running session.
    if (S().state != XR_SESSION_STATE_STOPPING) return XR_ERROR_SESSION_NOT_STOPPING;
    S().running = false;
    Queue(XR_SESSION_STATE_IDLE);
    // Taken off and put on again, the headset is ready once more (from the next frame); else the
    // session is over.
    if (S().exitRequested)
        Queue(XR_SESSION_STATE_EXITING);
    else
        S().readyAgain = true;
    return XR_SUCCESS;
}

// Takes the same path as a test's own exit request: the states down to STOPPING are queued, and
// EndSession then adds IDLE and EXITING.
XrResult XRAPI_CALL RequestExitSession(XrSession) {
    CHECK_SESSION();
    if (!S().running) return XR_ERROR_SESSION_NOT_RUNNING;
    gxr_request_exit();
    return XR_SUCCESS;
}

XrResult XRAPI_CALL EnumerateReferenceSpaces(XrSession, uint32_t capacity, uint32_t* count, XrReferenceSpaceType* out) {
    return Enumerate(
        std::vector{XR_REFERENCE_SPACE_TYPE_VIEW, XR_REFERENCE_SPACE_TYPE_LOCAL, XR_REFERENCE_SPACE_TYPE_STAGE},
        capacity, count, out);
}

// The handle is the address of a new Space, which lives until the application passes it to
// DestroySpace.
XrResult XRAPI_CALL CreateReferenceSpace(XrSession, const XrReferenceSpaceCreateInfo* info, XrSpace* space) {
    CHECK_SESSION();
    Space::Kind kind;
    switch (info->referenceSpaceType) {
        case XR_REFERENCE_SPACE_TYPE_VIEW: kind = Space::Kind::View; break;
        case XR_REFERENCE_SPACE_TYPE_LOCAL: kind = Space::Kind::Local; break;
        case XR_REFERENCE_SPACE_TYPE_STAGE: kind = Space::Kind::Stage; break;
        default: return XR_ERROR_REFERENCE_SPACE_UNSUPPORTED;
    }
    *space = reinterpret_cast<XrSpace>(new Space{kind, nullptr, XR_NULL_PATH, info->poseInReferenceSpace});
    return XR_SUCCESS;
}

XrResult XRAPI_CALL CreateActionSpace(XrSession, const XrActionSpaceCreateInfo* info, XrSpace* space) {
    CHECK_SESSION();
    auto* action = reinterpret_cast<Action*>(info->action);
    if (action->type != XR_ACTION_TYPE_POSE_INPUT) return XR_ERROR_ACTION_TYPE_MISMATCH;
    *space =
        reinterpret_cast<XrSpace>(new Space{Space::Kind::Action, action, info->subactionPath, info->poseInActionSpace});
    return XR_SUCCESS;
}

XrResult XRAPI_CALL DestroySpace(XrSpace space) {
    delete reinterpret_cast<Space*>(space);
    return XR_SUCCESS;
}

// Both spaces are placed in the stage and the base is then undone: a base at (0, 1.6, 0) and a
// space at (1, 1.6, -2), neither turned, give (1, 0, -2). The time asked for is ignored; the poses
// are those set at the moment.
XrResult XRAPI_CALL LocateSpace(XrSpace space, XrSpace base, XrTime, XrSpaceLocation* location) {
    if (S().lost) return XR_ERROR_SESSION_LOST;
    auto [pose, tracked] = StagePose(*reinterpret_cast<Space*>(space));
    auto [basePose, baseTracked] = StagePose(*reinterpret_cast<Space*>(base));
    const Space& s = *reinterpret_cast<Space*>(space);
    // A hand whose action has no binding under the present profile counts as untracked, even when
    // a pose was set for it.
    if (s.kind == Space::Kind::Action && Bindings(s.action, s.subaction).empty()) tracked = false;
    location->pose = Compose(Invert(basePose), pose);
    // The four flags go together: either all are set or none. The pose above is written in both
    // cases, so callers must look at the flags first.
    location->locationFlags =
        tracked && baseTracked ? XR_SPACE_LOCATION_POSITION_VALID_BIT | XR_SPACE_LOCATION_ORIENTATION_VALID_BIT |
                                     XR_SPACE_LOCATION_POSITION_TRACKED_BIT | XR_SPACE_LOCATION_ORIENTATION_TRACKED_BIT
                               : 0;
    return XR_SUCCESS;
}

XrResult XRAPI_CALL EnumerateSwapchainFormats(XrSession, uint32_t capacity, uint32_t* count, int64_t* out) {
    // OpenXR lists formats in order of preference, so sRGB comes first.
    return Enumerate(std::vector<int64_t>{GL_SRGB8_ALPHA8, GL_RGBA8}, capacity, count, out);
}

XrResult XRAPI_CALL CreateSwapchain(XrSession, const XrSwapchainCreateInfo* info, XrSwapchain* out) {
    CHECK_SESSION();
    if (info->format != GL_RGBA8 && info->format != GL_SRGB8_ALPHA8) return XR_ERROR_SWAPCHAIN_FORMAT_UNSUPPORTED;
    // The texture calls below need a GL context current on this thread.
    if (!glXGetCurrentContext()) return XR_ERROR_GRAPHICS_DEVICE_INVALID;
    auto* chain = new Swapchain;
    chain->width = int(info->width);
    chain->height = int(info->height);
    chain->images.resize(3);
    glGenTextures(3, chain->images.data());
    for (GLuint t : chain->images) {
        glBindTexture(GL_TEXTURE_2D, t);
        glTexImage2D(GL_TEXTURE_2D, 0, GLint(info->format), chain->width, chain->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     nullptr);
        // GL's default minifying filter wants mipmaps, which these textures lack; without this
        // they would be incomplete and sample as black.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    *out = reinterpret_cast<XrSwapchain>(chain);
    return XR_SUCCESS;
}

XrResult XRAPI_CALL DestroySwapchain(XrSwapchain swapchain) {
    auto* chain = reinterpret_cast<Swapchain*>(swapchain);
    // Texture names can be deleted only with a context current; the record itself is freed either
    // way.
    if (glXGetCurrentContext()) glDeleteTextures(GLsizei(chain->images.size()), chain->images.data());
    delete chain;
    return XR_SUCCESS;
}

// Does not go through Enumerate, since that would overwrite whole structs: each entry's type tag,
// set by the caller, is checked and just its image name is written.
XrResult XRAPI_CALL EnumerateSwapchainImages(XrSwapchain swapchain, uint32_t capacity, uint32_t* count,
                                             XrSwapchainImageBaseHeader* out) {
    auto* chain = reinterpret_cast<Swapchain*>(swapchain);
    *count = uint32_t(chain->images.size());
    if (capacity == 0) return XR_SUCCESS;
    if (capacity < chain->images.size()) return XR_ERROR_SIZE_INSUFFICIENT;
    auto* images = reinterpret_cast<XrSwapchainImageOpenGLKHR*>(out);
    for (size_t i = 0; i < chain->images.size(); ++i) {
        if (images[i].type != XR_TYPE_SWAPCHAIN_IMAGE_OPENGL_KHR) return XR_ERROR_VALIDATION_FAILURE;
        images[i].image = chain->images[i];
    }
    return XR_SUCCESS;
}

XrResult XRAPI_CALL AcquireSwapchainImage(XrSwapchain swapchain, const XrSwapchainImageAcquireInfo*, uint32_t* index) {
    auto* chain = reinterpret_cast<Swapchain*>(swapchain);
    // One image is out at a time; a second acquire before the release is an error.
    if (chain->acquired >= 0) return XR_ERROR_CALL_ORDER_INVALID;
    chain->acquired = int(chain->next);
    // Hands the images out in turn: with three of them the index runs 0, 1, 2, 0.
    chain->next = (chain->next + 1) % chain->images.size();
    *index = uint32_t(chain->acquired);
    return XR_SUCCESS;
}

// Does not block: it just checks that an image has been acquired.
XrResult XRAPI_CALL WaitSwapchainImage(XrSwapchain swapchain, const XrSwapchainImageWaitInfo*) {
    return reinterpret_cast<Swapchain*>(swapchain)->acquired >= 0 ? XR_SUCCESS : XR_ERROR_CALL_ORDER_INVALID;
}

XrResult XRAPI_CALL ReleaseSwapchainImage(XrSwapchain swapchain, const XrSwapchainImageReleaseInfo*) {
    auto* chain = reinterpret_cast<Swapchain*>(swapchain);
    if (chain->acquired < 0) return XR_ERROR_CALL_ORDER_INVALID;
    // Kept so that KeepEyes reads the image just finished; next already points at the following
    // one.
    chain->lastReleased = chain->acquired;
    chain->acquired = -1;
    return XR_SUCCESS;
}

XrResult XRAPI_CALL WaitFrame(XrSession, const XrFrameWaitInfo*, XrFrameState* state) {
    CHECK_SESSION();
    State& st = S();
    if (!st.running) return XR_ERROR_SESSION_NOT_RUNNING;
    // Script lines run first and the hook after them, so the hook has the last word on a frame's
    // input. Both go by the number before it is raised, so a session's first frame is 0.
    const auto [from, to] = st.script.equal_range(st.frame);
    for (auto it = from; it != to; ++it) ApplyScriptLine(it->second);
    if (st.hook) st.hook(st.hookUser, st.frame);
    // A script line or the hook may have lost the session since the check at the top.
    if (st.lost) return XR_ERROR_SESSION_LOST;
    ++st.frame;
    // At 72 Hz the period is 13,888,888 ns, the fraction being cut off.
    const XrDuration period = XrDuration(1e9 / double(st.refreshRate));
    st.time += period;
    state->predictedDisplayTime = st.time;
    state->predictedDisplayPeriod = period;
    // Goes by the state the application has polled, so a queued VISIBLE does not count yet.
    state->shouldRender = st.state == XR_SESSION_STATE_VISIBLE || st.state == XR_SESSION_STATE_FOCUSED;
    st.frameWaited = true;
    return XR_SUCCESS;
}

XrResult XRAPI_CALL BeginFrame(XrSession, const XrFrameBeginInfo*) {
    CHECK_SESSION();
    State& st = S();
    if (!st.running) return XR_ERROR_SESSION_NOT_RUNNING;
    if (!st.frameWaited) return XR_ERROR_CALL_ORDER_INVALID;
    // Each begin uses up one wait, so a second begin needs another WaitFrame first.
    st.frameWaited = false;
    // A frame begun and not ended is dropped in favour of the new one. XR_FRAME_DISCARDED is a
    // success code, and the new frame is open all the same.
    const bool discarded = st.frameBegun;
    st.frameBegun = true;
    return discarded ? XR_FRAME_DISCARDED : XR_SUCCESS;
}

// Copies each eye's whole swapchain image into memory, whatever rectangle the layer names. It runs
// inside EndFrame and calls GL, so the application's context must be current there when images are
// kept.
void KeepEyes(const XrCompositionLayerProjection& layer) {
    State& st = S();
    Frame frame;
    for (uint32_t eye = 0; eye < layer.viewCount && eye < 2; ++eye) {
        const XrSwapchainSubImage& sub = layer.views[eye].subImage;
        auto* chain = reinterpret_cast<Swapchain*>(sub.swapchain);
        // With nothing released there is no picture: the eye stays empty and gxr_eye_image returns
        // null for it.
        if (chain->lastReleased < 0) continue;
        frame.width[eye] = chain->width;
        frame.height[eye] = chain->height;
        frame.eyes[eye].resize(size_t(chain->width) * size_t(chain->height) * 4);
        glBindTexture(GL_TEXTURE_2D, chain->images[size_t(chain->lastReleased)]);
        // Rows follow each other without padding, which matches the buffer of width * height * 4
        // bytes.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, frame.eyes[eye].data());
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    st.frames.push_back(std::move(frame));
    // With keep = 2, a third frame pushes out the oldest, and index 0 then means the second one.
    if (st.keep > 0)
        while (int(st.frames.size()) > st.keep) st.frames.pop_front();
}

XrResult XRAPI_CALL EndFrame(XrSession, const XrFrameEndInfo* info) {
    CHECK_SESSION();
    State& st = S();
    if (!st.frameBegun) return XR_ERROR_CALL_ORDER_INVALID;
    // The frame is closed before the layers are checked, so a rejected layer still uses it up,
    // while the count of ended frames rises on success alone.
    st.frameBegun = false;
    for (uint32_t i = 0; i < info->layerCount; ++i) {
        if (info->layers[i]->type != XR_TYPE_COMPOSITION_LAYER_PROJECTION) return XR_ERROR_LAYER_INVALID;
        const auto* layer = reinterpret_cast<const XrCompositionLayerProjection*>(info->layers[i]);
        if (layer->viewCount != 2) return XR_ERROR_VALIDATION_FAILURE;
        // Each projection layer adds an entry of its own, so a frame with two layers adds two.
        if (st.keep >= 0) KeepEyes(*layer);
    }
    ++st.ended;
    return XR_SUCCESS;
}

XrResult XRAPI_CALL LocateViews(XrSession, const XrViewLocateInfo* info, XrViewState* state, uint32_t capacity,
                                uint32_t* count, XrView* views) {
    CHECK_SESSION();
    *count = 2;
    if (capacity == 0) return XR_SUCCESS;
    if (capacity < 2) return XR_ERROR_SIZE_INSUFFICIENT;
    auto [head, tracked] = StagePose(Space{Space::Kind::View, nullptr, XR_NULL_PATH, Identity()});
    auto [base, baseTracked] = StagePose(*reinterpret_cast<Space*>(info->space));
    const float aspect = float(S().eyeWidth) / float(S().eyeHeight);
    const float up = 0.8f;  // tangent-based angles of a typical headset
    for (int eye = 0; eye < 2; ++eye) {
        // Half the eye distance to each side along the head's own x axis: 0.064 m puts the eyes at
        // -0.032 and 0.032. Composed onto the head's pose, the offset turns with the head.
        const XrPosef offset{{0, 0, 0, 1}, {(eye == 0 ? -0.5f : 0.5f) * S().ipd, 0, 0}};
        views[eye].pose = Compose(Invert(base), Compose(head, offset));
        // The width scales in tangents, not in angles. A square eye gives 0.8 radians each side;
        // 128 x 64 doubles the tangent to about 2.06, which is about 1.12 radians.
        const float side = std::atan(std::tan(up) * aspect);
        views[eye].fov = {-side, side, up, -up};
    }
    state->viewStateFlags = tracked && baseTracked
                                ? XR_VIEW_STATE_POSITION_VALID_BIT | XR_VIEW_STATE_ORIENTATION_VALID_BIT |
                                      XR_VIEW_STATE_POSITION_TRACKED_BIT | XR_VIEW_STATE_ORIENTATION_TRACKED_BIT
                                : 0;
    return XR_SUCCESS;
}

XrResult XRAPI_CALL StringToPath(XrInstance, const char* text, XrPath* path) {
    if (!text || text[0] != '/') return XR_ERROR_PATH_FORMAT_INVALID;
    *path = Path(text);
    return XR_SUCCESS;
}

XrResult XRAPI_CALL PathToString(XrInstance, XrPath path, uint32_t capacity, uint32_t* count, char* out) {
    if (path == XR_NULL_PATH || path >= S().paths.size()) return XR_ERROR_PATH_INVALID;
    return CopyText(PathText(path), capacity, count, out);
}

XrResult XRAPI_CALL CreateActionSet(XrInstance, const XrActionSetCreateInfo* info, XrActionSet* set) {
    *set = reinterpret_cast<XrActionSet>(new ActionSet{info->actionSetName, {}, false});
    return XR_SUCCESS;
}

// The set owns its actions, so their handles must not be used once it is destroyed.
XrResult XRAPI_CALL DestroyActionSet(XrActionSet set) {
    auto* s = reinterpret_cast<ActionSet*>(set);
    for (Action* a : s->actions) delete a;
    delete s;
    return XR_SUCCESS;
}

XrResult XRAPI_CALL CreateAction(XrActionSet set, const XrActionCreateInfo* info, XrAction* action) {
    auto* s = reinterpret_cast<ActionSet*>(set);
    // An attached set is closed to new actions.
    if (s->attached) return XR_ERROR_ACTIONSETS_ALREADY_ATTACHED;
    auto* a = new Action{s, info->actionName, info->actionType,
                         std::vector<XrPath>(info->subactionPaths, info->subactionPaths + info->countSubactionPaths)};
    s->actions.push_back(a);
    *action = reinterpret_cast<XrAction>(a);
    return XR_SUCCESS;
}

XrResult XRAPI_CALL DestroyAction(XrAction) { return XR_SUCCESS; }  // freed with its set

// The bindings are gathered first and stored when all have passed, so a rejected call leaves the
// profile's earlier suggestions in place. An accepted call replaces them as a whole. One binding
// the profile lacks rejects the entire call.
XrResult XRAPI_CALL SuggestInteractionProfileBindings(XrInstance, const XrInteractionProfileSuggestedBinding* info) {
    const Profile* profile = FindProfile(PathText(info->interactionProfile));
    if (!profile) return XR_ERROR_PATH_UNSUPPORTED;
    std::vector<std::pair<Action*, XrPath>> bindings;
    for (uint32_t i = 0; i < info->countSuggestedBindings; ++i) {
        const XrActionSuggestedBinding& b = info->suggestedBindings[i];
        if (!ProfileHas(*profile, PathText(b.binding))) return XR_ERROR_PATH_UNSUPPORTED;
        auto* action = reinterpret_cast<Action*>(b.action);
        if (action->set->attached) return XR_ERROR_ACTIONSETS_ALREADY_ATTACHED;
        bindings.emplace_back(action, b.binding);
    }
    S().suggested[info->interactionProfile] = std::move(bindings);
    return XR_SUCCESS;
}

XrResult XRAPI_CALL AttachSessionActionSets(XrSession, const XrSessionActionSetsAttachInfo* info) {
    CHECK_SESSION();
    // Sets are attached in a single call for each session; CreateSession empties this list for the
    // next one.
    if (!S().attached.empty()) return XR_ERROR_ACTIONSETS_ALREADY_ATTACHED;
    for (uint32_t i = 0; i < info->countActionSets; ++i) {
        auto* set = reinterpret_cast<ActionSet*>(info->actionSets[i]);
        set->attached = true;
        S().attached.insert(set);
    }
    return XR_SUCCESS;
}

XrResult XRAPI_CALL GetCurrentInteractionProfile(XrSession, XrPath user, XrInteractionProfileState* state) {
    CHECK_SESSION();
    if (S().attached.empty()) return XR_ERROR_ACTIONSET_NOT_ATTACHED;
    const bool hand = PathText(user) == kHands[0] || PathText(user) == kHands[1];
    // A profile is reported if the application has suggested bindings for it, and the answer is
    // the same for both hands. Other user paths, the head's among them, get XR_NULL_PATH.
    state->interactionProfile = hand && S().suggested.count(Path(S().profile)) ? Path(S().profile) : XR_NULL_PATH;
    return XR_SUCCESS;
}

XrResult XRAPI_CALL SyncActions(XrSession, const XrActionsSyncInfo*) {
    CHECK_SESSION();
    State& st = S();
    // A forced result comes back before anything is touched, so the outcome of the previous sync
    // stays in force.
    if (auto it = st.failing.find("xrSyncActions"); it != st.failing.end()) return it->second;
    st.focusedSynced = st.state == XR_SESSION_STATE_FOCUSED;
    // Announces the profile on the first focused sync after it was set or changed, and not again
    // until it differs. A profile without suggested bindings is not announced.
    if (st.focusedSynced && st.currentProfile != st.profile && st.suggested.count(Path(st.profile))) {
        st.currentProfile = st.profile;
        XrEventDataBuffer buffer{};
        auto* e = reinterpret_cast<XrEventDataInteractionProfileChanged*>(&buffer);
        e->type = XR_TYPE_EVENT_DATA_INTERACTION_PROFILE_CHANGED;
        e->session = reinterpret_cast<XrSession>(&st);
        st.events.push_back(buffer);
    }
    // XR_SESSION_NOT_FOCUSED is a success code, so an application that tests for failure alone
    // carries on with inactive inputs.
    return st.focusedSynced ? XR_SUCCESS : XR_SESSION_NOT_FOCUSED;
}

bool EndsWith(const std::string& s, const char* tail) {
    const size_t n = std::strlen(tail);
    // The length is tested first, since the unsigned subtraction would wrap round for a string
    // shorter than the tail.
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

// A bound input read as a number: clicks and touches are 0 or 1, values as they are.
float Scalar(const std::string& binding) { return Input(binding).x; }

XrResult XRAPI_CALL GetActionStateBoolean(XrSession, const XrActionStateGetInfo* info, XrActionStateBoolean* state) {
    CHECK_SESSION();
    auto* action = reinterpret_cast<Action*>(info->action);
    if (action->type != XR_ACTION_TYPE_BOOLEAN_INPUT) return XR_ERROR_ACTION_TYPE_MISMATCH;
    state->currentState = XR_FALSE;
    state->isActive = XR_FALSE;
    // Out of focus, the call succeeds with the input released and inactive, as set above.
    if (!Active()) return XR_SUCCESS;
    for (const std::string& b : Bindings(action, info->subactionPath)) {
        state->isActive = XR_TRUE;
        // A value bound to a button is pressed past half way.
        if (Scalar(b) > 0.5f) state->currentState = XR_TRUE;
    }
    return XR_SUCCESS;
}

XrResult XRAPI_CALL GetActionStateFloat(XrSession, const XrActionStateGetInfo* info, XrActionStateFloat* state) {
    CHECK_SESSION();
    auto* action = reinterpret_cast<Action*>(info->action);
    if (action->type != XR_ACTION_TYPE_FLOAT_INPUT) return XR_ERROR_ACTION_TYPE_MISMATCH;
    state->currentState = 0;
    state->isActive = XR_FALSE;
    if (!Active()) return XR_SUCCESS;
    for (const std::string& b : Bindings(action, info->subactionPath)) {
        state->isActive = XR_TRUE;
        // A click of 0.7 reads as 1, while a trigger value of 0.7 stays 0.7.
        const float v = EndsWith(b, "/click") ? (Scalar(b) > 0.5f ? 1.0f : 0.0f) : Scalar(b);
        // With several bindings the largest magnitude wins and keeps its sign: 0.3 and -0.8 give
        // -0.8.
        if (std::fabs(v) > std::fabs(state->currentState)) state->currentState = v;
    }
    return XR_SUCCESS;
}

XrResult XRAPI_CALL GetActionStateVector2f(XrSession, const XrActionStateGetInfo* info, XrActionStateVector2f* state) {
    CHECK_SESSION();
    auto* action = reinterpret_cast<Action*>(info->action);
    if (action->type != XR_ACTION_TYPE_VECTOR2F_INPUT) return XR_ERROR_ACTION_TYPE_MISMATCH;
    state->currentState = {0, 0};
    state->isActive = XR_FALSE;
    if (!Active()) return XR_SUCCESS;
    for (const std::string& b : Bindings(action, info->subactionPath)) {
        state->isActive = XR_TRUE;
        const XrVector2f v = Input(b);
        // Compares squared lengths, so the stick pushed furthest wins: (0.6, 0.6) with 0.72 beats
        // (0.8, 0) with 0.64.
        if (v.x * v.x + v.y * v.y >
            state->currentState.x * state->currentState.x + state->currentState.y * state->currentState.y)
            state->currentState = v;
    }
    return XR_SUCCESS;
}

XrResult XRAPI_CALL GetActionStatePose(XrSession, const XrActionStateGetInfo* info, XrActionStatePose* state) {
    CHECK_SESSION();
    auto* action = reinterpret_cast<Action*>(info->action);
    if (action->type != XR_ACTION_TYPE_POSE_INPUT) return XR_ERROR_ACTION_TYPE_MISMATCH;
    // Tells just whether the hand is bound and live; the pose itself comes from LocateSpace on an
    // action space.
    state->isActive = Active() && !Bindings(action, info->subactionPath).empty();
    return XR_SUCCESS;
}

XrResult XRAPI_CALL ApplyHapticFeedback(XrSession, const XrHapticActionInfo* info, const XrHapticBaseHeader* header) {
    CHECK_SESSION();
    auto* action = reinterpret_cast<Action*>(info->action);
    if (action->type != XR_ACTION_TYPE_VIBRATION_OUTPUT) return XR_ERROR_ACTION_TYPE_MISMATCH;
    if (header->type != XR_TYPE_HAPTIC_VIBRATION) return XR_ERROR_VALIDATION_FAILURE;
    if (!Active()) return XR_SESSION_NOT_FOCUSED;
    const auto* v = reinterpret_cast<const XrHapticVibration*>(header);
    for (const char* hand : kHands) {
        // A null subaction path addresses both hands.
        if (info->subactionPath != XR_NULL_PATH && PathText(info->subactionPath) != hand) continue;
        // The vibration is recorded for a hand when the action is bound there under the present
        // profile; an unbound hand is passed over and the call still succeeds.
        if (Bindings(action, Path(hand)).empty()) continue;
        S().haptics[hand].push_back({v->amplitude, v->frequency, v->duration});
    }
    return XR_SUCCESS;
}

XrResult XRAPI_CALL StopHapticFeedback(XrSession, const XrHapticActionInfo* info) {
    CHECK_SESSION();
    if (!Active()) return XR_SESSION_NOT_FOCUSED;
    for (const char* hand : kHands) {
        if (info->subactionPath != XR_NULL_PATH && PathText(info->subactionPath) != hand) continue;
        // A stop adds a zero entry, without looking at the bindings, so gxr_haptic_count counts
        // stops too and gxr_last_haptic can show one.
        S().haptics[hand].push_back({0, 0, 0});
    }
    return XR_SUCCESS;
}

XrResult XRAPI_CALL GetDisplayRefreshRateFB(XrSession, float* rate) {
    CHECK_SESSION();
    *rate = S().refreshRate;
    return XR_SUCCESS;
}

XrResult XRAPI_CALL GetInstanceProcAddr(XrInstance instance, const char* name, PFN_xrVoidFunction* function) {
    // Built once, on the first call. The macro makes the name from the function's own, so
    // FN(PollEvent) is found as "xrPollEvent"; a new call needs its entry here before an
    // application can reach it.
    static const std::map<std::string, PFN_xrVoidFunction> table = {
#define FN(n) {"xr" #n, reinterpret_cast<PFN_xrVoidFunction>(&n)}
        FN(EnumerateInstanceExtensionProperties),
        FN(CreateInstance),
        FN(DestroyInstance),
        FN(GetInstanceProperties),
        FN(PollEvent),
        FN(ResultToString),
        FN(StructureTypeToString),
        FN(GetSystem),
        FN(GetSystemProperties),
        FN(EnumerateViewConfigurations),
        FN(EnumerateViewConfigurationViews),
        FN(EnumerateEnvironmentBlendModes),
        FN(GetOpenGLGraphicsRequirementsKHR),
        FN(CreateSession),
        FN(DestroySession),
        FN(BeginSession),
        FN(EndSession),
        FN(RequestExitSession),
        FN(EnumerateReferenceSpaces),
        FN(CreateReferenceSpace),
        FN(CreateActionSpace),
        FN(DestroySpace),
        FN(LocateSpace),
        FN(EnumerateSwapchainFormats),
        FN(CreateSwapchain),
        FN(DestroySwapchain),
        FN(EnumerateSwapchainImages),
        FN(AcquireSwapchainImage),
        FN(WaitSwapchainImage),
        FN(ReleaseSwapchainImage),
        FN(WaitFrame),
        FN(BeginFrame),
        FN(EndFrame),
        FN(LocateViews),
        FN(StringToPath),
        FN(PathToString),
        FN(CreateActionSet),
        FN(DestroyActionSet),
        FN(CreateAction),
        FN(DestroyAction),
        FN(SuggestInteractionProfileBindings),
        FN(AttachSessionActionSets),
        FN(GetCurrentInteractionProfile),
        FN(SyncActions),
        FN(GetActionStateBoolean),
        FN(GetActionStateFloat),
        FN(GetActionStateVector2f),
        FN(GetActionStatePose),
        FN(ApplyHapticFeedback),
        FN(StopHapticFeedback),
        FN(GetDisplayRefreshRateFB),
        FN(GetInstanceProcAddr),
#undef FN
    };
    if (!function) return XR_ERROR_VALIDATION_FAILURE;
    // A std::string must not be made from null, so a null name becomes the empty string, which is
    // not in the table.
    const std::string n = name ? name : "";
    // Without an instance only the calls that make one are to be had.
    if (instance == XR_NULL_HANDLE && n != "xrEnumerateInstanceExtensionProperties" && n != "xrCreateInstance" &&
        n != "xrEnumerateApiLayerProperties") {
        *function = nullptr;
        return XR_ERROR_HANDLE_INVALID;
    }
    // An unknown name gives a null pointer together with the error.
    auto it = table.find(n);
    *function = it == table.end() ? nullptr : it->second;
    return it == table.end() ? XR_ERROR_FUNCTION_UNSUPPORTED : XR_SUCCESS;
}

}  // namespace

extern "C" {

// The loader looks this function up by name, hence the C linkage and default visibility. Tags,
// versions and sizes are checked before other fields are read, since they show whether both sides
// agree on the layout.
__attribute__((visibility("default"))) XrResult xrNegotiateLoaderRuntimeInterface(const XrNegotiateLoaderInfo* loader,
                                                                                  XrNegotiateRuntimeRequest* request) {
    if (!loader || loader->structType != kLoaderInfo || loader->structVersion != 1 ||
        loader->structSize != sizeof(XrNegotiateLoaderInfo))
        return XR_ERROR_INITIALIZATION_FAILED;
    if (!request || request->structType != kRuntimeRequest || request->structVersion != 1 ||
        request->structSize != sizeof(XrNegotiateRuntimeRequest))
        return XR_ERROR_INITIALIZATION_FAILED;
    // The loader's range has to include 1, the version spoken here: 1 to 2 passes and 2 to 3
    // fails.
    if (loader->minInterfaceVersion > 1 || loader->maxInterfaceVersion < 1) return XR_ERROR_INITIALIZATION_FAILED;
    request->runtimeInterfaceVersion = 1;
    request->runtimeApiVersion = XR_CURRENT_API_VERSION;
    request->getInstanceProcAddr = &GetInstanceProcAddr;
    return XR_SUCCESS;
}

// Puts the device, the script and the recordings back to their defaults. The session, its queued
// events, the path handles and the suggested bindings are left alone. The refresh rate goes back
// without the change event that gxr_set_view would queue.
void gxr_reset() {
    State& st = S();
    st.profile = "/interaction_profiles/oculus/touch_controller";
    st.inputs.clear();
    st.poses.clear();
    st.eyeWidth = st.eyeHeight = 64;
    st.refreshRate = 72;
    st.ipd = 0.064f;
    st.hook = nullptr;
    st.script.clear();
    st.frames.clear();
    st.keep = 0;
    st.haptics.clear();
    st.ended = 0;
    st.failing.clear();
}

// XR_SUCCESS lifts the failure again; another result stays in force until it is lifted or the
// runtime is reset.
void gxr_fail_call(const char* call, XrResult result) {
    if (result == XR_SUCCESS)
        S().failing.erase(call);
    else
        S().failing[call] = result;
}

// Bindings are looked up under the new profile at once, while the application is told at its next
// focused SyncActions.
void gxr_set_profile(const char* profile) { S().profile = profile; }
void gxr_set_input(const char* path, float x, float y) { S().inputs[path] = {x, y}; }
void gxr_set_pose(const char* user, XrPosef pose, int tracked) { S().poses[user] = {pose, tracked != 0}; }
void gxr_set_view(int width, int height, float refreshRate, float ipd) {
    State& st = S();
    // The event carries the old rate, so it is queued before the fields below change. Without a
    // session there is nobody to tell, and the new rate is simply stored.
    if (st.session && refreshRate != st.refreshRate) {
        XrEventDataBuffer buffer{};
        auto* e = reinterpret_cast<XrEventDataDisplayRefreshRateChangedFB*>(&buffer);
        e->type = XR_TYPE_EVENT_DATA_DISPLAY_REFRESH_RATE_CHANGED_FB;
        e->fromDisplayRefreshRate = st.refreshRate;
        e->toDisplayRefreshRate = refreshRate;
        st.events.push_back(buffer);
    }
    // Swapchains already made keep their size; the new one shows in the recommended view size and
    // in the aspect LocateViews uses.
    st.eyeWidth = width;
    st.eyeHeight = height;
    st.refreshRate = refreshRate;
    st.ipd = ipd;
}
// The user pointer is handed back to the hook untouched, so what it points at must live until the
// hook is replaced or reset.
void gxr_set_frame_hook(void (*hook)(void*, int64_t), void* user) {
    S().hook = hook;
    S().hookUser = user;
}

void gxr_request_exit() {
    State& st = S();
    if (!st.session || st.exitRequested) return;
    // Set before gxr_take_off, which reads it for a session not running, and read later by
    // EndSession to choose EXITING over a return to READY. A second request does nothing.
    st.exitRequested = true;
    gxr_take_off();
}

void gxr_take_off() {
    State& st = S();
    if (!st.session) return;
    // Steps down from the state the application has polled: FOCUSED gives VISIBLE, SYNCHRONIZED
    // and then STOPPING, while VISIBLE starts at SYNCHRONIZED.
    if (st.state == XR_SESSION_STATE_FOCUSED) Queue(XR_SESSION_STATE_VISIBLE);
    if (st.state == XR_SESSION_STATE_FOCUSED || st.state == XR_SESSION_STATE_VISIBLE)
        Queue(XR_SESSION_STATE_SYNCHRONIZED);
    // A session that is not running cannot be stopped, so an exit request takes it straight to
    // EXITING, and a plain take-off queues nothing here.
    if (st.running)
        Queue(XR_SESSION_STATE_STOPPING);
    else if (st.exitRequested)
        Queue(XR_SESSION_STATE_EXITING);
}

void gxr_lose_session() {
    State& st = S();
    if (!st.session || st.lost) return;
    // PollEvent does not check for a lost session, so the application can still read this event
    // after its other calls have begun to fail.
    Queue(XR_SESSION_STATE_LOSS_PENDING);
    st.lost = true;
}

int gxr_session_state() { return int(S().state); }
int64_t gxr_frames_ended() { return S().ended; }
void gxr_keep_frames(int frames) { S().keep = frames; }
int gxr_image_frames() { return int(S().frames.size()); }

// Frame 0 is the oldest one kept. The pointer is good until that frame is dropped or the runtime
// is reset. Width and height are written just when an image is returned.
const unsigned char* gxr_eye_image(int frame, int eye, int* width, int* height) {
    State& st = S();
    if (frame < 0 || frame >= int(st.frames.size()) || eye < 0 || eye > 1) return nullptr;
    const Frame& f = st.frames[size_t(frame)];
    if (f.eyes[eye].empty()) return nullptr;
    *width = f.width[eye];
    *height = f.height[eye];
    return f.eyes[eye].data();
}

int gxr_haptic_count(const char* hand) { return int(S().haptics[hand].size()); }

// Returns 0 and leaves the outputs untouched when nothing was recorded for the hand.
int gxr_last_haptic(const char* hand, float* amplitude, float* frequency, int64_t* duration) {
    const std::vector<Haptic>& list = S().haptics[hand];
    if (list.empty()) return 0;
    *amplitude = list.back().amplitude;
    *frequency = list.back().frequency;
    *duration = list.back().duration;
    return 1;
}

// Gives one line for each binding, the action's name and then the path, such as "grab
// /user/hand/left/input/squeeze/value". The text is held in the state, so the pointer is good
// until the next call; copy it to keep it.
const char* gxr_suggested_bindings(const char* profile) {
    State& st = S();
    st.text.clear();
    auto it = st.suggested.find(Path(profile));
    if (it != st.suggested.end())
        for (auto& [action, binding] : it->second) st.text += action->name + " " + PathText(binding) + "\n";
    return st.text.c_str();
}
}
