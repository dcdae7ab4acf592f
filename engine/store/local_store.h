#pragma once
// The store backend that keeps everything in a local SQLite database, so several people on one
// machine (and several game processes) compete on the same boards. Each request does its work at
// once and its answer waits for a later pump, as a remote store's would.
#include "engine/store/local_database.h"
#include "engine/store/store.h"

namespace engine::store {

// The settings the game runs with: the database "store.db" in the data folder, the application
// identifier from $GRIDIRON_APP_ID (default "gridiron-local"), this game's catalog, and the
// profile chosen last (else the login name).
LocalStoreSettings DefaultLocalStoreSettings(const Catalog& catalog);

class LocalStore : public Store {
public:
    explicit LocalStore(LocalStoreSettings settings);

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

    const LocalStoreSettings& settings() const { return settings_; }

private:
    // Answers kErrorNotInitialized until a successful initialisation has been delivered.
    template <typename Payload, typename Work>
    Request<Payload> Run(Work&& work);

    LocalStoreSettings settings_;
    LocalDatabase database_;
    AnswerQueue queue_;
    bool initialized_ = false;
};

}  // namespace engine::store
