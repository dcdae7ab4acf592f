/*
 * Answers store requests from one script per operation and logs each request as it is sent. The
 * public request methods pack their arguments into a SentRequest and hand it to Answer with the
 * matching script. Answer logs it, picks the reply and posts that to the queue with the reply's
 * delay, so results arrive through the same kind of handle as any store's.
 */
#include "engine/store/scripted_store.h"

namespace engine::store {

const char* OperationName(Operation operation) {
    switch (operation) {
        case Operation::Initialize: return "Initialize";
        case Operation::GetLoggedInUser: return "GetLoggedInUser";
        case Operation::GetEntries: return "GetEntries";
        case Operation::WriteEntry: return "WriteEntry";
        case Operation::GetAllAchievementProgress: return "GetAllAchievementProgress";
        case Operation::UnlockAchievement: return "UnlockAchievement";
        case Operation::AddAchievementCount: return "AddAchievementCount";
    }
    // Reached only by a value outside the listed enumerators; leaving out a default case lets
    // compilers warn when a new operation is not named here.
    return "Unknown";
}

ScriptedStore::ScriptedStore() = default;

// Sets only what the operations share; the request methods add their own arguments before calling
// Answer.
SentRequest ScriptedStore::Sent(Operation operation, const std::string& name) {
    SentRequest request;
    request.operation = operation;
    request.name = name;
    return request;
}

template <typename Payload>
Request<Payload> ScriptedStore::Answer(Script<Payload>& script, SentRequest request) {
    // Logged before the script runs, so a responder that sends more requests keeps the order.
    const std::size_t logged = sent_.size();
    // Copied rather than moved, because the request is read again below.
    sent_.push_back(request);
    ScriptedReply<Payload> reply;
    // Initialize is exempt, or the flag could never become true. A rejected request is still
    // logged but takes no reply from its script.
    if (rejectBeforeInitialize && !initialized_ && request.operation != Operation::Initialize) {
        reply = ErrorReply<Payload>(kErrorNotInitialized, "The platform core is not initialized");
    } else {
        reply = script.Next(request);
    }
    std::function<void()> before;
    // Checked here because the message is moved into the queue below.
    if (request.operation == Operation::Initialize && !reply.message.isError) {
        before = [this] { initialized_ = true; };
    }
    Request<Payload> handle = queue_.Post(std::move(reply.message), reply.delayFrames, std::move(before));
    // The id exists only once the answer is posted. The entry is found by index because a
    // responder may have grown the log: if this request is at 2 and the responder sends another at
    // 3, the id still goes to 2, where a reference could dangle after reallocation.
    sent_[logged].id = handle.id();
    return handle;
}

Request<NoPayload> ScriptedStore::Initialize() { return Answer(initialize, Sent(Operation::Initialize)); }

Request<User> ScriptedStore::GetLoggedInUser() { return Answer(loggedInUser, Sent(Operation::GetLoggedInUser)); }

Request<std::vector<LeaderboardEntry>> ScriptedStore::GetEntries(const std::string& board, std::int32_t count,
                                                                 LeaderboardFilter filter, LeaderboardStart start) {
    SentRequest request = Sent(Operation::GetEntries, board);
    request.count = count;
    request.filter = filter;
    request.start = start;
    return Answer(entries, std::move(request));
}

Request<LeaderboardUpdate> ScriptedStore::WriteEntry(const std::string& board, std::int64_t score, bool forceUpdate) {
    SentRequest request = Sent(Operation::WriteEntry, board);
    request.score = score;
    request.forceUpdate = forceUpdate;
    return Answer(writeEntry, std::move(request));
}

Request<std::vector<AchievementProgress>> ScriptedStore::GetAllAchievementProgress() {
    return Answer(achievementProgress, Sent(Operation::GetAllAchievementProgress));
}

Request<NoPayload> ScriptedStore::UnlockAchievement(const std::string& name) {
    return Answer(unlockAchievement, Sent(Operation::UnlockAchievement, name));
}

Request<AchievementUpdate> ScriptedStore::AddAchievementCount(const std::string& name, std::int64_t count) {
    SentRequest request = Sent(Operation::AddAchievementCount, name);
    request.addCount = count;
    return Answer(addAchievementCount, std::move(request));
}

// Returns copies in sending order, rejected requests included, and an empty list when there were
// none.
std::vector<SentRequest> ScriptedStore::SentOf(Operation operation) const {
    std::vector<SentRequest> of;
    for (const SentRequest& request : sent_) {
        if (request.operation == operation) of.push_back(request);
    }
    return of;
}

}  // namespace engine::store
