// The local store for people: who is signed in, who is friends with whom, and the boards.
// Several people on one machine switch profiles and compete on the same boards.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/command_registry.h"
#include "content/store_catalog.h"
#include "engine/store/local_store.h"

namespace app {
namespace {

using engine::store::LeaderboardEntry;
using engine::store::LeaderboardFilter;
using engine::store::LeaderboardStart;
using engine::store::LocalDatabase;
using engine::store::User;

// Opens the store of the data folder; reports and sets the exit code on failure.
std::unique_ptr<LocalDatabase> OpenStore() {
    ApplyDataDir();
    auto db = std::make_unique<LocalDatabase>();
    const auto opened = db->Open(engine::store::DefaultLocalStoreSettings(content::StoreCatalog()));
    if (opened.isError) {
        std::fprintf(stderr, "gridiron: cannot open the local store: %s\n", opened.text.c_str());
        SetExitCode(1);
        return nullptr;
    }
    return db;
}

template <typename Payload>
bool Failed(const engine::store::Message<Payload>& message) {
    if (!message.isError) return false;
    std::fprintf(stderr, "gridiron: %s\n", message.text.c_str());
    SetExitCode(1);
    return true;
}

// Characters, not bytes, so names with accents line up.
std::size_t DisplayLength(const std::string& text) {
    std::size_t length = 0;
    for (const char c : text) length += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return length;
}

std::string Padded(const std::string& text, std::size_t width) {
    const std::size_t length = DisplayLength(text);
    return length >= width ? text : text + std::string(width - length, ' ');
}

void PrintEntries(const std::vector<LeaderboardEntry>& entries, std::uint64_t viewer) {
    std::size_t width = 4;
    for (const LeaderboardEntry& e : entries) width = std::max(width, DisplayLength(e.user.name));
    for (const LeaderboardEntry& e : entries) {
        std::printf("%s %5s  %s  %lld\n", e.user.id == viewer ? ">" : " ", ("#" + std::to_string(e.rank)).c_str(),
                    Padded(e.user.name, width).c_str(), static_cast<long long>(e.score));
    }
}

struct LeaderboardOptions {
    std::string board;
    bool friends = false;
    bool around = false;
    int count = 8;
};

void ShowLeaderboards(const LeaderboardOptions& options) {
    const auto db = OpenStore();
    if (!db) return;
    std::vector<std::string> boards{options.board};
    if (options.board.empty()) {
        const auto all = db->Boards();
        if (Failed(all)) return;
        boards = all.payload;
    }
    const LeaderboardFilter filter = options.friends ? LeaderboardFilter::Friends : LeaderboardFilter::None;
    const LeaderboardStart start = options.around ? LeaderboardStart::CenteredOnViewer : LeaderboardStart::Top;
    bool shownAny = false;
    for (const std::string& board : boards) {
        const auto entries = db->Entries(board, options.count, filter, start);
        const bool noEntry = entries.isError && entries.code == engine::store::kErrorNoEntry;
        if (entries.isError && !noEntry) {
            Failed(entries);
            return;
        }
        // Listing every board, the empty ones would only be noise.
        if (options.board.empty() && entries.payload.empty()) continue;
        if (shownAny) std::printf("\n");
        shownAny = true;
        std::printf("%s\n", board.c_str());
        if (noEntry) {
            std::printf("  %s has no score on this board yet\n", db->viewer().name.c_str());
        } else if (entries.payload.empty()) {
            std::printf("  no scores yet\n");
        } else {
            PrintEntries(entries.payload, db->viewer().id);
        }
    }
    if (!shownAny) std::printf("No scores yet.\n");
}

void ShowOrSelectProfile(const std::string& user) {
    const auto db = OpenStore();
    if (!db) return;
    if (!user.empty()) {
        const auto profiles = db->Profiles();
        if (Failed(profiles)) return;
        bool existed = false;
        for (const User& p : profiles.payload) existed |= p.name == user;
        if (Failed(db->SelectProfile(user))) return;
        if (!existed) std::printf("Created profile %s.\n", user.c_str());
    }
    std::printf("Signed in as %s (id %llu).\n", db->viewer().name.c_str(),
                static_cast<unsigned long long>(db->viewer().id));
    const auto profiles = db->Profiles();
    if (Failed(profiles)) return;
    std::string others;
    for (const User& p : profiles.payload) {
        if (p.id != db->viewer().id) others += (others.empty() ? "" : ", ") + p.name;
    }
    if (!others.empty()) std::printf("Other profiles: %s\n", others.c_str());
}

void AddFriend(const std::string& name) {
    const auto db = OpenStore();
    if (!db || Failed(db->AddFriend(name))) return;
    std::printf("%s and %s are friends.\n", db->viewer().name.c_str(), name.c_str());
}

void ListFriends() {
    const auto db = OpenStore();
    if (!db) return;
    const auto friends = db->Friends();
    if (Failed(friends)) return;
    if (friends.payload.empty()) {
        std::printf("%s has no friends here yet; add one with: gridiron friends add NAME\n", db->viewer().name.c_str());
        return;
    }
    std::printf("Friends of %s:\n", db->viewer().name.c_str());
    for (const User& f : friends.payload) std::printf("  %s\n", f.name.c_str());
}

void SetupStoreCommands(CLI::App& root) {
    auto leaderboardOptions = std::make_shared<LeaderboardOptions>();
    CLI::App* leaderboard = root.add_subcommand("leaderboard", "Show the local leaderboards");
    AddDataDirOption(*leaderboard);
    leaderboard->add_option("--board", leaderboardOptions->board, "Board API name (default: every board with scores)");
    CLI::Option* friends = leaderboard->add_flag("--friends", leaderboardOptions->friends, "Only you and your friends");
    CLI::Option* around = leaderboard->add_flag("--around", leaderboardOptions->around, "The entries around yours");
    friends->excludes(around);
    leaderboard->add_option("--count", leaderboardOptions->count, "How many entries")->check(CLI::Range(1, 1000));
    leaderboard->callback([leaderboardOptions] { ShowLeaderboards(*leaderboardOptions); });

    auto user = std::make_shared<std::string>();
    CLI::App* profile = root.add_subcommand("profile", "Show the signed-in profile, or create or switch to one");
    AddDataDirOption(*profile);
    profile->add_option("--user", *user, "Profile name to sign in as (created when missing)");
    profile->callback([user] { ShowOrSelectProfile(*user); });

    auto friendName = std::make_shared<std::string>();
    CLI::App* friendsCommand = root.add_subcommand("friends", "List your friends, or add one");
    AddDataDirOption(*friendsCommand);
    CLI::App* add = friendsCommand->add_subcommand("add", "Make a local profile your friend");
    AddDataDirOption(*add);
    add->add_option("name", *friendName, "Profile name")->required();
    friendsCommand->require_subcommand(0, 1);
    friendsCommand->callback([add, friendName] {
        if (add->parsed()) {
            AddFriend(*friendName);
        } else {
            ListFriends();
        }
    });
}

}  // namespace

GRIDIRON_COMMAND(SetupStoreCommands);

}  // namespace app
