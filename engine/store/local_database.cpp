/*
 * Keeps profiles, friends, leaderboards and achievement progress in one SQLite file and answers
 * each request with a Message holding a payload or an error. Open comes first: it readies the
 * file, writes the catalogue into it and signs in a profile as viewer_, on whose behalf friends,
 * scores and progress are then read and written; app_ keeps apart the boards and achievements of
 * applications sharing a file. Requests run their body inside Answer, which turns a Refusal thrown
 * at any depth into an error message. Statement and Transaction are stack objects, so the same
 * unwinding finalises statements and rolls back uncommitted work.
 */
#include "engine/store/local_database.h"

#include <sqlite3.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <array>
#include <chrono>
#include <cstdlib>
#include <limits>
#include <random>
#include <system_error>
#include <thread>

#include "engine/core/log.h"
#include "engine/io/files.h"

namespace engine::store {
namespace {

// A request the store turns down, with the code and text its answer carries.
struct Refusal {
    std::int32_t code;
    std::string text;
};

// Call it straight after the SQLite call that failed, because sqlite3_errmsg describes the
// connection's latest one. Being noreturn, it may end Step without a value.
[[noreturn]] void FailDatabase(sqlite3* db, const char* what) {
    throw Refusal{kErrorDatabase, std::string("Store database ") + what + " failed: " + sqlite3_errmsg(db)};
}

// Ids are unsigned on the store and signed in SQLite; the bits are kept as they are.
std::int64_t ToSql(std::uint64_t id) { return static_cast<std::int64_t>(id); }
// An id with its top bit set is negative in the file: 2^64 - 1 is stored as -1 and comes back
// unchanged. Equality holds in SQL, order does not.
std::uint64_t FromSql(std::int64_t id) { return static_cast<std::uint64_t>(id); }

class Statement {
public:
    Statement(sqlite3* db, const char* sql) : db_(db) {
        // On failure the destructor does not run, but SQLite leaves stmt_ null then, so nothing
        // has to be finalised.
        if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) FailDatabase(db, "prepare");
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& Bind(int index, std::int64_t value) {
        if (sqlite3_bind_int64(stmt_, index, value) != SQLITE_OK) FailDatabase(db_, "bind");
        return *this;
    }
    Statement& Bind(int index, const std::string& value) {
        // SQLITE_TRANSIENT makes SQLite copy the bytes, so the caller's string need not live until
        // the step. Parameters count from 1, columns from 0.
        if (sqlite3_bind_text(stmt_, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT) !=
            SQLITE_OK) {
            FailDatabase(db_, "bind");
        }
        return *this;
    }
    // The raw result, for callers that handle SQLITE_BUSY themselves.
    int StepCode() { return sqlite3_step(stmt_); }
    // True while a row is ready.
    bool Step() {
        const int rc = StepCode();
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        FailDatabase(db_, "step");
    }
    void Run() {
        while (Step()) {
        }
    }
    std::int64_t Int(int column) const { return sqlite3_column_int64(stmt_, column); }
    std::string Text(int column) const {
        // The text is fetched before its byte count, as fetching may convert the value and change
        // its length. The copy is needed because SQLite's buffer lasts only until the next step;
        // NULL becomes an empty string.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
        return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column))) : std::string();
    }

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

// Writers take the write lock up front, so two processes never deadlock upgrading a read lock;
// a busy lock is waited for up to the connection's busy timeout.
class Transaction {
public:
    enum Kind { Read, Write };
    Transaction(sqlite3* db, Kind kind) : db_(db) { Statement(db, kind == Write ? "BEGIN IMMEDIATE" : "BEGIN").Run(); }
    // May run while a Refusal unwinds, so it avoids Statement, whose constructor and Step can
    // throw. A failed rollback is ignored.
    ~Transaction() {
        if (open_) {
            sqlite3_stmt* rollback = nullptr;
            if (sqlite3_prepare_v2(db_, "ROLLBACK", -1, &rollback, nullptr) == SQLITE_OK) sqlite3_step(rollback);
            sqlite3_finalize(rollback);
        }
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void Commit() {
        Statement(db_, "COMMIT").Run();
        // Reached only when COMMIT succeeded; if it threw, open_ is still true and the destructor
        // rolls back.
        open_ = false;
    }

private:
    sqlite3* db_;
    bool open_ = true;
};

// The caller names Payload; the body returns it plainly or throws. Standard exceptions, such as
// running out of memory, are reported as database errors.
template <typename Payload, typename Body>
Message<Payload> Answer(sqlite3* db, Body&& body) {
    if (!db) return Failure<Payload>(kErrorNotInitialized, "The local store is not open");
    try {
        return Success<Payload>(body());
    } catch (const Refusal& refusal) {
        return Failure<Payload>(refusal.code, refusal.text);
    } catch (const std::exception& error) {
        return Failure<Payload>(kErrorDatabase, error.what());
    }
}

// Run on every open. IF NOT EXISTS leaves tables already in the file as they are, so editing a
// column here does not change an existing database. Boards and achievements belong to an app,
// profiles and friends to the whole file. The index on entries has the order that Entries sorts
// by.
constexpr std::array kSchema = {
    "CREATE TABLE IF NOT EXISTS meta(key TEXT PRIMARY KEY, value)",
    "CREATE TABLE IF NOT EXISTS profiles(id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE, "
    "created INTEGER NOT NULL)",
    "CREATE TABLE IF NOT EXISTS friends(user_id INTEGER NOT NULL REFERENCES profiles(id), "
    "friend_id INTEGER NOT NULL REFERENCES profiles(id), PRIMARY KEY(user_id, friend_id))",
    "CREATE TABLE IF NOT EXISTS boards(id INTEGER PRIMARY KEY, app TEXT NOT NULL, name TEXT NOT NULL, "
    "UNIQUE(app, name))",
    // reached orders ties: a lower value got to the score first.
    "CREATE TABLE IF NOT EXISTS entries(board_id INTEGER NOT NULL REFERENCES boards(id), "
    "user_id INTEGER NOT NULL REFERENCES profiles(id), score INTEGER NOT NULL, reached INTEGER NOT NULL, "
    "PRIMARY KEY(board_id, user_id))",
    "CREATE INDEX IF NOT EXISTS entries_by_rank ON entries(board_id, score DESC, reached)",
    "CREATE TABLE IF NOT EXISTS achievements(id INTEGER PRIMARY KEY, app TEXT NOT NULL, name TEXT NOT NULL, "
    "target INTEGER NOT NULL, UNIQUE(app, name))",
    "CREATE TABLE IF NOT EXISTS progress(user_id INTEGER NOT NULL REFERENCES profiles(id), "
    "achievement_id INTEGER NOT NULL REFERENCES achievements(id), count INTEGER NOT NULL, "
    "unlocked INTEGER NOT NULL, PRIMARY KEY(user_id, achievement_id))",
};

// Write-ahead logging lets readers go on while another process writes. Switching needs the file
// to itself and SQLite answers busy at once rather than waiting, so it is retried for a while; a
// database left in its old mode still works, only with less concurrency.
void SwitchToWriteAheadLog(sqlite3* db, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        Statement mode(db, "PRAGMA journal_mode=WAL");
        const int rc = mode.StepCode();
        if (rc == SQLITE_ROW || rc == SQLITE_DONE) return;
        if (rc != SQLITE_BUSY && rc != SQLITE_LOCKED) FailDatabase(db, "journal set-up");
        if (std::chrono::steady_clock::now() >= deadline) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

std::uint64_t RandomProfileId() {
    // random_device gives 32 bits at a time, so one draw becomes the upper half of the id and
    // another the lower.
    std::random_device device;
    std::uint64_t id = 0;
    while (id == 0) id = (static_cast<std::uint64_t>(device()) << 32) ^ device();  // 0 means nobody
    return id;
}

std::int64_t SecondsSinceEpoch() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Length of the UTF-8 sequence starting at text[i], or 0 when it is malformed; its code point in
// *decoded.
std::size_t Utf8SequenceLength(const std::string& text, std::size_t i, std::uint32_t* decoded) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    std::uint32_t codePoint = 0;
    if (lead < 0x80) {
        *decoded = lead;
        return 1;
    }
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        codePoint = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        codePoint = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        codePoint = lead & 0x07;
    } else {
        return 0;
    }
    if (i + length > text.size()) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0) != 0x80) return 0;
        // Each continuation byte adds six bits: C3 A9 gives 0x03, then 0x03 << 6 | 0x29 = 0xE9.
        codePoint = (codePoint << 6) | (next & 0x3F);
    }
    // Indexed by length: the smallest code point that needs that many bytes. C0 80 decodes to 0,
    // below 0x80, and is refused as overlong, so one code point has one byte form. Surrogates and
    // values past 0x10FFFF are refused as well.
    static constexpr std::array<std::uint32_t, 5> kSmallest = {0, 0, 0x80, 0x800, 0x10000};
    if (codePoint < kSmallest[length] || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
        return 0;
    }
    if (codePoint >= 0x80 && codePoint < 0xA0) return 0;  // C1 controls
    *decoded = codePoint;
    return length;
}

// Embeddings, overrides and isolates reorder what follows them, so one name can pass for another.
bool IsBidiControl(std::uint32_t c) { return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069); }

// Space, and characters that draw nothing: a name of only these looks blank or like no name.
bool IsInvisible(std::uint32_t c) {
    // Scattered characters are listed here, whole blocks below. They may stand in a name beside a
    // visible one; only the bidi controls are refused outright by IsValidProfileName.
    switch (c) {
        case 0x20:
        case 0xA0:
        case 0xAD:
        case 0x34F:
        case 0x61C:
        case 0x115F:
        case 0x1160:
        case 0x1680:
        case 0x17B4:
        case 0x17B5:
        case 0x180E:
        case 0x2028:
        case 0x2029:
        case 0x202F:
        case 0x205F:
        case 0x3000:
        case 0x2800:  // the blank Braille cell
        case 0x3164:
        case 0xFEFF:
        case 0xFFA0: return true;
        default: break;
    }
    return (c >= 0x2000 && c <= 0x200F) || (c >= 0x2060 && c <= 0x2064) || (c >= 0x180B && c <= 0x180F) ||
           (c >= 0x1D173 && c <= 0x1D17A) || (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xE0000 && c <= 0xE007F) ||
           IsBidiControl(c);
}

}  // namespace

// The limit counts bytes, not characters. A name passes when it is well-formed, holds no control
// character and shows at least one visible character: a lone space fails, A B passes.
bool IsValidProfileName(const std::string& name) {
    if (name.empty() || name.size() > kMaxNameBytes) return false;
    bool visible = false;
    for (std::size_t i = 0; i < name.size();) {
        const auto c = static_cast<unsigned char>(name[i]);
        if (c < 0x20 || c == 0x7F) return false;
        std::uint32_t codePoint = 0;
        const std::size_t length = Utf8SequenceLength(name, i, &codePoint);
        if (length == 0 || IsBidiControl(codePoint)) return false;
        visible |= !IsInvisible(codePoint);
        i += length;
    }
    return visible;
}

// Tries the account's name, then USER, then Player. The first two go through IsValidProfileName
// because ProfileNamed would refuse a bad one and Open would fail with it.
std::string LoginName() {
    std::string name;
    std::array<char, 4096> buffer{};
    passwd entry{};
    passwd* found = nullptr;
    // A return of 0 with found still null means no such account. The strings in entry lie in
    // buffer, so the name is copied while buffer lives; a buffer too small gives a non-zero result
    // and falls through to USER.
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name) {
        name = found->pw_name;
    }
    if (!IsValidProfileName(name)) {
        const char* user = std::getenv("USER");
        name = user ? user : "";
    }
    return IsValidProfileName(name) ? name : "Player";
}

LocalDatabase::~LocalDatabase() { Close(); }

// Can be called again without effect. sqlite3_close_v2 accepts a connection that still has
// statements, and the viewer is forgotten with the file it came from.
void LocalDatabase::Close() {
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
    viewer_ = User{};
    viewerCreated_ = false;
}

// Tries OpenFile, and a second time only when the first found the file unreadable. Other failures,
// such as a busy file, are returned as they are.
Message<NoPayload> LocalDatabase::Open(const LocalStoreSettings& settings) {
    bool unreadable = false;
    Message<NoPayload> opened = OpenFile(settings, unreadable);
    if (!opened.isError || !unreadable) return opened;
    // A file that is no database, or a damaged one, would turn the boards off on every run: it is
    // kept aside (its write-ahead log beside it) and a new one is started, and that is said once.
    const std::filesystem::path& file = settings.database;
    std::string error;
    const std::optional<std::filesystem::path> aside = io::KeepFileAside(file, &error);
    if (!aside) {
        opened.text += "; " + error;
        return opened;
    }
    std::error_code ignored;
    // The log may hold committed changes not yet in the main file, so it follows the file under
    // the new name. The -shm file is only an index of the log that SQLite rebuilds. Either one
    // left behind would sit beside the new database.
    std::filesystem::rename(file.string() + "-wal", aside->string() + "-wal", ignored);
    std::filesystem::remove(file.string() + "-shm", ignored);
    std::filesystem::remove(file, ignored);
    Log::Error("The store database " + file.string() + " could not be read (" + opened.text + "); kept it as " +
               aside->string() + " and started a new one");
    return OpenFile(settings, unreadable);
}

// Sets unreadable only for a file SQLite calls damaged or no database, as Open may then replace
// it. After any failure db_ is null, so later requests answer that the store is not open.
Message<NoPayload> LocalDatabase::OpenFile(const LocalStoreSettings& settings, bool& unreadable) {
    Close();
    unreadable = false;
    if (settings.applicationId.empty()) {
        return Failure<NoPayload>(kErrorNoApplicationId, "No application identifier is set for the store");
    }
    if (settings.database.has_parent_path()) {
        std::error_code error;
        std::filesystem::create_directories(settings.database.parent_path(), error);
        if (error) {
            return Failure<NoPayload>(kErrorDatabase, "Cannot create the folder of the store database " +
                                                          settings.database.string() + ": " + error.message());
        }
    }
    // A database that is a link would be written through, wherever it leads: its file is copied into
    // the folder instead, the link kept aside, and SQLite never follows one.
    std::error_code linkError;
    // symlink_status looks at the link itself; a path with nothing there is no link and goes on to
    // be created.
    if (std::filesystem::is_symlink(std::filesystem::symlink_status(settings.database, linkError))) {
        std::string error;
        const std::optional<std::string> bytes = io::ReadFile(settings.database, &error);
        if (!bytes || !io::ReplaceFileAtomically(settings.database, *bytes, &error)) {
            return Failure<NoPayload>(kErrorDatabase, "Cannot open the store database " +
                                                          settings.database.string() + ": " + error);
        }
    }
    // SQLite would open a FIFO or a device node and write a database into it.
    struct stat entry {};
    if (::lstat(settings.database.c_str(), &entry) == 0 && !S_ISREG(entry.st_mode)) {
        return Failure<NoPayload>(kErrorDatabase, "Cannot open the store database " + settings.database.string() +
                                                      ": it is not a regular file");
    }
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(settings.database.c_str(), &db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite may hand back a connection even when opening fails. It carries the message, so
        // the text is built before the close.
        std::string text = "Cannot open the store database " + settings.database.string() + ": " +
                           (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        sqlite3_close_v2(db);
        return Failure<NoPayload>(kErrorDatabase, std::move(text));
    }
    sqlite3_busy_timeout(db, settings.busyTimeoutMs);
    db_ = db;
    app_ = settings.applicationId;
    Message<NoPayload> opened = Answer<NoPayload>(db_, [&] {
        // Both settings must come before the transaction: inside one, SQLite ignores foreign_keys
        // and cannot switch to the log. foreign_keys belongs to the connection, so it is set on
        // each open.
        SwitchToWriteAheadLog(db_, settings.busyTimeoutMs);
        Statement(db_, "PRAGMA foreign_keys=ON").Run();
        // Schema, catalogue and sign-in commit together, so a failed open leaves none of them half
        // done.
        Transaction transaction(db_, Transaction::Write);
        CreateSchema(settings.catalog);
        viewerCreated_ = false;
        viewer_ = SignIn(settings.userName);
        transaction.Commit();
        return NoPayload{};
    });
    if (opened.isError) {
        // The low byte is the primary code: an extended one such as 267 (0x10B) becomes 11,
        // SQLITE_CORRUPT. It is read before Close drops the connection.
        const int code = sqlite3_errcode(db_) & 0xff;
        unreadable = code == SQLITE_NOTADB || code == SQLITE_CORRUPT;
        opened.text = settings.database.string() + ": " + opened.text;
        Close();
    }
    return opened;
}

void LocalDatabase::CreateSchema(const Catalog& catalog) {
    for (const char* sql : kSchema) Statement(db_, sql).Run();
    for (const std::string& board : catalog.boards) {
        // An existing board keeps its row and id, so its entries stay attached. Boards no longer
        // in the catalogue stay in the file.
        Statement(db_, "INSERT OR IGNORE INTO boards(app, name) VALUES(?1, ?2)").Bind(1, app_).Bind(2, board).Run();
    }
    for (const AchievementDefinition& achievement : catalog.achievements) {
        // A known achievement keeps its id and progress and takes the new target; a negative
        // target is stored as 0, which means unlocked directly.
        Statement(db_,
                  "INSERT INTO achievements(app, name, target) VALUES(?1, ?2, ?3) "
                  "ON CONFLICT(app, name) DO UPDATE SET target = excluded.target")
            .Bind(1, app_)
            .Bind(2, achievement.name)
            .Bind(3, std::max<std::int64_t>(achievement.target, 0))
            .Run();
    }
}

// Runs in the caller's write transaction. An empty name means the profile used last, or the login
// name when there is none; a given name is found or created, then remembered for the next open
// without a name.
User LocalDatabase::SignIn(const std::string& requested) {
    std::string name = requested;
    if (name.empty()) {
        Statement current(db_,
                          "SELECT p.id, p.name FROM meta m JOIN profiles p ON p.id = m.value "
                          "WHERE m.key = 'current_profile'");
        if (current.Step()) return User{FromSql(current.Int(0)), current.Text(1)};
        name = LoginName();
    }
    User user = ProfileNamed(name);
    Statement(db_,
              "INSERT INTO meta(key, value) VALUES('current_profile', ?1) "
              "ON CONFLICT(key) DO UPDATE SET value = excluded.value")
        .Bind(1, ToSql(user.id))
        .Run();
    return user;
}

// Finds or creates a profile; runs inside a write transaction.
User LocalDatabase::ProfileNamed(const std::string& name) {
    if (!IsValidProfileName(name)) {
        throw Refusal{kErrorInvalidArgument, kProfileNameRule};
    }
    Statement existing(db_, "SELECT id FROM profiles WHERE name = ?1");
    existing.Bind(1, name);
    if (existing.Step()) return User{FromSql(existing.Int(0)), name};
    std::uint64_t id = RandomProfileId();
    // A clash in 64 random bits is rare, but the insert would then fail on the primary key.
    for (;;) {
        Statement taken(db_, "SELECT 1 FROM profiles WHERE id = ?1");
        if (!taken.Bind(1, ToSql(id)).Step()) break;
        id = RandomProfileId();
    }
    Statement(db_, "INSERT INTO profiles(id, name, created) VALUES(?1, ?2, ?3)")
        .Bind(1, ToSql(id))
        .Bind(2, name)
        .Bind(3, SecondsSinceEpoch())
        .Run();
    viewerCreated_ = true;  // only once the profile is really there
    return User{id, name};
}

Message<User> LocalDatabase::SelectProfile(const std::string& name) {
    return Answer<User>(db_, [&] {
        // SignIn reads an empty name as the last profile, so a request to switch must refuse it
        // here.
        if (name.empty()) throw Refusal{kErrorInvalidArgument, "A profile needs a name"};
        Transaction transaction(db_, Transaction::Write);
        viewerCreated_ = false;
        User user = SignIn(name);
        transaction.Commit();
        // Changed only after the commit, so a failed switch leaves the old viewer in place.
        viewer_ = user;
        return user;
    });
}

Message<std::vector<User>> LocalDatabase::Profiles() {
    return Answer<std::vector<User>>(db_, [&] {
        std::vector<User> users;
        Statement profiles(db_, "SELECT id, name FROM profiles ORDER BY name");
        while (profiles.Step()) users.push_back(User{FromSql(profiles.Int(0)), profiles.Text(1)});
        return users;
    });
}

Message<NoPayload> LocalDatabase::AddFriend(const std::string& name) {
    return Answer<NoPayload>(db_, [&] {
        Transaction transaction(db_, Transaction::Write);
        Statement other(db_, "SELECT id FROM profiles WHERE name = ?1");
        if (!other.Bind(1, name).Step()) throw Refusal{kErrorInvalidArgument, "No local profile is named " + name};
        const std::int64_t friendId = other.Int(0);
        if (FromSql(friendId) == viewer_.id) throw Refusal{kErrorInvalidArgument, "A profile cannot befriend itself"};
        // A friendship is two rows, one each way, so reads need only look under user_id.
        // Befriending again inserts nothing and still succeeds.
        for (const auto& [from, to] :
             {std::pair{ToSql(viewer_.id), friendId}, std::pair{friendId, ToSql(viewer_.id)}}) {
            Statement(db_, "INSERT OR IGNORE INTO friends(user_id, friend_id) VALUES(?1, ?2)")
                .Bind(1, from)
                .Bind(2, to)
                .Run();
        }
        transaction.Commit();
        return NoPayload{};
    });
}

Message<std::vector<User>> LocalDatabase::Friends() {
    return Answer<std::vector<User>>(db_, [&] {
        std::vector<User> users;
        Statement friends(db_,
                          "SELECT p.id, p.name FROM friends f JOIN profiles p ON p.id = f.friend_id "
                          "WHERE f.user_id = ?1 ORDER BY p.name");
        friends.Bind(1, ToSql(viewer_.id));
        while (friends.Step()) users.push_back(User{FromSql(friends.Int(0)), friends.Text(1)});
        return users;
    });
}

Message<std::vector<std::string>> LocalDatabase::Boards() {
    return Answer<std::vector<std::string>>(db_, [&] {
        std::vector<std::string> boards;
        Statement names(db_, "SELECT name FROM boards WHERE app = ?1 ORDER BY id");
        names.Bind(1, app_);
        while (names.Step()) boards.push_back(names.Text(0));
        return boards;
    });
}

std::int64_t LocalDatabase::BoardId(const std::string& board) {
    Statement id(db_, "SELECT id FROM boards WHERE app = ?1 AND name = ?2");
    if (!id.Bind(1, app_).Bind(2, board).Step()) throw Refusal{kErrorUnknownBoard, "Unknown leaderboard: " + board};
    return id.Int(0);
}

Message<std::vector<LeaderboardEntry>> LocalDatabase::Entries(const std::string& board, std::int32_t count,
                                                              LeaderboardFilter filter, LeaderboardStart start) {
    return Answer<std::vector<LeaderboardEntry>>(db_, [&] {
        if (count <= 0) throw Refusal{kErrorInvalidArgument, "A leaderboard read needs a count above 0"};
        // Holds the board lookup and the ranking to the same state while other processes write.
        Transaction transaction(db_, Transaction::Read);
        const std::int64_t boardId = BoardId(board);
        // Best score first; between equal scores whoever reached it first.
        Statement ranked(db_,
                         "SELECT e.user_id, p.name, e.score FROM entries e JOIN profiles p ON p.id = e.user_id "
                         "WHERE e.board_id = ?1 AND (?2 = 0 OR e.user_id = ?3 OR e.user_id IN "
                         "(SELECT friend_id FROM friends WHERE user_id = ?3)) "
                         "ORDER BY e.score DESC, e.reached ASC LIMIT ?4");
        // ?2 is 0 for everyone, 1 for the viewer and friends. A limit of -1 means no limit: around
        // the viewer, the whole list is needed to find their place.
        ranked.Bind(1, boardId)
            .Bind(2, filter == LeaderboardFilter::Friends ? 1 : 0)
            .Bind(3, ToSql(viewer_.id))
            .Bind(4, start == LeaderboardStart::Top ? count : -1);
        std::vector<LeaderboardEntry> entries;
        while (ranked.Step()) {
            // The rank is the place in this list, so a friends' list counts from 1 among friends.
            entries.push_back(LeaderboardEntry{static_cast<std::int32_t>(entries.size() + 1),
                                               User{FromSql(ranked.Int(0)), ranked.Text(1)}, ranked.Int(2)});
        }
        transaction.Commit();
        if (start == LeaderboardStart::Top) return entries;

        const auto viewer = std::find_if(entries.begin(), entries.end(),
                                         [&](const LeaderboardEntry& e) { return e.user.id == viewer_.id; });
        if (viewer == entries.end()) throw Refusal{kErrorNoEntry, "The viewer has no entry on " + board};
        // The window of count entries around the viewer, slid inside the board at either end.
        const auto size = static_cast<std::ptrdiff_t>(entries.size());
        // With 10 entries, count 5 and the viewer at index 8, first is 8 - 2 = 6, clamped to 5,
        // and ranks 6 to 10 are returned. At index 1, -1 becomes 0. When count exceeds the size,
        // the window is the whole list.
        const std::ptrdiff_t window = std::min<std::ptrdiff_t>(count, size);
        std::ptrdiff_t first = (viewer - entries.begin()) - window / 2;
        first = std::clamp<std::ptrdiff_t>(first, 0, size - window);
        return std::vector<LeaderboardEntry>(entries.begin() + first, entries.begin() + first + window);
    });
}

Message<LeaderboardUpdate> LocalDatabase::Write(const std::string& board, std::int64_t score, bool forceUpdate) {
    return Answer<LeaderboardUpdate>(db_, [&] {
        Transaction transaction(db_, Transaction::Write);
        const std::int64_t boardId = BoardId(board);
        Statement stored(db_, "SELECT score FROM entries WHERE board_id = ?1 AND user_id = ?2");
        const bool had = stored.Bind(1, boardId).Bind(2, ToSql(viewer_.id)).Step();
        // An equal score changes nothing, so the earlier claim to the tie is kept. Leaving without
        // a commit rolls back a transaction that wrote nothing.
        if (had && !forceUpdate && score <= stored.Int(0)) return LeaderboardUpdate{false};
        // reached is a counter, not a time: if the highest in the table is 41, this write gets 42.
        // The write lock keeps two processes from taking the same number. A replaced score gets a
        // new number too, so it ranks behind equals that were there already.
        Statement(db_,
                  "INSERT INTO entries(board_id, user_id, score, reached) "
                  "VALUES(?1, ?2, ?3, (SELECT COALESCE(MAX(reached), 0) + 1 FROM entries)) "
                  "ON CONFLICT(board_id, user_id) DO UPDATE SET score = excluded.score, reached = excluded.reached")
            .Bind(1, boardId)
            .Bind(2, ToSql(viewer_.id))
            .Bind(3, score)
            .Run();
        transaction.Commit();
        return LeaderboardUpdate{true};
    });
}

Message<std::vector<AchievementProgress>> LocalDatabase::Progress() {
    return Answer<std::vector<AchievementProgress>>(db_, [&] {
        // The viewer's id is tested in the join, not in WHERE, so achievements without a progress
        // row still appear, locked and with a count of 0.
        Statement progress(db_,
                           "SELECT a.name, COALESCE(g.unlocked, 0), COALESCE(g.count, 0) FROM achievements a "
                           "LEFT JOIN progress g ON g.achievement_id = a.id AND g.user_id = ?2 "
                           "WHERE a.app = ?1 ORDER BY a.id");
        progress.Bind(1, app_).Bind(2, ToSql(viewer_.id));
        std::vector<AchievementProgress> records;
        while (progress.Step())
            records.push_back(AchievementProgress{progress.Text(0), progress.Int(1) != 0, progress.Int(2)});
        return records;
    });
}

namespace {

struct Achievement {
    std::int64_t id = 0;
    std::int64_t target = 0;
    std::int64_t count = 0;
    bool unlocked = false;
};

Achievement FindAchievement(sqlite3* db, const std::string& app, std::uint64_t user, const std::string& name) {
    Statement found(db,
                    "SELECT a.id, a.target, COALESCE(g.count, 0), COALESCE(g.unlocked, 0) FROM achievements a "
                    "LEFT JOIN progress g ON g.achievement_id = a.id AND g.user_id = ?3 "
                    "WHERE a.app = ?1 AND a.name = ?2");
    if (!found.Bind(1, app).Bind(2, name).Bind(3, ToSql(user)).Step()) {
        throw Refusal{kErrorUnknownAchievement, "Unknown achievement: " + name};
    }
    return Achievement{found.Int(0), found.Int(1), found.Int(2), found.Int(3) != 0};
}

// Overwrites count and unlocked together, so the values must have been read in the same write
// transaction; otherwise another process's count could be lost.
void StoreProgress(sqlite3* db, std::uint64_t user, const Achievement& achievement) {
    Statement(db,
              "INSERT INTO progress(user_id, achievement_id, count, unlocked) VALUES(?1, ?2, ?3, ?4) "
              "ON CONFLICT(user_id, achievement_id) DO UPDATE SET count = excluded.count, unlocked = excluded.unlocked")
        .Bind(1, ToSql(user))
        .Bind(2, achievement.id)
        .Bind(3, achievement.count)
        .Bind(4, achievement.unlocked ? 1 : 0)
        .Run();
}

}  // namespace

Message<NoPayload> LocalDatabase::Unlock(const std::string& name) {
    return Answer<NoPayload>(db_, [&] {
        Transaction transaction(db_, Transaction::Write);
        Achievement achievement = FindAchievement(db_, app_, viewer_.id, name);
        // Unlocking twice is a success without a second write. The target is not looked at, so a
        // counting achievement can be unlocked directly too, its count unchanged.
        if (!achievement.unlocked) {
            achievement.unlocked = true;
            StoreProgress(db_, viewer_.id, achievement);
        }
        transaction.Commit();
        return NoPayload{};
    });
}

Message<AchievementUpdate> LocalDatabase::AddCount(const std::string& name, std::int64_t count) {
    return Answer<AchievementUpdate>(db_, [&] {
        if (count <= 0) throw Refusal{kErrorInvalidArgument, "An achievement count grows by 1 or more"};
        Transaction transaction(db_, Transaction::Write);
        Achievement achievement = FindAchievement(db_, app_, viewer_.id, name);
        if (achievement.target <= 0) throw Refusal{kErrorNotCounting, "Achievement " + name + " does not count"};
        const bool wasUnlocked = achievement.unlocked;
        // Compares by subtraction, because the sum itself could overflow. With the count 3 below
        // the maximum and 5 to add, the result stays at the maximum.
        achievement.count = achievement.count > std::numeric_limits<std::int64_t>::max() - count
                                ? std::numeric_limits<std::int64_t>::max()
                                : achievement.count + count;
        // Once unlocked it stays so, even if the catalogue later raises the target above the
        // count.
        achievement.unlocked = wasUnlocked || achievement.count >= achievement.target;
        StoreProgress(db_, viewer_.id, achievement);
        transaction.Commit();
        // True only for the call that crosses the target: with target 10, 8 + 3 gives true, the
        // next count false.
        return AchievementUpdate{name, achievement.unlocked && !wasUnlocked};
    });
}

}  // namespace engine::store
