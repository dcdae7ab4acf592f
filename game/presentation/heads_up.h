#pragma once
// The window's heads-up strip and the throw coach's panel in the world.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/render/heads_up.h"
#include "engine/render/text_label.h"
#include "game/presentation/play_review.h"

// Fills the window's strip every frame: score and clock, down and distance, the selected play,
// the last play's result and a refused snap's reason. Clears it when it goes.
class HeadsUpStrip : public engine::Component {
public:
    // Seconds a refused snap's reason stays up.
    static constexpr float REFUSAL_TIME = 3.0f;

    void LateUpdate() override;
    void OnDestroy() override;

    // The strip's lines as they stand now.
    static std::vector<std::string> Lines();
    // A playbook diagram (PlayDiagram's text) as the strip's picture: the players white, the passer
    // gold, the routes blue, the line of scrimmage grey with the ball brown; the frame left out.
    static engine::HeadsUpPicture DiagramPicture(const std::string& diagram);

private:
    // Everything the lines are worded from, so that they are worded again only when it changes.
    struct Shown {
        int score = 0, opponentScore = 0;
        int clockMinutes = 0, clockSeconds = 0;
        int down = 0, toGo = 0;
        bool goal = false, ownHalf = false;
        long spotYards = 0;
        int play = 0;
        bool mirrored = false, refused = false, bonusTime = false;
        bool operator==(const Shown&) const = default;
    };
    static Shown Now();
    // The words the lines carry, compared in place (a copy a frame would allocate).
    bool WordsAsShown() const;
    void KeepWords();

    int drawnPlay_ = -1;
    bool drawnMirrored_ = false;
    bool worded_ = false;
    Shown wordedFor_;
    std::string team_, opponent_, refusal_, lastResult_;
};

// The throw coach on a panel in front of the player: shown from a pass's release until the next
// snap.
class CoachPanel : public engine::Component {
public:
    engine::Ref<engine::TextLabel> text;
    // The panel's board, shown with the text.
    engine::Ref<engine::GameObject> board;

    void LateUpdate() override;

private:
    // What the text shows, so an unchanged review is not worded again every frame.
    ThrowReview shown_;
};
