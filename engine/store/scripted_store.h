#pragma once
// A store for tests: every operation answers what the test chose (a payload, or an error with a
// code and text, after a delay in frames), and every request is logged as it was sent.
#include "engine/store/store.h"

#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace engine::store {

enum class Operation : std::int32_t {
    Initialize = 0,
    GetLoggedInUser = 1,
    GetEntries = 2,
    WriteEntry = 3,
    GetAllAchievementProgress = 4,
    UnlockAchievement = 5,
    AddAchievementCount = 6,
};

const char* OperationName(Operation operation);

// One request as it was sent; fields that the operation does not take stay default.
struct SentRequest {
    RequestId id = 0;
    Operation operation = Operation::Initialize;
    std::string name;  // board or achievement
    std::int32_t count = 0;
    LeaderboardFilter filter = LeaderboardFilter::None;
    LeaderboardStart start = LeaderboardStart::Top;
    std::int64_t score = 0;
    bool forceUpdate = false;
    std::int64_t addCount = 0;
};

template <typename Payload>
struct ScriptedReply {
    Message<Payload> message;
    int delayFrames = 0;
};

template <typename Payload>
ScriptedReply<Payload> Reply(Payload payload, int delayFrames = 0) {
    return {Success<Payload>(std::move(payload)), delayFrames};
}

template <typename Payload>
ScriptedReply<Payload> ErrorReply(std::int32_t code, std::string text, int delayFrames = 0) {
    return {Failure<Payload>(code, std::move(text)), delayFrames};
}

// The answers of one operation: queued replies first, one per request in order; then the
// responder, when set; then the fallback (success with an empty payload unless changed).
template <typename Payload>
struct Script {
    std::deque<ScriptedReply<Payload>> queued;
    std::function<ScriptedReply<Payload>(const SentRequest&)> responder;
    ScriptedReply<Payload> fallback;

    void Push(ScriptedReply<Payload> reply) { queued.push_back(std::move(reply)); }
    ScriptedReply<Payload> Next(const SentRequest& request) {
        if (!queued.empty()) {
            ScriptedReply<Payload> reply = std::move(queued.front());
            queued.pop_front();
            return reply;
        }
        if (responder) return responder(request);
        return fallback;
    }
};

class ScriptedStore : public Store {
public:
    ScriptedStore();

    Request<NoPayload> Initialize() override;
    bool IsInitialized() const override { return initialized_; }
    Request<User> GetLoggedInUser() override;
    Request<std::vector<LeaderboardEntry>> GetEntries(const std::string& board, std::int32_t count,
                                                      LeaderboardFilter filter, LeaderboardStart start) override;
    Request<LeaderboardUpdate> WriteEntry(const std::string& board, std::int64_t score, bool forceUpdate) override;
    Request<std::vector<AchievementProgress>> GetAllAchievementProgress() override;
    Request<NoPayload> UnlockAchievement(const std::string& name) override;
    Request<AchievementUpdate> AddAchievementCount(const std::string& name, std::int64_t count) override;
    int Pump() override { return queue_.Pump(); }

    // Skips the initialisation answer, as if it had succeeded (or failed) earlier.
    void SetInitialized(bool initialized) { initialized_ = initialized; }
    // Like the real backends, requests other than Initialize answer kErrorNotInitialized while the
    // store is not initialised. Off lets a test script answers regardless.
    bool rejectBeforeInitialize = true;

    Script<NoPayload> initialize;
    Script<User> loggedInUser;
    Script<std::vector<LeaderboardEntry>> entries;
    Script<LeaderboardUpdate> writeEntry;
    Script<std::vector<AchievementProgress>> achievementProgress;
    Script<NoPayload> unlockAchievement;
    Script<AchievementUpdate> addAchievementCount;

    const std::vector<SentRequest>& sent() const { return sent_; }
    std::vector<SentRequest> SentOf(Operation operation) const;
    void ClearSent() { sent_.clear(); }
    std::size_t pending() const { return queue_.pending(); }

private:
    static SentRequest Sent(Operation operation, const std::string& name = {});
    template <typename Payload>
    Request<Payload> Answer(Script<Payload>& script, SentRequest request);

    AnswerQueue queue_;
    std::vector<SentRequest> sent_;
    bool initialized_ = false;
};

}  // namespace engine::store
