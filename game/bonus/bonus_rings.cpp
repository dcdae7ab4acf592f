/*
 * Scores footballs that hit the bonus targets and turns a run of hits into further targets. A ring
 * hit marks the ball complete, pays points and raises the shared completion streak, and every
 * fifth step made by a ring brings a receiver. A receiver who was hit by a ball and reaches the
 * end zone raises OnBonusTD, which makes the gold ring appear. Streak and score live in the match
 * record and hit counts in records of their own, from which the practice board reads. The round
 * bonus panel and the testing launcher work apart from this chain.
 */
#include "game/bonus/bonus_rings.h"

#include <cmath>
#include <cstdio>

#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "game/core/field_position.h"
#include "game/core/game_manager.h"
#include "game/core/records.h"
#include "game/platform/achievement_manager.h"
#include "game/play/football.h"
#include "game/presentation/fireworks.h"
#include "game/presentation/pop_up_system.h"

namespace {

// Three full turns a second.
constexpr float SPIN_DEGREES_PER_SECOND = 1080;
// From this streak on a ring pays 2 and glows hot.
constexpr int HOT_STREAK = 3;
// Every this many completions in a row bring a bonus receiver.
constexpr int RECEIVER_EVERY = 5;
constexpr float END_ZONE_Z = 100;

float Around(float centre, float halfWidth) { return engine::Random::Range(centre - halfWidth, centre + halfWidth); }

// The ball of a collider that counts for a target: tagged "Football" and a ball.
Football* ScoringBall(engine::Collider& other) {
    // Callers test one pointer: an object with the tag but no Football component also gives null.
    engine::GameObject& object = other.gameObject();
    if (!object.CompareTag("Football")) return nullptr;
    return object.GetComponent<Football>();
}

// Ordinary rings pass false and pay nothing in practice; the gold ring and the receiver pass true.
// The score goes through SetScore because that is where the score achievements are unlocked.
void AddPoints(int points, bool evenInPractice) {
    GameManagerRecord& gm = GameManager();
    if (gm.practiceMode && !evenInPractice) return;
    gm.SetScore(gm.score() + points);
    gm.totalScore += points;
}

void ShowPopup(const std::string& prefab, const engine::Vector3& at) {
    if (!prefab.empty()) engine::Instantiate(prefab, at, engine::math::kIdentity);
}

// The completion streak grows by one; every fifth in a row brings a bonus receiver.
void CountCompletion(const std::string& receiver, bool receiversInPractice) {
    GameManagerRecord& gm = GameManager();
    // Raised before the early returns, so the streak also grows in practice and when no receiver
    // is set. Going from 4 to 5 brings a receiver, from 5 to 6 does not.
    gm.CompletionStreak += 1;
    if (gm.CompletionStreak % RECEIVER_EVERY != 0) return;
    if (gm.practiceMode && !receiversInPractice) return;
    if (receiver.empty()) return;
    // The tally counts a receiver only when an object was really made.
    if (engine::Instantiate(receiver, engine::math::kZero, engine::math::kIdentity)) BonusTally().receiversSpawned += 1;
}

void PlaySoundOf(engine::Component& component) {
    if (auto* sound = component.GetComponent<engine::AudioSource>()) sound->Play();
}

void SetText(const engine::Ref<engine::TextLabel>& label, const std::string& text) {
    if (label) label->text = text;
}

std::string TwoDecimals(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(value));
    return text;
}

}  // namespace

BonusRoundTally& BonusTally() { return Record<BonusRoundTally>(); }
BonusRingGoldGlobals& BonusRingGoldStatics() { return Record<BonusRingGoldGlobals>(); }
RingCounterGlobals& RingCounterStatics() { return Record<RingCounterGlobals>(); }
BonusPointPopupGlobals& BonusPointPopupStatics() { return Record<BonusPointPopupGlobals>(); }

// --- Rings ---

void BonusRing::Start() {
    if (!ringMesh) ringMesh = GetComponentInChildren<engine::Renderer>();
    // Starting from the current streak gives a ring made in the middle of a hot streak the right
    // look at once; Update then handles only later changes.
    prevStreak_ = GameManager().CompletionStreak;
    ShowStreakMaterial(prevStreak_ >= HOT_STREAK);
    Move();
}

void BonusRing::Move() {
    const FieldPositionRecord& spot = FieldPosition();
    // Only x and z follow the ball spot; the height is absolute. With the default offsets and the
    // spot at z 80, the ring lands between z 85 and 105 and 1.5 to 5.5 high.
    transform().SetPosition({spot.x() + Around(xOffset, xRange), Around(yOffset, yRange),
                             spot.z + Around(zOffset, zRange)});
    // Clears whatever angle the spin after a hit ended on.
    transform().SetRotation(engine::math::kIdentity);
}

void BonusRing::ShowStreakMaterial(bool hot) {
    if (!ringMesh || materials.size() < 2) return;
    std::vector<engine::MaterialPtr> shown = ringMesh->sharedMaterials();
    // The glow sits in the second slot, so a renderer with fewer slots is filled up with the
    // normal material first. The list is a copy and has no effect until it is handed back below.
    if (shown.size() < 2) shown.resize(2, materials[0]);
    shown[1] = materials[hot ? 1 : 0];
    ringMesh->SetSharedMaterials(std::move(shown));
}

void BonusRing::Update() {
    // A positive timer means the ring was just hit: it spins in place, and OnTriggerEnter ignores
    // balls until it has moved.
    if (resetTimer_ > 0) {
        resetTimer_ -= engine::Time::deltaTime;
        transform().Rotate({0, 1, 0}, SPIN_DEGREES_PER_SECOND * engine::Time::deltaTime, engine::Space::World);
        if (resetTimer_ <= 0) Move();
    }
    const int streak = GameManager().CompletionStreak;
    // Compares sides of the threshold, not the streaks themselves: 2 to 3 or 5 to 0 swaps the
    // material, 3 to 4 leaves it alone.
    if ((prevStreak_ >= HOT_STREAK) != (streak >= HOT_STREAK)) ShowStreakMaterial(streak >= HOT_STREAK);
    prevStreak_ = streak;
}

void BonusRing::OnTriggerEnter(engine::Collider& other) {
    Football* ball = ScoringBall(other);
    if (!ball || resetTimer_ > 0) return;
    GameManagerRecord& gm = GameManager();
    ball->complete = true;
    resetTimer_ = resetTime;
    PlaySoundOf(*this);
    // Read before CountCompletion raises the streak. A hit at streak 2 pays 1 and makes it 3; the
    // next hit pays 2.
    const bool hot = gm.CompletionStreak >= HOT_STREAK;
    AddPoints(hot ? 2 : 1, false);
    ShowPopup(hot ? plusTwoPrefab : plusOnePrefab, transform().position());
    CountCompletion(reciever, false);
    BonusTally().ringsHit += 1;
    if (gm.practiceMode) {
        RingCounterGlobals& counter = RingCounterStatics();
        counter.ringsHit += 1;
        // The streak already includes this hit, so the best value does too.
        if (gm.CompletionStreak > counter.highestStreak) counter.highestStreak = gm.CompletionStreak;
    }
}

// --- Gold ring ---

void BonusRingGold::TriggerTD() { BonusRingGoldStatics().OnBonusTD.Raise(); }

void BonusRingGold::Start() {
    // The callback holds this ring's pointer, so OnDestroy must remove it under the same owner and
    // name.
    BonusRingGoldStatics().OnBonusTD.Add(this, "NewPosition", [this] { NewPosition(); });
    listening_ = true;
}

void BonusRingGold::OnDestroy() {
    // A ring destroyed before its Start has nothing to remove.
    if (listening_) BonusRingGoldStatics().OnBonusTD.Remove(this, "NewPosition");
    listening_ = false;
}

void BonusRingGold::NewPosition() {
    // A further bonus touchdown while the gold ring is showing leaves it where it is.
    if (!gold || gold->activeSelf()) return;
    gold->SetActive(true);
    dir_ = engine::Random::Range(0, 2) == 0 ? -1 : 1;
    const FieldPositionRecord& spot = FieldPosition();
    transform().SetPosition({spot.x() - float(dir_) * xPos, Around(yOffset, yRange), spot.z + Around(zOffset, zRange)});
    transform().SetRotation(engine::math::kIdentity);
}

void BonusRingGold::Update() {
    const float dt = engine::Time::deltaTime;
    // After a hit the ring stops sliding and spins until the timer runs out, then hides until the
    // next bonus touchdown.
    if (resetTimer_ > 0) {
        resetTimer_ -= dt;
        transform().Rotate({0, 1, 0}, SPIN_DEGREES_PER_SECOND * dt, engine::Space::World);
        if (resetTimer_ <= 0 && gold) gold->SetActive(false);
        return;
    }
    if (!gold || !gold->activeSelf()) return;
    engine::Vector3 at = transform().position();
    at.x += speed * float(dir_) * dt;
    if (std::abs(at.x) > xPos) {
        at.x = xPos * float(dir_);
        dir_ = -dir_;
    }
    transform().SetPosition(at);
}

void BonusRingGold::OnTriggerEnter(engine::Collider& other) {
    Football* ball = ScoringBall(other);
    if (!ball || resetTimer_ > 0 || !gold || !gold->activeSelf()) return;
    ball->complete = true;
    ball->goldRingsHit += 1;
    // The count is kept on the ball, not the ring, so it takes two gold hits by the same ball.
    if (ball->goldRingsHit > 1) AchievementManager::Unlock("TwoRings");
    resetTimer_ = resetTime;
    PlaySoundOf(*this);
    AddPoints(5, true);
    ShowPopup(plusFivePrefab, transform().position());
    // Unlike an ordinary ring, this one can bring a receiver in practice too.
    CountCompletion(reciever, true);
    BonusTally().goldRingsHit += 1;
}

// --- Bonus receiver ---

void BonusPlayer::Start() {
    body_ = GetComponent<engine::Rigidbody>();
    sound_ = GetComponent<engine::AudioSource>();
    const FieldPositionRecord& spot = FieldPosition();
    transform().SetPosition({spot.x() + engine::Random::Range(-xRange, xRange), 0, spot.z});
    transform().SetRotation(engine::math::kIdentity);
    if (auto* animator = GetComponentInChildren<engine::Animator>()) animator->SetBool("isBouncing", true);
}

// The drag grows with the square of the speed and matches the push at maxSpeed: his top speed.
void BonusPlayer::FixedUpdate() {
    if (!body_) return;
    const engine::Vector3 velocity = body_->velocity();
    const float speedSquared = glm::dot(velocity, velocity);
    // With push 35 and maxSpeed 9, the drag at speed 4.5 is 35 * 20.25 / 81 = 8.75, leaving 26.25
    // to accelerate; at 9 it is 35 and nothing is left. maxSpeed is a divisor and must not be 0.
    const engine::Vector3 drag = -runForce * engine::math::Normalized(velocity) * speedSquared / (maxSpeed * maxSpeed);
    body_->AddForce(drag + runForce * transform().forward(), engine::ForceMode::Acceleration);
}

void BonusPlayer::Update() {
    if (transform().position().z < END_ZONE_Z) return;
    // Update keeps running during the delay before the object is destroyed, so the flag keeps the
    // fireworks and the touchdown from repeating each frame.
    if (!markedForDestruction_) {
        markedForDestruction_ = true;
        if (caught_) {
            FireworkLauncher::Launch();
            BonusRingGold::TriggerTD();
        }
        engine::Destroy(&gameObject(), 1);
    }
    // Fades the sound while he waits to be removed: a 0.02 s frame keeps 96 percent, so about 13
    // percent is left after 50 frames.
    if (sound_) sound_->volume *= 1 - 2 * engine::Time::deltaTime;
}

void BonusPlayer::OnCollisionEnter(const engine::Collision& collision) {
    // Only the first touch counts; a ball bouncing against him again pays nothing.
    if (caught_ || !collision.gameObject || !collision.gameObject->CompareTag("Football")) return;
    caught_ = true;
    // Raised directly, not through CountCompletion, so a catch that makes the streak 5 brings no
    // further receiver.
    GameManager().CompletionStreak += 1;
    AddPoints(7, true);
    ShowPopup(plusSevenPrefab, transform().position() + engine::Vector3{0, 1, 0});
    // Raises the speed at which drag cancels the push, from 9 to 45 by default; the push itself
    // stays the same, so he speeds up gradually.
    maxSpeed *= 5;
    if (sound_) sound_->Play();
    BonusTally().receiversCaught += 1;
}

// --- Practice statistics ---

void RingCounter::Start() {
    // The figures outlive the board in a shared record, so each new board starts them from zero.
    RingCounterStatics() = {};
    firstThrowTime_ = -1;
}

void RingCounter::Update() {
    const RingCounterGlobals& counter = RingCounterStatics();
    const float now = engine::Time::time;
    // The clock for hits per minute starts when the first hit is noticed, not when the scene
    // starts; -1 stands for no hit yet.
    if (firstThrowTime_ < 0 && counter.ringsHit > 0) {
        firstThrowTime_ = now;
        nextHPMUpdate_ = now + hitsPerMinuteUpdateInterval;
    }
    if (firstThrowTime_ >= 0 && now >= nextHPMUpdate_ && counter.ringsHit >= hitsPerMinuteMinThrows) {
        const float elapsed = now - firstThrowTime_;
        // 15 hits in 30 seconds give 15 / (30 / 60) = 30. The test for zero avoids a division by
        // zero in the frame of the first hit.
        const float hpm = elapsed > 0 ? float(counter.ringsHit) / (elapsed / 60) : 0;
        if (hpm > counter.highestHPM) {
            RingCounterStatics().highestHPM = hpm;
            SetText(highestHPMDisplay, TwoDecimals(hpm));
        }
        SetText(hitsPerMinuteCounter, TwoDecimals(hpm));
        nextHPMUpdate_ = now + hitsPerMinuteUpdateInterval;
    }
    SetText(ringsHitCounter, std::to_string(counter.ringsHit));
    SetText(streakCounter, std::to_string(counter.highestStreak));
}

// --- Round bonus panel ---

void BonusPointPopup::Popup(int value) { BonusPointPopupStatics().points = value; }

// Popup is static and only stores the value, so the link holds no pointer to this panel.
void BonusPointPopup::Awake() { FootballLinkage().showBonusPoints = &BonusPointPopup::Popup; }

void BonusPointPopup::Update() {
    // A reference into the shared record, so clearing it below uses up the request. A second Popup
    // call before this Update replaces the first value.
    int& points = BonusPointPopupStatics().points;
    if (points <= 0) return;
    if (engine::GameObject* panel =
            engine::Instantiate(popupPrefab, transform().position(), transform().rotation(), &transform())) {
        if (auto* popup = panel->GetComponent<PointPopup>()) popup->SetText(points);
    }
    // Cleared even when no panel could be made, so a failed popup is not tried again every frame.
    points = 0;
}

// --- Testing launcher ---

void BallLauncher::Update() {
    if (engine::Input::GetButtonDown("Fire1")) Launch(projectile1);
    if (engine::Input::GetButtonDown("Fire2")) Launch(projectile2);
}

void BallLauncher::Launch(const std::string& projectile) {
    if (!launcher || projectile.empty()) return;
    engine::GameObject* ball = engine::Instantiate(projectile, launcher->position(), launcher->rotation());
    if (!ball) return;
    if (auto* body = ball->GetComponent<engine::Rigidbody>()) {
        // A ball template made for the hand waits kinematic until thrown; this one flies at once.
        body->SetIsKinematic(false);
        // Must follow the kinematic switch, since a kinematic body does not respond to forces.
        body->AddForce(launcher->up() * launchforce);
        body->AddRelativeTorque({0, 0, 50});
    }
    if (anim) anim->Play("Pass");
}
