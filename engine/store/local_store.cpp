/*
 * Carries out each store request at once as a synchronous database call and posts the finished
 * message to the answer queue, where it waits for a later pump. Requests other than Initialize go
 * through Run, which holds them back until the initialized flag is set. That flag changes in the
 * callback posted with a successful Initialize answer, so opening the database is not enough by
 * itself.
 */
#include "engine/store/local_store.h"

#include <cstdlib>
#include <utility>

#include "engine/io/folders.h"

namespace engine::store {

LocalStoreSettings DefaultLocalStoreSettings(const Catalog& catalog) {
    LocalStoreSettings settings;
    settings.database = io::DataFolder() / "store.db";
    const char* applicationId = std::getenv("GRIDIRON_APP_ID");
    // The pointer is tested before it is read, and a variable set to an empty string counts as
    // unset.
    settings.applicationId = applicationId && *applicationId ? applicationId : "gridiron-local";
    settings.catalog = catalog;
    return settings;
}

LocalStore::LocalStore(LocalStoreSettings settings) : settings_(std::move(settings)) {}

template <typename Payload, typename Work>
Request<Payload> LocalStore::Run(Work&& work) {
    if (!initialized_) {
        return queue_.Post(Failure<Payload>(kErrorNotInitialized, "The platform core is not initialized"));
    }
    // The work finishes before Run returns, which the callers' lambdas rely on: they capture
    // parameters by reference, and deferring them would leave those references dangling.
    return queue_.Post(work());
}

Request<NoPayload> LocalStore::Initialize() {
    // A second call made while the first answer is still queued finds the database open and
    // succeeds without opening it again.
    if (initialized_ || database_.isOpen())
        return queue_.Post(Success<NoPayload>(), 0, [this] { initialized_ = true; });
    Message<NoPayload> opened = database_.Open(settings_);
    std::function<void()> onDelivery;
    // After a failed open the callback stays empty, so later requests are still refused.
    if (!opened.isError) onDelivery = [this] { initialized_ = true; };
    return queue_.Post(std::move(opened), 0, std::move(onDelivery));
}

Request<User> LocalStore::GetLoggedInUser() {
    return Run<User>([&] { return Success<User>(database_.viewer()); });
}

Request<std::vector<LeaderboardEntry>> LocalStore::GetEntries(const std::string& board, std::int32_t count,
                                                              LeaderboardFilter filter, LeaderboardStart start) {
    return Run<std::vector<LeaderboardEntry>>([&] { return database_.Entries(board, count, filter, start); });
}

Request<LeaderboardUpdate> LocalStore::WriteEntry(const std::string& board, std::int64_t score, bool forceUpdate) {
    return Run<LeaderboardUpdate>([&] { return database_.Write(board, score, forceUpdate); });
}

Request<std::vector<AchievementProgress>> LocalStore::GetAllAchievementProgress() {
    return Run<std::vector<AchievementProgress>>([&] { return database_.Progress(); });
}

Request<NoPayload> LocalStore::UnlockAchievement(const std::string& name) {
    return Run<NoPayload>([&] { return database_.Unlock(name); });
}

Request<AchievementUpdate> LocalStore::AddAchievementCount(const std::string& name, std::int64_t count) {
    return Run<AchievementUpdate>([&] { return database_.AddCount(name, count); });
}

}  // namespace engine::store
