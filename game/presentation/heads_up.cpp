/*
 * Turns the state of the match into the text lines and coloured play picture of the window's
 * strip, and puts the throw coach's words on a panel in the world. At the end of a frame the strip
 * takes a snapshot of the numbers behind its lines and words them again when that snapshot or one
 * of the kept strings differs. The lines and the snapshot are built separately from the same
 * records, so a value added to the lines has to join the snapshot or the kept strings too, or the
 * strip goes stale. The picture has its own check, on the selected play and its mirroring.
 */
#include "game/presentation/heads_up.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/render/heads_up.h"
#include "game/core/field_position.h"
#include "game/core/game_manager.h"
#include "game/interaction/hand.h"
#include "game/modes/conference.h"
#include "game/plays/play_diagram.h"
#include "game/plays/playbook.h"
#include "game/presentation/play_review.h"
#include "game/presentation/score_panel.h"

namespace {

// The strip is drawn in the window only, where the arrows are the right stick and Shift with them
// the left one.
std::string WindowKeyFor(const PlayControl& control) {
    // Direction "up" on the left hand becomes "Shift + Up arrow", on the right hand plain "Up
    // arrow".
    std::string key = control.direction;
    key[0] = char(std::toupper(static_cast<unsigned char>(key[0])));
    return (std::string(control.hand) == "left" ? "Shift + " : "") + key + " arrow";
}

// Depends on the time as well as on the words, so the snapshot carries its result: when the three
// seconds run out no string changes, yet the line has to go.
bool RefusalShown() {
    const HandGlobals& hands = HandStatics();
    return !hands.snapRefusal.empty() && GameManager().state == PlayState::Start &&
           engine::Time::time - hands.snapRefusedAt < HeadsUpStrip::REFUSAL_TIME;
}

}  // namespace

std::vector<std::string> HeadsUpStrip::Lines() {
    const GameManagerRecord& gm = GameManager();
    const ConferenceRecord& league = Conference();
    // The spot counts yards from the user's own goal line, 0 to 100, with midfield at 50.
    const float spot = FieldPosition().z;
    std::string line = league.userTeam().name + " " + std::to_string(gm.score()) + "  -  " +
                       std::to_string(gm.opponentScore) + " " + league.opponent().name + "      " +
                       ScorePanel::ClockText(gm.timeLeft) + "      ";
    // Bonus time has no downs: the yard sticks still stand where the match left them.
    if (gm.state == PlayState::BonusTime) {
        line += "Bonus round";
    } else {
        // A spot of 65 reads "on their 35", a spot of 30 "on your own 30"; exactly 50 counts as
        // the own half.
        line += ScorePanel::DownAndDistanceText(YardSticks().down, YardSticks().lineToGain, spot) +
                (spot <= 50 ? " on your own " : " on their ") +
                std::to_string(static_cast<int>(std::lround(spot <= 50 ? spot : 100 - spot)));
    }
    std::vector<std::string> lines{line};
    const int play = Playbook().index;
    const PlayControl control = PlayControlFor(play);
    lines.push_back("Play " + std::to_string(play) + (gm.saveGame.playFlipped ? ", mirrored" : "") + "   (" +
                    WindowKeyFor(control) + ")");
    // The last two lines are optional, so the strip has two to four lines.
    if (RefusalShown()) lines.push_back("No snap: " + HandStatics().snapRefusal);
    if (!PlayReview().lastResult.empty()) lines.push_back("Last play: " + PlayReview().lastResult);
    return lines;
}

// Works in two passes: the first cuts the text into rows and finds the widest, the second writes
// one cell per column. The picture stores just its column count, so short rows are padded to keep
// the later ones aligned.
engine::HeadsUpPicture HeadsUpStrip::DiagramPicture(const std::string& diagram) {
    std::vector<std::string> rows;
    size_t widest = 0;
    for (size_t at = 0; at < diagram.size();) {
        size_t end = diagram.find('\n', at);
        // A last row without a line break ends with the text; `at` then lands past the end and
        // stops the loop.
        if (end == std::string::npos) end = diagram.size();
        std::string row = diagram.substr(at, end - at);
        // Only what lies inside the frame's side bars.
        const size_t left = row.find('|'), right = row.rfind('|');
        // "| Q |" becomes " Q ". A row with one bar has `left` equal to `right` and stays whole,
        // as does a row without bars.
        if (left != std::string::npos && right > left) row = row.substr(left + 1, right - left - 1);
        widest = std::max(widest, row.size());
        rows.push_back(std::move(row));
        at = end + 1;
    }
    engine::HeadsUpPicture picture;
    picture.columns = int(widest);
    for (const std::string& row : rows) {
        for (size_t i = 0; i < widest; ++i) {
            const char c = i < row.size() ? row[i] : ' ';
            // Blanks, padding and characters not listed below stay fully transparent.
            engine::Color cell{0, 0, 0, 0};
            if (c >= '0' && c <= '9') cell = {1, 1, 1, 1};
            else if (c == 'Q') cell = {1, 0.82f, 0.2f, 1};
            else if (c == '.') cell = {0.35f, 0.65f, 1, 1};
            else if (c == '^' || c == 'v' || c == '<' || c == '>') cell = {0.6f, 0.85f, 1, 1};
            else if (c == '-') cell = {0.6f, 0.6f, 0.6f, 0.8f};
            else if (c == 'o') cell = {0.8f, 0.45f, 0.15f, 1};
            picture.cells.push_back(cell);
        }
    }
    return picture;
}

// Reduces the state to what a reader of the strip would see change. Yards are rounded as in the
// lines, so a small move of the spot does not force new wording.
HeadsUpStrip::Shown HeadsUpStrip::Now() {
    const GameManagerRecord& gm = GameManager();
    const float spot = FieldPosition().z;
    Shown now;
    now.score = gm.score();
    now.opponentScore = gm.opponentScore;
    // 125.7 seconds left gives 2 and 5, so the clock alters the snapshot once a second and not
    // once a frame.
    now.clockMinutes = static_cast<int>(std::floor(gm.timeLeft / 60));
    now.clockSeconds = static_cast<int>(std::floor(std::fmod(gm.timeLeft, 60.0f)));
    now.down = YardSticks().down;
    now.goal = YardSticks().lineToGain >= 100;
    // Held at 0 when the goal line is the line to gain.
    now.toGo = now.goal ? 0 : ScorePanel::YardsToGo(YardSticks().lineToGain, spot);
    now.ownHalf = spot <= 50;
    now.spotYards = std::lround(now.ownHalf ? spot : 100 - spot);
    now.play = Playbook().index;
    now.mirrored = gm.saveGame.playFlipped;
    now.refused = RefusalShown();
    now.bonusTime = gm.state == PlayState::BonusTime;
    return now;
}

bool HeadsUpStrip::WordsAsShown() const {
    const ConferenceRecord& league = Conference();
    return league.userTeam().name == team_ && league.opponent().name == opponent_ &&
           PlayReview().lastResult == lastResult_ && HandStatics().snapRefusal == refusal_;
}

// Has to run whenever the lines are worded; otherwise the comparison keeps failing and they are
// worded again in each frame.
void HeadsUpStrip::KeepWords() {
    team_ = Conference().userTeam().name;
    opponent_ = Conference().opponent().name;
    lastResult_ = PlayReview().lastResult;
    refusal_ = HandStatics().snapRefusal;
}

void HeadsUpStrip::LateUpdate() {
    const Shown now = Now();
    // Lines emptied from elsewhere are filled again even though nothing they are worded from has
    // changed.
    if (!worded_ || !(now == wordedFor_) || !WordsAsShown() || engine::HeadsUpLines().empty()) {
        engine::HeadsUpLines() = Lines();
        wordedFor_ = now;
        KeepWords();
        worded_ = true;
    }
    // Drawn again only when the selection changes.
    const int play = Playbook().index;
    const bool mirrored = GameManager().saveGame.playFlipped;
    if (play != drawnPlay_ || mirrored != drawnMirrored_ || engine::HeadsUpDrawing().cells.empty()) {
        const Plays& plays = Playbook().plays();
        // An index outside the playbook gives an empty picture, which also takes the previous
        // play's drawing away.
        engine::HeadsUpDrawing() =
            play >= 0 && play < plays.Count() ? DiagramPicture(PlayDiagram(plays[play], mirrored)) : engine::HeadsUpPicture{};
        drawnPlay_ = play;
        drawnMirrored_ = mirrored;
    }
}

// The lines and the drawing are global and outlive this component, so they would stay in the
// window if not emptied here.
void HeadsUpStrip::OnDestroy() {
    worded_ = false;
    engine::HeadsUpLines().clear();
    engine::HeadsUpDrawing() = {};
}

void CoachPanel::LateUpdate() {
    const ThrowReview& review = PlayReview().lastThrow;
    const bool shown = review.thrown;
    if (board) board->SetActive(shown);
    // The board is switched before this test, so it hides even when there is nothing to word. An
    // empty label is filled even if its review is the one already kept.
    if (!text || !shown || (review == shown_ && !text->text.empty())) return;
    shown_ = review;
    std::string joined;
    for (const std::string& line : CoachLines(review)) joined += (joined.empty() ? "" : "\n") + line;
    text->text = joined;
}
