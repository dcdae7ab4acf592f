// The local store for people: who is signed in, who is friends with whom, and the boards.
// Several people on one machine switch profiles and compete on the same boards.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <algorithm>

#include "app/command_registry.h"
#include "content/store_catalog.h"
#include "engine/core/text_case.h"
#include "engine/store/local_store.h"
#include "game/modes/conference.h"
#include "game/platform/leaderboard.h"

namespace app {
namespace {

using engine::store::LeaderboardEntry;
using engine::store::LeaderboardFilter;
using engine::store::LeaderboardStart;
using engine::store::LocalDatabase;
using engine::store::User;

// Opens the store of the data folder, signed in as user (empty: the profile chosen last, else one
// named after the login); reports and sets the exit code on failure.
std::unique_ptr<LocalDatabase> OpenStore(const std::string& user = {}) {
    // ApplyDataDir must come first, because HoldDataFolder locks whichever folder is then in
    // force. It also sets the exit code itself when it fails.
    if (!ApplyDataDir()) return nullptr;
    if (!HoldDataFolder()) {
        // HoldDataFolder prints its reason but leaves the exit code alone, so a folder held by
        // another run would otherwise end the command with 0.
        SetExitCode(1);
        return nullptr;
    }
    auto db = std::make_unique<LocalDatabase>();
    engine::store::LocalStoreSettings settings = engine::store::DefaultLocalStoreSettings(content::StoreCatalog());
    // An empty name leaves the default settings' userName as it was, and Open makes the choice.
    if (!user.empty()) settings.userName = user;
    const auto opened = db->Open(settings);
    if (opened.isError) {
        std::fprintf(stderr, "gridiron: cannot open the local store: %s\n", opened.text.c_str());
        SetExitCode(1);
        return nullptr;
    }
    return db;
}

// Turns a store answer into a stop-or-go test for callers: on true the error is already printed
// and the exit code is 1, so they just return. A template, because each store call has its own
// payload type.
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
    // UTF-8 continuation bytes have the form 10xxxxxx, so the mask 0xC0 leaves 0x80 and they add
    // nothing. "é" is C3 A9: C3 counts, A9 does not, giving length 1.
    for (const char c : text) length += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return length;
}

std::string Padded(const std::string& text, std::size_t width) {
    const std::size_t length = DisplayLength(text);
    // The test also protects the subtraction: both values are unsigned, so a text longer than
    // width would wrap to a huge count of spaces. "Zoé" at width 6 gets three spaces.
    return length >= width ? text : text + std::string(width - length, ' ');
}

// Runs over the entries twice, since the name column's width must be known before the first row is
// printed. Names are measured as TerminalText gives them, the same text that is printed. The row
// whose user id equals viewer gets the ">" mark.
void PrintEntries(const std::vector<LeaderboardEntry>& entries, std::uint64_t viewer) {
    std::size_t width = 4;
    for (const LeaderboardEntry& e : entries) width = std::max(width, DisplayLength(app::TerminalText(e.user.name)));
    for (const LeaderboardEntry& e : entries) {
        // The "#" is joined to the rank before padding, so it stays next to the number: rank 7
        // prints as "   #7" in five columns.
        std::printf("%s %5s  %s  %lld\n", e.user.id == viewer ? ">" : " ", ("#" + std::to_string(e.rank)).c_str(),
                    Padded(app::TerminalText(e.user.name), width).c_str(), static_cast<long long>(e.score));
    }
}

// The league boards for people: "Bruiser league", asked for as "bruiser" (or by the board's name).
struct LeagueBoard {
    // The store's own spelling, which Entries is called with.
    std::string api;
    // Kept in lower case, because ResolveBoard compares it with lowercased input.
    std::string shortName;
    std::string title;
};

// Rebuilt on each call, in the order of the league numbers; titles, lookup and help text all draw
// on this one list.
std::vector<LeagueBoard> LeagueBoards() {
    std::vector<LeagueBoard> boards;
    // The loop has no upper bound of its own: it ends at the first league number for which
    // BoardName gives an empty string, so a gap in the numbering would hide the leagues after it.
    for (int league = 0;; ++league) {
        std::string api = LeaderboardRecord::BoardName(league);
        if (api.empty()) break;
        const std::string name = LeagueTypeName(static_cast<LeagueType>(league));
        boards.push_back({std::move(api), engine::Lowercase(name), name + " league"});
    }
    return boards;
}

// The heading of a board: its league and, for tools and bug reports, its name on the store.
std::string BoardTitle(const std::string& api) {
    for (const LeagueBoard& board : LeagueBoards()) {
        if (board.api == api) return board.title + " (" + api + ")";
    }
    // A board that belongs to no league is headed by its bare store name.
    return api;
}

// The board a person asked for by league, title or store name, any case; empty when none fits.
std::string ResolveBoard(const std::string& asked, const std::vector<std::string>& known) {
    const std::string wanted = engine::Lowercase(asked);
    // Leagues are tried before the store's own list, so a league's board is found even when the
    // store does not list it. The result is the store's spelling, not what was typed.
    for (const LeagueBoard& board : LeagueBoards()) {
        if (wanted == board.shortName || wanted == engine::Lowercase(board.title) ||
            wanted == engine::Lowercase(board.api)) {
            return board.api;
        }
    }
    for (const std::string& name : known) {
        if (wanted == engine::Lowercase(name)) return name;
    }
    return "";
}

std::string BoardChoices() {
    std::string text;
    for (const LeagueBoard& board : LeagueBoards()) text += (text.empty() ? "" : ", ") + board.shortName;
    return text;
}

struct LeaderboardOptions {
    std::string board;
    bool friends = false;
    bool around = false;
    // SetupStoreCommands lets --count through only from 1 to 1000.
    int count = 8;
};

void ShowLeaderboards(const LeaderboardOptions& options) {
    const auto db = OpenStore();
    if (!db) return;
    const auto all = db->Boards();
    if (Failed(all)) return;
    // A copy, so it can be narrowed to one board while all.payload still serves the lookup and the
    // list of choices below.
    std::vector<std::string> boards = all.payload;
    if (!options.board.empty()) {
        const std::string board = ResolveBoard(options.board, all.payload);
        if (board.empty()) {
            std::fprintf(stderr, "gridiron leaderboard: there is no board \"%s\"; the boards are:\n",
                         options.board.c_str());
            for (const std::string& name : all.payload) std::fprintf(stderr, "  %s\n", BoardTitle(name).c_str());
            SetExitCode(1);
            return;
        }
        boards = {board};
    }
    const LeaderboardFilter filter = options.friends ? LeaderboardFilter::Friends : LeaderboardFilter::None;
    const LeaderboardStart start = options.around ? LeaderboardStart::CenteredOnViewer : LeaderboardStart::Top;
    bool shownAny = false;
    for (const std::string& board : boards) {
        const auto entries = db->Entries(board, options.count, filter, start);
        // The store reports a viewer without a score as an error, but here it is a normal answer:
        // it gets a line of its own and leaves the exit code at 0.
        const bool noEntry = entries.isError && entries.code == engine::store::kErrorNoEntry;
        if (entries.isError && !noEntry) {
            // Called for its message and exit code; the error is already known, so the result is
            // not needed. Boards printed before this one stay on the screen.
            Failed(entries);
            return;
        }
        // Listing every board, the empty ones would only be noise.
        if (options.board.empty() && entries.payload.empty()) continue;
        if (shownAny) std::printf("\n");
        // Puts the blank line between boards, not before the first. A named board always gets its
        // heading unless an error returns first, so the closing "No scores yet." can only follow a
        // listing of every board.
        shownAny = true;
        std::printf("%s\n", BoardTitle(board).c_str());
        if (noEntry) {
            std::printf("  %s has no score on this board yet\n", app::TerminalText(db->viewer().name).c_str());
        } else if (entries.payload.empty()) {
            std::printf("  no scores yet\n");
        } else {
            PrintEntries(entries.payload, db->viewer().id);
        }
    }
    if (!shownAny) std::printf("No scores yet.\n");
}

struct ProfileOptions {
    std::string user;
    // Kept beside the text to tell a --user that was typed from one left out, which the string
    // alone cannot do when it is empty.
    CLI::Option* userOption = nullptr;
    bool verbose = false;
};

void ShowOrSelectProfile(const ProfileOptions& options) {
    const bool asked = options.userOption && options.userOption->count() > 0;
    // Checked before the store is opened, so a refused name neither creates nor switches a
    // profile.
    if (asked && !engine::store::IsValidProfileName(options.user)) {
        std::fprintf(stderr, "gridiron profile: %s\n", engine::store::kProfileNameRule);
        SetExitCode(1);
        return;
    }
    // Opening does the work of the command: it signs in as the named profile, creating it when
    // missing. What follows only reports the outcome.
    const auto db = OpenStore(options.user);
    if (!db) return;
    const User& me = db->viewer();
    if (db->viewerCreated()) {
        if (options.user.empty()) {
            std::printf("Created profile %s, named after your login; make another with: gridiron profile --user NAME\n",
                        app::TerminalText(me.name).c_str());
        } else {
            std::printf("Created profile %s.\n", app::TerminalText(me.name).c_str());
        }
    }
    if (options.verbose) {
        std::printf("Signed in as %s (id %llu).\n", app::TerminalText(me.name).c_str(),
                    static_cast<unsigned long long>(me.id));
    } else {
        std::printf("Signed in as %s.\n", app::TerminalText(me.name).c_str());
    }
    const auto profiles = db->Profiles();
    if (Failed(profiles)) return;
    std::string others;
    for (const User& p : profiles.payload) {
        // Compared by id, which leaves out the signed-in profile.
        if (p.id != me.id) others += (others.empty() ? "" : ", ") + app::TerminalText(p.name);
    }
    if (!others.empty()) std::printf("Other profiles: %s\n", others.c_str());
}

void AddFriend(const std::string& name) {
    const auto db = OpenStore();
    // The order matters: without a store the right-hand side is not evaluated, so db is not used
    // when null. OpenStore and Failed have both reported by then.
    if (!db || Failed(db->AddFriend(name))) return;
    std::printf("%s and %s are friends.\n", app::TerminalText(db->viewer().name).c_str(),
                app::TerminalText(name).c_str());
}

void ListFriends() {
    const auto db = OpenStore();
    if (!db) return;
    const auto friends = db->Friends();
    if (Failed(friends)) return;
    // Having no friends is not a failure, so the hint goes to stdout and the exit code stays as it
    // was.
    if (friends.payload.empty()) {
        std::printf("%s has no friends here yet; add one with: gridiron friends add NAME\n",
                    app::TerminalText(db->viewer().name).c_str());
        return;
    }
    std::printf("Friends of %s:\n", app::TerminalText(db->viewer().name).c_str());
    for (const User& f : friends.payload) std::printf("  %s\n", app::TerminalText(f.name).c_str());
}

void SetupStoreCommands(CLI::App& root) {
    // CLI11 writes into these options while parsing, after this function has returned. The
    // callback's copy of the shared pointer keeps them alive until then; a local struct would
    // leave dangling references.
    auto leaderboardOptions = std::make_shared<LeaderboardOptions>();
    CLI::App* leaderboard = root.add_subcommand("leaderboard", "Show the local leaderboards");
    AddDataDirOption(*leaderboard);
    leaderboard->add_option(
        "--board", leaderboardOptions->board,
        "A league's board: " + BoardChoices() + " (or its name on the store); default: every board with scores");
    CLI::Option* friends = leaderboard->add_flag("--friends", leaderboardOptions->friends, "Only you and your friends");
    CLI::Option* around = leaderboard->add_flag("--around", leaderboardOptions->around, "The entries around yours");
    // Giving both flags is a parse error, so ShowLeaderboards never combines the friends filter
    // with the centred start.
    friends->excludes(around);
    leaderboard->add_option("--count", leaderboardOptions->count, "How many entries")->check(CLI::Range(1, 1000));
    leaderboard->callback([leaderboardOptions] { ShowLeaderboards(*leaderboardOptions); });

    auto profileOptions = std::make_shared<ProfileOptions>();
    CLI::App* profile = root.add_subcommand("profile", "Show the signed-in profile, or create or switch to one");
    AddDataDirOption(*profile);
    // A plain pointer owned by the command; it is read only in the callback, while the command
    // still exists.
    profileOptions->userOption =
        profile->add_option("--user", profileOptions->user, "Profile name to sign in as (created when missing)");
    profile->add_flag("--verbose", profileOptions->verbose, "Also show the profile's id on the store");
    profile->callback([profileOptions] { ShowOrSelectProfile(*profileOptions); });

    auto friendName = std::make_shared<std::string>();
    CLI::App* friendsCommand = root.add_subcommand("friends", "List your friends, or add one");
    AddDataDirOption(*friendsCommand);
    CLI::App* add = friendsCommand->add_subcommand("add", "Make a local profile your friend");
    // Registered on both levels, so the folder may be given before or after "add".
    AddDataDirOption(*add);
    add->add_option("name", *friendName, "Profile name")->required();
    // Zero subcommands must be allowed, or a bare "friends" could not list.
    friendsCommand->require_subcommand(0, 1);
    // One callback on the parent covers both forms, because CLI11 would also run the parent's
    // callback after "add". With "friends add Ann", add->parsed() is true and AddFriend gets
    // "Ann"; a bare "friends" lists.
    friendsCommand->callback([add, friendName] {
        if (add->parsed()) {
            AddFriend(*friendName);
        } else {
            ListFriends();
        }
    });
}

}  // namespace

// Defines a static object whose constructor hands the function to the registry before Run reads
// it.
GRIDIRON_COMMAND(SetupStoreCommands);

}  // namespace app
