#pragma once
// The VR store's platform service as the game sees it: every request returns a handle at once and
// its answer arrives later, on the main thread, when the frame loop pumps the store.
//
// Lifetime of completion handlers: a handler runs during a later Pump(), possibly many frames after
// the request, so it must not capture anything that can be gone by then. Components capture an
// engine::Ref to themselves and return when it reads empty; static records are always safe.
// Request::Cancel() drops a handler that is no longer wanted. A handler whose backend is destroyed
// before answering is simply never called.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace engine::store {

using RequestId = std::uint64_t;

// Error codes the backends answer with. Only kErrorNoEntry carries a meaning callers rely on.
constexpr std::int32_t kErrorNotInitialized = 1001;
constexpr std::int32_t kErrorInvalidArgument = 1002;
constexpr std::int32_t kErrorDatabase = 1003;
constexpr std::int32_t kErrorNoApplicationId = 1004;
constexpr std::int32_t kErrorUnknownBoard = 12070;
constexpr std::int32_t kErrorUnknownAchievement = 12071;
constexpr std::int32_t kErrorNotCounting = 12072;
constexpr std::int32_t kErrorNoEntry = 12074;  // a centred read for a viewer without an entry

struct User {
    std::uint64_t id = 0;
    std::string name;  // public user name, UTF-8
};

struct LeaderboardEntry {
    std::int32_t rank = 0;  // 1-based
    User user;
    std::int64_t score = 0;
};

enum class LeaderboardFilter : std::int32_t { None = 0, Friends = 1 };
enum class LeaderboardStart : std::int32_t { Top = 0, CenteredOnViewer = 1 };

struct LeaderboardUpdate {
    bool didUpdate = false;  // false when the board kept a better score
};

struct AchievementProgress {
    std::string name;
    bool unlocked = false;
    std::int64_t count = 0;  // counting achievements only
};

struct AchievementUpdate {
    std::string name;
    bool justUnlocked = false;  // true only for the update that reached the target
};

struct NoPayload {};

// The answer to one request. On error `code` and `text` say why and `payload` is default.
template <typename Payload>
struct Message {
    RequestId requestId = 0;
    bool isError = false;
    std::int32_t code = 0;
    std::string text;
    Payload payload{};
};

template <typename Payload>
using Handler = std::function<void(const Message<Payload>&)>;

template <typename Payload>
Message<Payload> Success(Payload payload = {}) {
    Message<Payload> message;
    message.payload = std::move(payload);
    return message;
}

template <typename Payload>
Message<Payload> Failure(std::int32_t code, std::string text) {
    Message<Payload> message;
    message.isError = true;
    message.code = code;
    message.text = std::move(text);
    return message;
}

// Where a request's handler waits for its answer; shared by the handle and the backend's queue.
template <typename Payload>
struct HandlerSlot {
    Handler<Payload> handler;
};

// The handle a request returns. Attach one handler before the next pump; an answer that finds no
// handler is dropped (fire-and-forget requests simply ignore the handle).
template <typename Payload>
class Request {
public:
    Request() = default;
    Request(RequestId id, std::shared_ptr<HandlerSlot<Payload>> slot) : id_(id), slot_(std::move(slot)) {}

    RequestId id() const { return id_; }
    bool valid() const { return slot_ != nullptr; }

    // Replaces any handler attached before.
    const Request& OnComplete(Handler<Payload> handler) const {
        if (slot_) slot_->handler = std::move(handler);
        return *this;
    }
    void Cancel() const {
        if (slot_) slot_->handler = nullptr;
    }

private:
    RequestId id_ = 0;
    std::shared_ptr<HandlerSlot<Payload>> slot_;
};

// Holds answers until their pump comes. An answer posted with delay d is delivered by the
// (d+1)-th pump after it was posted, so never inside the call that made the request. Answers due
// at the same pump are delivered in the order they were posted.
class AnswerQueue {
public:
    template <typename Payload>
    Request<Payload> Post(Message<Payload> message, int delayFrames = 0, std::function<void()> beforeHandler = {}) {
        const RequestId id = nextId_++;
        auto slot = std::make_shared<HandlerSlot<Payload>>();
        message.requestId = id;
        Enqueue(delayFrames, [slot, message = std::move(message), before = std::move(beforeHandler)] {
            if (before) before();
            if (slot->handler) {
                // Moved out first so a handler that cancels or re-attaches itself stays safe.
                Handler<Payload> handler = std::move(slot->handler);
                slot->handler = nullptr;
                handler(message);
            }
        });
        return Request<Payload>(id, std::move(slot));
    }

    // Delivers every answer due now. Answers posted by handlers wait for a later pump. A nested
    // call from inside a handler does nothing; a handler that throws is logged as one error line
    // and the answers behind it are still delivered. A handler must not destroy the queue's
    // backend. Returns how many answers were delivered.
    int Pump();

    std::size_t pending() const { return items_.size(); }
    void Clear() { items_.clear(); }

private:
    struct Item {
        std::uint64_t duePump;
        std::function<void()> deliver;
    };
    void Enqueue(int delayFrames, std::function<void()> deliver);

    std::deque<Item> items_;
    std::uint64_t pumps_ = 0;
    RequestId nextId_ = 1;
    bool pumping_ = false;
};

// The service. Both backends keep their own queue; Pump() delivers what is due.
class Store {
public:
    virtual ~Store() = default;

    virtual Request<NoPayload> Initialize() = 0;
    // True once a successful initialisation answer has been delivered.
    virtual bool IsInitialized() const = 0;
    virtual Request<User> GetLoggedInUser() = 0;
    virtual Request<std::vector<LeaderboardEntry>> GetEntries(const std::string& board, std::int32_t count,
                                                              LeaderboardFilter filter, LeaderboardStart start) = 0;
    // Without forceUpdate the board keeps the better of the stored and the new score.
    virtual Request<LeaderboardUpdate> WriteEntry(const std::string& board, std::int64_t score, bool forceUpdate) = 0;
    virtual Request<std::vector<AchievementProgress>> GetAllAchievementProgress() = 0;
    virtual Request<NoPayload> UnlockAchievement(const std::string& name) = 0;
    virtual Request<AchievementUpdate> AddAchievementCount(const std::string& name, std::int64_t count) = 0;

    // Delivers the answers due this frame; the loop calls it once per frame.
    virtual int Pump() = 0;
};

// The backend the game talks to, chosen by the application at start-up; null when there is none.
// Not owned: whoever sets it keeps it alive and clears it before destroying it.
void SetService(Store* store);
Store* Service();

}  // namespace engine::store
