/*
 * Records what a device reported in each frame, packs it into a checksummed byte string, and plays
 * it back while comparing hashes of the game's state. XrRecorder gathers a frame from the device's
 * observer and takes hashes at the end of frames; EncodeRecording and ParseRecording convert to
 * and from bytes. On replay, ReplayClock supplies the recorded times and ReplayXr the recorded
 * inputs. Each keeps its own position in the frames, so both must advance once per frame to stay
 * together. The encoder and the parser must agree on the order and size of each field.
 */
#include "engine/xr/xr_recording.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/io/files.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "gridiron_build_id.h"

namespace engine::xr {
namespace {

// There is no terminating zero, so sizeof is exactly the length written and compared.
constexpr char kMagic[8] = {'G', 'R', 'I', 'D', 'R', 'E', 'C', '\n'};

// Passing an earlier result as `h` continues that hash: Fnv(b, Fnv(a)) equals the hash of a
// followed by b. Empty input returns `h` unchanged, and the multiplication wraps at 64 bits.
uint64_t Fnv(std::string_view bytes, uint64_t h = 1469598103934665603ull) {
    for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
    return h;
}

// A frame is a fixed row of numbers; each is written only when it differs from the frame before.
// Format 2 added the physics step as the last number.
constexpr int kDoubles = 2;  // frame time, real time
// Two stick axes, two triggers, three for position and four for rotation.
constexpr int kControllerFloats = 11;
// 2 * 11 + 7 for the head + 1 for the physics step = 30. With the two doubles that makes 32 slots,
// one for each bit of a frame's mask.
constexpr int kFloats = 2 * kControllerFloats + 7 + 1;
// The step has to stay last in the row: format 1 leaves it out simply by stopping one float
// earlier.
constexpr int kStepSlot = kFloats - 1;

constexpr int FloatsIn(uint32_t format) { return format >= 2 ? kFloats : kFloats - 1; }
constexpr int SlotsIn(uint32_t format) { return kDoubles + FloatsIn(format); }
// Format 2 uses 32 slots, and shifting a 32-bit one by 32 is undefined, so that case is spelled
// out. Format 1 has 31 slots and gives 0x7FFFFFFF.
constexpr uint32_t AllSlots(uint32_t format) {
    return SlotsIn(format) == 32 ? ~0u : (1u << SlotsIn(format)) - 1;
}
// One more number in the row would need a wider mask in both the encoder and the parser.
static_assert(SlotsIn(kRecordingFormat) <= 32);

// This order is part of the file format, with the rotation's w first. SetControllerFloats must
// read it back the same way.
void ControllerFloats(const ControllerState& c, float* out) {
    const float values[kControllerFloats] = {c.thumbstick.x, c.thumbstick.y, c.indexTrigger, c.gripTrigger,
                                             c.position.x,   c.position.y,   c.position.z,   c.rotation.w,
                                             c.rotation.x,   c.rotation.y,   c.rotation.z};
    std::memcpy(out, values, sizeof values);
}

void SetControllerFloats(ControllerState& c, const float* in) {
    c.thumbstick = {in[0], in[1]};
    c.indexTrigger = in[2];
    c.gripTrigger = in[3];
    c.position = {in[4], in[5], in[6]};
    c.rotation = Quaternion(in[7], in[8], in[9], in[10]);
}

// Fills the whole row whatever the format: left at 0, right at 11, head at 22, step at 29. The
// caller decides how many floats count.
void Floats(const RecordedFrame& f, float* out) {
    ControllerFloats(f.left, out);
    ControllerFloats(f.right, out + kControllerFloats);
    const HeadPose& h = f.head;
    const float head[7] = {h.position.x, h.position.y, h.position.z, h.rotation.w,
                           h.rotation.x, h.rotation.y, h.rotation.z};
    std::memcpy(out + 2 * kControllerFloats, head, sizeof head);
    out[kStepSlot] = f.fixedStep;
}

void SetFloats(RecordedFrame& f, const float* in) {
    SetControllerFloats(f.left, in);
    SetControllerFloats(f.right, in + kControllerFloats);
    const float* h = in + 2 * kControllerFloats;
    f.head.position = {h[0], h[1], h[2]};
    f.head.rotation = Quaternion(h[3], h[4], h[5], h[6]);
    f.fixedStep = in[kStepSlot];
}

// Uses bits 0 to 4, so the right controller can be packed five bits higher in the same 16-bit
// word.
uint16_t ControllerFlags(const ControllerState& c) {
    return uint16_t(c.buttonOne | c.buttonTwo << 1 | c.thumbstickPress << 2 | c.menu << 3 | c.tracked << 4);
}

// Looks at the low five bits only, so the right controller's flags can be passed shifted down but
// unmasked.
void SetControllerFlags(ControllerState& c, unsigned flags) {
    c.buttonOne = flags & 1;
    c.buttonTwo = flags & 2;
    c.thumbstickPress = flags & 4;
    c.menu = flags & 8;
    c.tracked = flags & 16;
}

// Appends values as their raw bytes in memory, so the byte order is the machine's. Strings get a
// 32-bit length in front.
class Writer {
public:
    template <class T>
    void Put(T value) {
        char bytes[sizeof(T)];
        std::memcpy(bytes, &value, sizeof(T));
        out.append(bytes, sizeof(T));
    }
    void PutString(std::string_view s) {
        Put(uint32_t(s.size()));
        out.append(s);
    }
    std::string out;
};

// Reads from the front; any read past the end marks the whole read as failed.
class Reader {
public:
    // Keeps a view, not a copy, so the bytes must outlive the reader. A failed read empties the
    // view, which makes later reads fail too and return zero or empty values; callers can
    // therefore read on and test ok() afterwards.
    explicit Reader(std::string_view bytes) : rest_(bytes) {}
    template <class T>
    T Get() {
        T value{};
        if (rest_.size() < sizeof(T)) {
            ok_ = false;
            rest_ = {};
            return value;
        }
        std::memcpy(&value, rest_.data(), sizeof(T));
        rest_.remove_prefix(sizeof(T));
        return value;
    }
    std::string GetString() {
        const uint32_t size = Get<uint32_t>();
        if (size > rest_.size()) {
            ok_ = false;
            rest_ = {};
            return {};
        }
        std::string s(rest_.substr(0, size));
        rest_.remove_prefix(size);
        return s;
    }
    // A count of items of at least `minBytes` each that the bytes left can hold.
    uint32_t GetCount(std::size_t minBytes) {
        const uint32_t n = Get<uint32_t>();
        // Checking the count against the bytes left keeps a corrupt count from causing a huge
        // reserve. With 100 bytes left and items of at least 7, 14 is accepted and 15 fails.
        if (n > rest_.size() / minBytes) {
            ok_ = false;
            rest_ = {};
            return 0;
        }
        return n;
    }
    bool ok() const { return ok_; }
    std::size_t left() const { return rest_.size(); }

private:
    std::string_view rest_;
    bool ok_ = true;
};

// Comparing bits rather than values keeps a change from 0.0 to -0.0, which == would call equal, so
// decoding gives back exactly the recorded number.
template <class T>
bool SameBits(T a, T b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

}  // namespace

std::string BuildName() { return GRIDIRON_BUILD_NAME; }

// A name's position here is its bit in a recorded frame's `buttons`, for the recorder and the
// replay alike, so reordering changes what existing recordings mean. The six default names and
// slow motion take bits 0 to 6, which fits the single byte stored.
const std::vector<std::string>& RecordedButtons() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> all;
        for (const ButtonBinding& b : DefaultButtonBindings())
            if (std::find(all.begin(), all.end(), b.button) == all.end()) all.push_back(b.button);
        // Slow motion changes the game's clock, so a run that used it replays only with it.
        all.push_back(SLOW_MOTION_BUTTON);
        return all;
    }();
    return names;
}

// Writes the magic, format, header and files, then the frames, the state checks and a checksum. A
// frame equal to the one before costs 7 bytes (mask 4, flags 2, buttons 1); the first frame in
// format 2 costs 7 + 2 * 8 + 30 * 4 = 143.
std::string EncodeRecording(const Recording& r, uint32_t format) {
    const int floats = FloatsIn(format);
    Writer w;
    w.out.append(kMagic, sizeof kMagic);
    w.Put(format);
    w.PutString(r.build);
    w.Put(r.seed);
    w.PutString(r.scene);
    w.Put(uint32_t(r.files.size()));
    for (const auto& [name, bytes] : r.files) {
        w.PutString(name);
        w.PutString(bytes);
    }
    w.Put(int32_t(r.checkInterval));
    w.Put(uint32_t(r.frames.size()));
    RecordedFrame previous;
    bool first = true;
    for (const RecordedFrame& f : r.frames) {
        float now[kFloats], before[kFloats];
        Floats(f, now);
        Floats(previous, before);
        uint32_t mask = 0;
        // The first frame writes every slot, even those equal to the defaults, because the parser
        // refuses a first frame without a full mask.
        if (first || !SameBits(f.deltaTime, previous.deltaTime)) mask |= 1u;
        if (first || !SameBits(f.realtime, previous.realtime)) mask |= 2u;
        for (int i = 0; i < floats; ++i)
            if (first || !SameBits(now[i], before[i])) mask |= 1u << (kDoubles + i);
        w.Put(mask);
        // Left takes bits 0 to 4, right 5 to 9 and the head's tracking bit 10. Flags and buttons
        // are written every frame, outside the mask.
        w.Put(uint16_t(ControllerFlags(f.left) | ControllerFlags(f.right) << 5 | f.head.tracked << 10));
        w.Put(uint8_t(f.buttons));
        if (mask & 1u) w.Put(f.deltaTime);
        if (mask & 2u) w.Put(f.realtime);
        // The values must follow in ascending bit order, since the mask is all the parser has to
        // tell which ones are present.
        for (int i = 0; i < floats; ++i)
            if (mask & (1u << (kDoubles + i))) w.Put(now[i]);
        previous = f;
        first = false;
    }
    w.Put(uint32_t(r.checks.size()));
    for (const StateCheck& c : r.checks) {
        w.Put(int32_t(c.frame));
        w.Put(c.hash);
    }
    // The hash is computed before Put appends it, so it covers everything from the magic on but
    // not itself.
    w.Put(Fnv(w.out));
    // `out` is a member of a local, which a plain return would copy; the move avoids that.
    return std::move(w.out);
}

std::optional<Recording> ParseRecording(std::string_view bytes, std::string* error) {
    auto fail = [&](std::string why) -> std::optional<Recording> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    if (bytes.size() < sizeof kMagic || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)
        return fail("not a Gridiron recording");
    // Room for the format (4) and the checksum (8). This also keeps the subtraction of 8 below
    // from reaching into the magic.
    if (bytes.size() < sizeof kMagic + 4 + 8) return fail("truncated");
    uint64_t sum = 0;
    std::memcpy(&sum, bytes.data() + bytes.size() - 8, 8);
    const std::string_view body = bytes.substr(0, bytes.size() - 8);
    // The checksum is tested before any field is read, so accidental damage is reported here; the
    // later checks catch contents that are inconsistent although the sum matches.
    if (Fnv(body) != sum) return fail("truncated or corrupt (its checksum does not match)");

    Reader in(body.substr(sizeof kMagic));
    Recording r;
    const uint32_t format = in.Get<uint32_t>();
    if (format < 1 || format > kRecordingFormat)
        return fail("recording format " + std::to_string(format) + " is not known to this build");
    const int floats = FloatsIn(format);
    r.build = in.GetString();
    r.seed = in.Get<uint32_t>();
    r.scene = in.GetString();
    // Each file takes at least 8 bytes: the length prefixes of its name and its content.
    const uint32_t files = in.GetCount(8);
    for (uint32_t i = 0; i < files && in.ok(); ++i) {
        std::string name = in.GetString();
        std::string content = in.GetString();
        r.files.emplace_back(std::move(name), std::move(content));
    }
    r.checkInterval = in.Get<int32_t>();
    // The smallest frame is 7 bytes: mask, flags and buttons with no changed value.
    const uint32_t frames = in.GetCount(7);
    r.frames.reserve(frames);
    // Declared outside the loop so that slots missing from a mask keep the previous frame's value.
    // In format 1 no step is ever read, so `fixedStep` stays at its default.
    RecordedFrame f;
    for (uint32_t i = 0; i < frames && in.ok(); ++i) {
        const uint32_t mask = in.Get<uint32_t>();
        const uint16_t flags = in.Get<uint16_t>();
        f.buttons = in.Get<uint8_t>();
        // Nothing comes before the first frame, so an absent slot would silently take a default
        // value.
        if (i == 0 && mask != AllSlots(format)) return fail("corrupt (first frame incomplete)");
        // This matters for format 1, where bit 31 has no slot; in format 2 every bit is valid.
        if (mask & ~AllSlots(format)) return fail("corrupt (frame " + std::to_string(i) + ")");
        if (mask & 1u) f.deltaTime = in.Get<double>();
        if (mask & 2u) f.realtime = in.Get<double>();
        float values[kFloats];
        // Starts from the previous frame's row, then overwrites only the slots the mask names.
        Floats(f, values);
        for (int k = 0; k < floats; ++k)
            if (mask & (1u << (kDoubles + k))) values[k] = in.Get<float>();
        // A number the game could not use (a hand at NaN, time running back) is no recording's.
        for (float v : values)
            if (!std::isfinite(v))
                return fail("corrupt (a number that is not finite in frame " + std::to_string(i) + ")");
        if (!std::isfinite(f.deltaTime) || !std::isfinite(f.realtime) || f.deltaTime < 0)
            return fail("corrupt (frame " + std::to_string(i) + "'s time)");
        // The engine would step a tiny step millions of times a frame, and none at all below zero.
        if (!(values[kStepSlot] >= kMinRecordedStep && values[kStepSlot] <= kMaxRecordedStep))
            return fail(fmt::format("corrupt (frame {}'s physics step {} s is not between {} and {} s)", i,
                                    values[kStepSlot], kMinRecordedStep, kMaxRecordedStep));
        SetFloats(f, values);
        SetControllerFlags(f.left, flags);
        SetControllerFlags(f.right, flags >> 5);
        f.head.tracked = flags & (1u << 10);
        r.frames.push_back(f);
    }
    // A check is 12 bytes: a 32-bit frame and a 64-bit hash.
    const uint32_t checks = in.GetCount(12);
    for (uint32_t i = 0; i < checks && in.ok(); ++i) {
        StateCheck c;
        c.frame = in.Get<int32_t>();
        c.hash = in.Get<uint64_t>();
        r.checks.push_back(c);
    }
    // One test here covers all the reads above, since a failure sticks. It comes before the test
    // for leftover bytes because a failed reader has none left.
    if (!in.ok()) return fail("truncated inside its data");
    if (in.left() != 0) return fail("corrupt (" + std::to_string(in.left()) + " bytes past its end)");
    if (r.checkInterval < 0) return fail("corrupt (negative check interval)");
    // A check's frame counts the frames finished when it was taken, so it may equal the number of
    // frames: 600 frames allow a check at 600. The order must not go down, because playback walks
    // the checks forward only.
    for (std::size_t i = 0; i < r.checks.size(); ++i)
        if (r.checks[i].frame < 0 || r.checks[i].frame > int(r.frames.size()) ||
            (i > 0 && r.checks[i].frame < r.checks[i - 1].frame))
            return fail("corrupt (state check " + std::to_string(i) + " out of order)");
    return r;
}

bool CheckBuild(const Recording& recording, std::string* error) {
    if (recording.build == BuildName()) return true;
    if (error) *error = "recorded by build " + recording.build + ", this is build " + BuildName();
    return false;
}

// Reading, parsing and the build check all write to the same `why`, and each runs only if the one
// before succeeded, so the message names the step that failed.
std::optional<Recording> LoadRecording(const std::filesystem::path& path, std::string* error) {
    std::string why;
    std::optional<std::string> bytes = io::ReadFile(path, &why);
    std::optional<Recording> recording;
    if (bytes) recording = ParseRecording(*bytes, &why);
    if (recording && !CheckBuild(*recording, &why)) recording.reset();
    if (!recording && error) *error = "cannot replay " + path.string() + ": " + why;
    return recording;
}

// Chains the frame count, the game time and each object with a rigidbody or collider into one
// hash. Objects are taken in the engine's order and floats by their exact bits, so a different
// order or the smallest drift gives a different result.
uint64_t StateHash(const Engine& engine) {
    uint64_t h = Fnv({});
    auto mix = [&h](const auto& value) { h = Fnv({reinterpret_cast<const char*>(&value), sizeof value}, h); };
    mix(Time::frameCount);
    mix(Time::time);
    for (const auto& object : engine.objects()) {
        if (!object->GetComponent<Rigidbody>() && !object->GetComponent<Collider>()) continue;
        h = Fnv(object->name, h);
        mix(object->activeInHierarchy());
        const Vector3 p = object->transform().position();
        const Quaternion q = object->transform().rotation();
        // Hashing reads raw memory, and a plain float array has no padding bytes whose contents
        // could vary between runs.
        const float values[7] = {p.x, p.y, p.z, q.w, q.x, q.y, q.z};
        mix(values);
    }
    return h;
}

// ---------------------------------------------------------------------------------------------
// Recording

XrRecorder::XrRecorder(Recording header, const RecordingClock& clock) : recording_(std::move(header)), clock_(clock) {
    recording_.frames.clear();
    recording_.checks.clear();
}

// Clears the observer because it captures this recorder. The device is reached through a raw
// pointer, so it must still be alive here; the engine is used only if one exists.
XrRecorder::~XrRecorder() {
    if (device_) device_->SetInputObserver(nullptr);
    if (engine_ && Engine::Exists()) engine_->RemoveSystem(*this);
}

void XrRecorder::Install(Engine& engine, XrDevice& device) {
    engine_ = &engine;
    device_ = &device;
    engine.AddSystem(*this);
    device.SetInputObserver([this](const XrDevice& d) { Observe(d); });
}

// The step is kept until Observe stores it with the frame. The replay's Checker sets it in
// BeginFrame too, so both sides handle it at the same point of the frame.
void XrRecorder::BeginFrame() { step_ = Time::fixedDeltaTime; }

// Runs from the device's PollInput, right after the inputs are read, and adds one frame per call.
void XrRecorder::Observe(const XrDevice& device) {
    RecordedFrame& f = recording_.frames.emplace_back();
    f.deltaTime = clock_.last();
    f.realtime = clock_.Realtime();
    f.fixedStep = step_;
    f.left = device.controller(Side::Left);
    f.right = device.controller(Side::Right);
    f.head = device.head();
    const std::vector<std::string>& names = RecordedButtons();
    for (std::size_t i = 0; i < names.size(); ++i)
        if (device.IsHeld(names[i])) f.buttons |= 1u << i;
}

void XrRecorder::EndOfFrame() {
    const int n = frames();
    // An interval of 0 turns the periodic checks off. An interval of 60 takes them after 60, 120,
    // 180 frames and so on.
    if (recording_.checkInterval > 0 && n > 0 && n % recording_.checkInterval == 0)
        recording_.checks.push_back({n, StateHash(*engine_)});
}

// Works on a copy, so recording can continue afterwards. A closing check is added unless the last
// one is already for this frame: 130 frames at an interval of 60 give checks at 60, 120 and 130.
// Before Install there is no engine to hash, so none is added.
Recording XrRecorder::Finish() {
    Recording done = recording_;
    if (engine_ && (done.checks.empty() || done.checks.back().frame != frames()))
        done.checks.push_back({frames(), StateHash(*engine_)});
    return done;
}

bool XrRecorder::Write(const std::filesystem::path& path, std::string* error) {
    return io::ReplaceFileAtomically(path, EncodeRecording(Finish()), error);
}

// ---------------------------------------------------------------------------------------------
// Playback

double ReplayClock::Advance() {
    // Returns the frame's recorded delta. Past the end the index stays on the last frame, so its
    // delta repeats; an empty recording gives 0.
    const std::vector<RecordedFrame>& frames = recording_.frames;
    if (frames.empty()) return 0;
    const RecordedFrame& f = frames[std::min(next_, frames.size() - 1)];
    ++next_;
    // `next_` has already moved on, so the test holds while `f` was a frame not yet played. With
    // three frames, the fourth call has `next_` at 4 and adds the last delta to the real time
    // instead of repeating it.
    realtime_ = next_ <= frames.size() ? f.realtime : realtime_ + f.deltaTime;
    return f.deltaTime;
}

struct ReplayXr::Checker final : System {
    Checker(ReplayXr& xr, Engine& engine) : xr(xr), engine(engine) {}
    // The recorded step, before the frame's physics steps: the game's own choice of step (a
    // headset's display rate the replay's device does not have) is the recording's.
    void BeginFrame() override {
        // ReadInputs has not advanced `next_` yet at this point, so it still names the frame about
        // to be played. After the last frame the step is left alone.
        if (!xr.finished()) Time::fixedDeltaTime = xr.recording_.frames[xr.next_].fixedStep;
    }
    void EndOfFrame() override { xr.CheckFrame(engine); }
    ReplayXr& xr;
    Engine& engine;
};

namespace {
DeviceInfo ReplayInfo() {
    DeviceInfo info;
    info.deviceName = "Replay";
    info.processorType = "Replay";
    return info;
}
}  // namespace

ReplayXr::ReplayXr(const Recording& recording) : XrDevice(ReplayInfo()), recording_(recording) {}

ReplayXr::~ReplayXr() {
    // The engine must let go of the checker before the member that owns it is destroyed.
    if (checker_ && Engine::Exists()) checker_->engine.RemoveSystem(*checker_);
}

void ReplayXr::Install(Engine& engine) {
    XrDevice::Install(engine);
    checker_ = std::make_unique<Checker>(*this, engine);
    engine.AddSystem(*checker_);
}

void ReplayXr::ReadInputs(ControllerState& left, ControllerState& right, HeadPose& head) {
    // After the last frame everything returns to defaults, so no button or stick stays held from
    // the recording.
    if (finished()) {
        left = right = ControllerState{};
        head = HeadPose{};
        buttons_ = 0;
        return;
    }
    const RecordedFrame& f = recording_.frames[next_++];
    left = f.left;
    right = f.right;
    head = f.head;
    buttons_ = f.buttons;
}

// Answers from the recorded bits and ignores the button bindings. A name outside RecordedButtons
// is never held.
bool ReplayXr::IsHeld(std::string_view button) const {
    const std::vector<std::string>& names = RecordedButtons();
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == button) return buttons_ & (1u << i);
    return false;
}

// Passes over checks for frames already behind, then compares at most one check for the current
// frame. Each compared check is consumed, so a second call in the same frame does not count it
// twice.
void ReplayXr::CheckFrame(const Engine& engine) {
    while (nextCheck_ < recording_.checks.size() && recording_.checks[nextCheck_].frame < framesPlayed()) ++nextCheck_;
    if (nextCheck_ >= recording_.checks.size() || recording_.checks[nextCheck_].frame != framesPlayed()) return;
    const StateCheck& check = recording_.checks[nextCheck_++];
    const uint64_t hash = StateHash(engine);
    if (hash == check.hash) {
        // Matches still count after a divergence, but `lastSameFrame_` stops there, and only the
        // first differing check and its hash are kept.
        ++checksPassed_;
        if (!divergence_) lastSameFrame_ = check.frame;
    } else if (!divergence_) {
        divergence_ = check;
        divergedHash_ = hash;
    }
}

// Compares a check still due for the current frame first. A check that was skipped or not reached
// leaves the count short, so the result is false even when no hash differed; a recording without
// checks gives true.
bool ReplayXr::CheckEnd(const Engine& engine) {
    CheckFrame(engine);
    return !divergence_ && checksPassed_ == int(recording_.checks.size());
}

}  // namespace engine::xr
