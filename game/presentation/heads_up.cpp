#include "game/presentation/heads_up.h"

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

std::vector<std::string> HeadsUpStrip::Lines() {
    const GameManagerRecord& gm = GameManager();
    const ConferenceRecord& league = Conference();
    const float spot = FieldPosition().z;
    std::string line = league.userTeam().name + " " + std::to_string(gm.score()) + "  -  " +
                       std::to_string(gm.opponentScore) + " " + league.opponent().name + "      " +
                       ScorePanel::ClockText(gm.timeLeft) + "      " +
                       ScorePanel::DownAndDistanceText(YardSticks().down, YardSticks().lineToGain, spot) +
                       (spot <= 50 ? " on your own " : " on their ") +
                       std::to_string(static_cast<int>(std::lround(spot <= 50 ? spot : 100 - spot)));
    std::vector<std::string> lines{line};
    const int play = Playbook().index;
    const PlayControl control = PlayControlFor(play);
    lines.push_back("Play " + std::to_string(play) + (gm.saveGame.playFlipped ? ", mirrored" : "") + "   (" +
                    control.hand + " thumbstick " + control.direction + ")");
    const HandGlobals& hands = HandStatics();
    if (!hands.snapRefusal.empty() && gm.state == PlayState::Start &&
        engine::Time::time - hands.snapRefusedAt < REFUSAL_TIME)
        lines.push_back("No snap: " + hands.snapRefusal);
    if (!PlayReview().lastResult.empty()) lines.push_back("Last play: " + PlayReview().lastResult);
    return lines;
}

void HeadsUpStrip::LateUpdate() { engine::HeadsUpLines() = Lines(); }

void HeadsUpStrip::OnDestroy() { engine::HeadsUpLines().clear(); }

void CoachPanel::LateUpdate() {
    const ThrowReview& review = PlayReview().lastThrow;
    const bool shown = review.thrown;
    if (board) board->SetActive(shown);
    if (!text || !shown || (review == shown_ && !text->text.empty())) return;
    shown_ = review;
    std::string joined;
    for (const std::string& line : CoachLines(review)) joined += (joined.empty() ? "" : "\n") + line;
    text->text = joined;
}
