#pragma once
// The local store's database: local profiles and friendships, leaderboards with their entries,
// achievement definitions and each profile's progress, in one SQLite file. Calls are synchronous
// and answer with the same messages the asynchronous store delivers. Several processes may use one
// file at once: writes are short immediate transactions and a busy connection waits its turn.
#include "engine/store/catalog.h"
#include "engine/store/store.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

struct sqlite3;

namespace engine::store {

struct LocalStoreSettings {
    std::filesystem::path database;
    // Scopes boards and achievements, so builds with different identifiers keep apart.
    std::string applicationId;
    // The profile to sign in as (created when missing). Empty: the profile chosen last, else one
    // named after the login name.
    std::string userName;
    Catalog catalog;
    int busyTimeoutMs = 5000;
};

// Checks a profile name: valid UTF-8 of at most kMaxNameBytes, no control characters and no
// bidirectional embeddings, overrides or isolates, and at least one character that is not space or
// invisible (a blank name, or one of zero-width characters only, would pass for another).
constexpr std::size_t kMaxNameBytes = 64;
inline constexpr const char* kProfileNameRule =
    "Invalid profile name (1 to 64 bytes of UTF-8 text with a visible character, without control characters or "
    "bidirectional overrides)";
bool IsValidProfileName(const std::string& name);
// The name of the account running this process, or "Player" when there is none.
std::string LoginName();

class LocalDatabase {
public:
    LocalDatabase() = default;
    ~LocalDatabase();
    LocalDatabase(const LocalDatabase&) = delete;
    LocalDatabase& operator=(const LocalDatabase&) = delete;

    // Opens or creates the file, creates the tables and the catalog's definitions on first use and
    // signs in the profile the settings choose. A file that is not a database or is damaged is kept
    // aside ("store-unreadable-1.db") and a new one started, with one error line that says so.
    Message<NoPayload> Open(const LocalStoreSettings& settings);
    bool isOpen() const { return db_ != nullptr; }
    void Close();

    // The signed-in profile, and whether signing it in (Open or SelectProfile) created it.
    const User& viewer() const { return viewer_; }
    bool viewerCreated() const { return viewerCreated_; }
    // Creates the profile when missing, signs it in and remembers it for later runs.
    Message<User> SelectProfile(const std::string& name);
    Message<std::vector<User>> Profiles();
    // Friendship goes both ways.
    Message<NoPayload> AddFriend(const std::string& name);
    Message<std::vector<User>> Friends();
    Message<std::vector<std::string>> Boards();

    // Ranks run 1.. over the entries the filter keeps (with Friends: the viewer and their friends).
    // A centred read without a viewer entry answers kErrorNoEntry.
    Message<std::vector<LeaderboardEntry>> Entries(const std::string& board, std::int32_t count,
                                                   LeaderboardFilter filter, LeaderboardStart start);
    Message<LeaderboardUpdate> Write(const std::string& board, std::int64_t score, bool forceUpdate);
    Message<std::vector<AchievementProgress>> Progress();
    Message<NoPayload> Unlock(const std::string& name);
    Message<AchievementUpdate> AddCount(const std::string& name, std::int64_t count);

private:
    // Open's one attempt; unreadable tells a file SQLite cannot read as a database.
    Message<NoPayload> OpenFile(const LocalStoreSettings& settings, bool& unreadable);
    void CreateSchema(const Catalog& catalog);
    User SignIn(const std::string& name);
    User ProfileNamed(const std::string& name);
    std::int64_t BoardId(const std::string& board);

    sqlite3* db_ = nullptr;
    std::string app_;
    User viewer_;
    bool viewerCreated_ = false;
};

}  // namespace engine::store
