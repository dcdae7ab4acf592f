/*
 * Fetches three views of the league's board and brings the saved best score and the board's best
 * together. GetLeaderboardResults picks the board and sends three requests, and each answer fills
 * its own list in the shared record. The answer centred on the player also supplies his own score,
 * which MeetBoardBest compares with the save. UpdateScore posts to the board name chosen by the
 * last fetch, so a fetch has to come before a score can be sent.
 */
#include "game/platform/leaderboard.h"

#include <algorithm>
#include <array>
#include <limits>

#include "game/core/game_manager.h"
#include "game/core/records.h"
#include "game/platform/platform_manager.h"
#include "game/platform/platform_service.h"

namespace {

// Callers get here only with a good answer, so a failed fetch leaves the previous entries in
// place.
void RefillList(std::vector<LeaderboardEntry>& list, const std::vector<LeaderboardEntry>& delivered) {
    list.clear();
    list.insert(list.end(), delivered.begin(), delivered.end());
}

using EntriesMessage = engine::store::Message<std::vector<LeaderboardEntry>>;

void OnTopAnswer(const EntriesMessage& message) {
    if (message.isError) {
        LogStoreError("Could not get top leaderboard. (", message);
        return;
    }
    RefillList(Leaderboard().globalLeaderboard, message.payload);
}

// The saved best only ever rises: the board's best raises it, in the file at once so that what the
// terminal shows agrees with the board, and a saved best the board has not seen (earned offline, or
// on another profile or league) is posted to it.
void MeetBoardBest(std::int64_t boardBest) {
    LeaderboardRecord& board = Leaderboard();
    SaveGame& save = GameManager().saveGame;
    // Set before UpdateScore is called below, because that posts only scores above this value.
    // With 900 saved and 800 on the board, 900 passes the test and is posted; with 500 saved, the
    // save rises to 800 and nothing is sent.
    board.currentUserHighScore = boardBest;
    if (SaturatedScore(boardBest) > save.highScore) {
        save.highScore = SaturatedScore(boardBest);
        save.Save();
    }
    if (save.highScore > boardBest) board.UpdateScore(save.highScore);
}

void OnLocalAnswer(const EntriesMessage& message) {
    LeaderboardRecord& board = Leaderboard();
    if (message.isError) {
        // The player has no entry on this board yet: nothing to show and no best score on it.
        if (message.code == engine::store::kErrorNoEntry) {
            board.localLeaderboard.clear();
            // A board best of 0 lets any positive saved score go out as the player's first entry.
            MeetBoardBest(0);
            return;
        }
        LogStoreError("Could not get local leaderboard. (", message);
        return;
    }
    board.localLeaderboard.clear();
    // Stays empty when no delivered entry carries the signed-in user's id; the saved and known
    // best scores are then left alone, unlike in the no-entry case above.
    std::optional<std::int64_t> mine;
    for (const LeaderboardEntry& entry : message.payload) {
        board.localLeaderboard.push_back(entry);
        if (entry.user.id == PlatformIdentity().myID) mine = entry.score;
    }
    if (mine) MeetBoardBest(*mine);
}

void OnFriendsAnswer(const EntriesMessage& message) {
    LeaderboardRecord& board = Leaderboard();
    if (message.isError) {
        LogStoreError("Could not get friend leaderboard. (", message);
    } else {
        RefillList(board.friendLeaderboard, message.payload);
    }
    // The friends answer alone ends a fetch.
    board.leaderboardInitialized = true;
    // Cleared after an error too, since a flag left set would make GetLeaderboardResults turn away
    // further fetches.
    board.querying = false;
}

}  // namespace

LeaderboardRecord& Leaderboard() { return Record<LeaderboardRecord>(); }

// 3,000,000,000 comes out as 2,147,483,647, where a plain narrowing cast would give a negative
// number.
std::int32_t SaturatedScore(std::int64_t score) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(score, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

const std::vector<LeaderboardEntry>& LeaderboardRecord::displayedLeaderboard() const {
    // Static because the function returns a reference, which must outlive the call.
    static const std::vector<LeaderboardEntry> none;
    switch (displayed) {
        case LeaderboardView::Global: return globalLeaderboard;
        case LeaderboardView::Local: return localLeaderboard;
        case LeaderboardView::Friends: return friendLeaderboard;
        case LeaderboardView::None: break;
    }
    return none;
}

std::string LeaderboardRecord::BoardName(int leagueType) {
    static constexpr std::array<const char*, 8> kBoards{DUMMY_LB_NAME,    ROBOT_LB_NAME,   BRUISER_LB_NAME,
                                                        AMAZON_LB_NAME,   PRO_LB_NAME,     BONUS_LB_NAME,
                                                        NATIONAL_LB_NAME, AMERICAN_LB_NAME};
    // Negative types share the first board, while 8 and above give an empty name, which the fetch
    // and the posting both take as no board.
    if (leagueType <= 0) return DUMMY_LB_NAME;
    if (leagueType >= static_cast<int>(kBoards.size())) return "";
    return kBoards[static_cast<std::size_t>(leagueType)];
}

void LeaderboardRecord::GetCurrentLeaderboardName() { currentLB = BoardName(GameManager().saveGame.leagueType); }

void LeaderboardRecord::GetLeaderboardResults() {
    engine::store::Store* store = ReadyStore();
    if (querying || !store) return;
    GetCurrentLeaderboardName();
    if (!currentLB || currentLB->empty()) return;
    // Set after the early returns, which send no request whose answer could clear it, and before
    // the requests, so that a prompt answer is not overwritten.
    querying = true;
    using engine::store::LeaderboardFilter;
    using engine::store::LeaderboardStart;
    store->GetEntries(*currentLB, QUERY_COUNT, LeaderboardFilter::None, LeaderboardStart::Top).OnComplete(OnTopAnswer);
    store->GetEntries(*currentLB, QUERY_COUNT, LeaderboardFilter::None, LeaderboardStart::CenteredOnViewer)
        .OnComplete(OnLocalAnswer);
    store->GetEntries(*currentLB, QUERY_COUNT, LeaderboardFilter::Friends, LeaderboardStart::Top)
        .OnComplete(OnFriendsAnswer);
}

void LeaderboardRecord::UpdateScore(std::int32_t yourScore) {
    engine::store::Store* store = ReadyStore();
    if (!store) return;
    if (currentUserHighScore >= yourScore) return;
    // Raised without waiting for the store's answer, so a repeat of the same score stops at the
    // test above.
    currentUserHighScore = yourScore;
    if (currentLB && !currentLB->empty()) store->WriteEntry(*currentLB, yourScore, false);
}
