#pragma once
// What the player is told about his plays, in the window and in the headset: the last play's
// result in words, the throw coach (how the ball left the hand, where it came down against the
// receiver it was meant for, and what would have completed it), and why a snap was refused.
#include <string>
#include <vector>

#include "game/core/football_behaviour.h"

// How a pass left the hand and where it was going, taken as it is released.
struct ThrowReview {
    bool thrown = false;
    float speed = 0;  // yards per second
    float angle = 0;  // degrees above the horizontal
    // The receiver the offense chose for it: his jersey number, or -1 when nobody was chosen.
    int target = -1;
    // He reaches his catch point in time.
    bool inTime = false;
    // Where the ball first comes down to catching height, against where he is by then: yards
    // short of him along the throw (negative: past him) and to his right (from the passer's view).
    float shortBy = 0;
    float wideBy = 0;
    // Set once the play is over and the pass was caught by the offense.
    bool completed = false;

    bool operator==(const ThrowReview&) const = default;
};

// What would have completed the pass: "faster", "flatter", "earlier"... or empty when it was on
// target.
std::string ThrowAdvice(const ThrowReview& review);
// The coach's panel: the release, the ball against the receiver, the advice.
std::vector<std::string> CoachLines(const ThrowReview& review);
// The same in one line, for a play-by-play.
std::string CoachLine(const ThrowReview& review);
// The review of the pass just released (the ball's velocity and the offense's chosen catcher and
// catch point). Read it in the frame of the release or soon after.
ThrowReview ReviewThrow();

struct PlayReviewRecord {
    // "Complete to #86 for 33.8 yards — first down"; empty before the first play.
    std::string lastResult;
    ThrowReview lastThrow;
    // Plays told so far: a display knows a new result by it.
    int told = 0;
};
PlayReviewRecord& PlayReview();

// Follows each play on a field and tells PlayReview what came of it.
class PlayReviewer : public FootballBehaviour {
public:
    void Update() override;
    void OnPlayStop() override;
    void OnTouchdown() override { Outcome("touchdown"); }
    void OnSafety() override { Outcome("safety"); }
    void OnInterception() override { Outcome("intercepted"); }
    void OnTurnover() override { Outcome("turnover on downs"); }
    void OnFourthDown() override { Outcome("fourth down"); }
    void OnSack() override { Outcome("sacked"); }
    void OnIncomplete() override { Outcome("incomplete"); }
    void OnHotStreak() override { Outcome("hot streak"); }
    void OnFirstDown() override { Outcome("first down"); }
    void OnCompletion() override { Outcome("complete"); }
    void OnCatch() override;

    // The words for a play: outcome as above (or the play's own and what it led to, joined by ", "),
    // yards gained, the jersey numbers of the receiver
    // the pass was meant for and of who caught it (-1: none; 0 with byPasser: the passer ran).
    static std::string ResultText(const std::string& outcome, bool thrown, float yards, int target, int caughtBy,
                                  bool caughtByOffense);

private:
    void Outcome(const char* outcome);
    void Tell();

    bool open_ = false;
    bool stopped_ = false;
    bool thrown_ = false;
    float startZ_ = 0;
    float yards_ = 0;
    int caughtBy_ = -1;
    bool caughtByOffense_ = false;
    bool incomplete_ = false;
    bool sacked_ = false;
    std::string outcome_;
    int lastState_ = 0;
};
