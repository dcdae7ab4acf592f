/*
 * Chooses who catches a thrown ball and whom each free blocker takes on. Start files the players
 * by index into the record behind OffenseGlobals, which the other methods share. DetermineTarget
 * picks the route runner who can reach the catchable zone soonest and may start a delayed switch
 * of control to him. Update refreshes that estimate while the ball is in the air, ranks the
 * defenders by how soon they reach the protected point and hands them to the nearest blockers.
 */
#include "game/ai/offense.h"

#include <algorithm>
#include <array>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/rigidbody.h"
#include "game/ai/player_ai.h"
#include "game/core/game_manager.h"
#include "game/core/player_stats.h"
#include "game/play/football.h"
#include "game/play/hit_box.h"
#include "game/play/qb.h"
#include "game/plays/playbook.h"

// A body without a Rigidbody counts as standing still.
engine::Vector3 BodyVelocity(const engine::Transform& body) {
    const auto* rb = body.gameObject().GetComponent<engine::Rigidbody>();
    return rb ? rb->velocity() : engine::Vector3(0.0f);
}

namespace {

bool IsRoute(int index) { return Playbook().GetAssignment(index).type == AssignmentType::Route; }

}  // namespace

Mover Offense::MoverOf(const engine::Transform& player) {
    Mover mover;
    mover.position = player.position();
    mover.velocity = BodyVelocity(player);
    // Without a PlayerAI the pace fields keep the defaults of Mover, and only position and
    // velocity are filled in.
    if (const auto* ai = player.gameObject().GetComponent<PlayerAI>()) {
        const PlayerPace pace = ai->pace();
        mover.acceleration = pace.acceleration;
        mover.deceleration = pace.deceleration;
        mover.maxSpeed = pace.maxSpeed;
    }
    return mover;
}

float Offense::TimeToPoint(const engine::Transform& player, const engine::Vector3& point) {
    return TimeToPoint(MoverOf(player), point);
}

SpaceTime Offense::EstimateIntercept(const engine::Transform& player, const SpaceTime& sp0, const SpaceTime& sp1) {
    return EstimateIntercept(MoverOf(player), sp0, sp1);
}

void Offense::Start() {
    OffenseRecord& offense = OffenseGlobals();
    // The first component to start stays the shared instance, whose display and routines the
    // static methods use.
    if (!offense._instance) offense._instance = this;
    // The human receiver steers by the catch area while it shows.
    QBLinkage().catchArea = [](engine::Vector3& position) {
        // On false the caller's position is left untouched.
        if (!CatchAreaActive()) return false;
        position = CatchAreaPosition();
        return true;
    };
    if (engine::GameObject* ball = engine::FindWithTag("Football")) offense.football = &ball->transform();
    if (engine::GameObject* hitBox = engine::FindWithTag("QB")) offense.qb = &hitBox->transform();
    for (engine::GameObject* object : engine::FindObjectsWithTag("Player")) {
        const auto* ai = object->GetComponent<PlayerAI>();
        if (!ai) continue;
        const int limit = ai->isOffense ? OffenseRecord::OFFENSE_PLAYERS : OffenseRecord::DEFENSE_PLAYERS;
        if (ai->index < 0 || ai->index >= limit) {
            engine::Log::Error("Offense: player '" + object->name + "' has index " + std::to_string(ai->index) +
                               " outside 0.." + std::to_string(limit - 1) + "; left out");
            continue;
        }
        const auto slot = static_cast<size_t>(ai->index);
        if (ai->isOffense) {
            offense.assignments[slot] = BlockAssignment{&object->transform(), nullptr};
        } else {
            offense.defenders[slot] = &object->transform();
        }
    }
}

void Offense::DetermineTarget() {
    OffenseRecord& offense = OffenseGlobals();
    offense.catcher = nullptr;
    // Must come before the loop, which measures the receivers against the two ends of
    // catchableZone that it fills in.
    GetCatchableZone();
    for (int i = 0; i < OffenseRecord::OFFENSE_PLAYERS; ++i) {
        const engine::Ref<engine::Transform>& player = offense.assignments[static_cast<size_t>(i)].player;
        if (!player || !IsRoute(i)) continue;
        const SpaceTime estimate = EstimateIntercept(*player, offense.catchableZone[0], offense.catchableZone[1]);
        // Strictly smaller: the first receiver keeps a tie.
        if (!offense.catcher || estimate.time < offense.catchST.time) {
            offense.catcher = player;
            offense.catchST = estimate;
            offense.hasCatchPoint = true;
        }
    }
    // Control switches only for a pass that stays up long enough, judged by the time at the far
    // end of the catchable zone; a shorter one would leave the player too little time after the
    // delay.
    if (offense.catcher && GameManager().saveGame.playCatch && !FootballStatics().transferringPossession &&
        offense.catchableZone[1].time >= MIN_BALL_IN_AIR_FOR_SWAP && offense._instance) {
        offense._instance->StartRoutine(offense._instance->DelayedReceiverSwap());
    }
}

engine::Routine Offense::DelayedReceiverSwap() {
    co_await engine::WaitForSeconds{DELAY_FOR__RECEIVER_SWAP};
    // The pass may have ended meanwhile.
    const OffenseRecord& offense = OffenseGlobals();
    if (!offense.catcher || !GameManager().saveGame.playCatch || GameManager().state != PlayState::Thrown) co_return;
    auto* ball = offense.football ? offense.football->gameObject().GetComponent<Football>() : nullptr;
    auto* catcherRb = offense.catcher->gameObject().GetComponent<engine::Rigidbody>();
    const auto* hitBox = offense.qb ? offense.qb->gameObject().GetComponent<HitBox>() : nullptr;
    // The switch needs the ball, the catcher's body and the passer's body together; if one is
    // missing it is skipped, but the catch area below still appears.
    if (ball && catcherRb && hitBox && hitBox->qbRB) ball->TransitionToReceiver(*catcherRb, *offense.qb, *hitBox->qbRB);
    if (catchAreaDisplay) {
        catchAreaDisplay->transform().SetPosition(offense.catchableZone[0].point);
        catchAreaDisplay->SetActive(true);
    }
}

void Offense::Update() {
    OffenseRecord& offense = OffenseGlobals();
    // The point to protect is the passer by default, the expected catch point during a throw, and
    // the ball carrier's own position once a player holds the ball, which overrides both.
    engine::Vector3 protectedPoint = offense.qb ? offense.qb->position() : engine::Vector3(0.0f);
    engine::Vector3 protectedVelocity(0.0f);

    // The catcher is kept from DetermineTarget; only his meeting point is estimated again as he
    // and the ball move. In other states, or with no catcher, the display is hidden.
    if (GameManager().state == PlayState::Thrown && offense.catcher) {
        GetCatchableZone();
        offense.catchST = EstimateIntercept(*offense.catcher, offense.catchableZone[0], offense.catchableZone[1]);
        protectedPoint = offense.catchST.point;
    } else if (catchAreaDisplay) {
        catchAreaDisplay->SetActive(false);
    }

    // The blocker pool, by offensive index. Everything here lives on the stack: a frame allocates
    // nothing.
    constexpr int OFFENSE_PLAYERS = OffenseRecord::OFFENSE_PLAYERS;
    std::array<int, OFFENSE_PLAYERS> pool{};
    int poolSize = 0;
    // Each blocker's new responsibility; written back at the end only where it changed, so an
    // unchanged one costs no handle copy.
    std::array<engine::Transform*, OFFENSE_PLAYERS> responsibility{};
    const engine::Transform* ballParent = offense.football ? offense.football->parent() : nullptr;
    for (int i = 0; i < OFFENSE_PLAYERS; ++i) {
        const BlockAssignment& assignment = offense.assignments[static_cast<size_t>(i)];
        if (!assignment.player) continue;
        // Route runners do not block before the throw.
        if (GameManager().state == PlayState::Snapped && Playbook().GetAssignment(i).type != AssignmentType::Block) {
            continue;
        }
        // Possession is read from the scene tree: the carrier is the player whose transform is the
        // ball's parent. He is left out of the pool, so he gets no one to block.
        if (ballParent && ballParent == assignment.player.get()) {
            // He carries the ball: he is the one protected.
            protectedPoint = assignment.player->position();
            protectedVelocity = BodyVelocity(*assignment.player);
        } else if (assignment.player != offense.catcher) {
            // The catcher is left out too, as he should run to the ball. With no catcher set, his
            // empty handle excludes nobody.
            pool[static_cast<size_t>(poolSize++)] = i;
        }
    }

    // The most immediate threats first; of equal ones, the first listed. Sorted in place by
    // insertion, which keeps that order.
    std::array<Threat, OffenseRecord::DEFENSE_PLAYERS> threats{};
    int threatCount = 0;
    for (const engine::Ref<engine::Transform>& defender : offense.defenders) {
        engine::Transform* body = defender.get();
        if (!body) continue;
        // The time takes the protected point's velocity into account, so a moving carrier is
        // judged by where he can be met.
        const Threat threat{body, InterceptTime(body, protectedPoint, protectedVelocity)};
        int at = threatCount++;
        // Shifts later threats up until the new one fits. Times 2, 1, 2 end as 1, 2, 2 with the
        // first 2 still ahead, because an equal time stops the shift.
        for (; at > 0 && threat.time < threats[static_cast<size_t>(at - 1)].time; --at) {
            threats[static_cast<size_t>(at)] = threats[static_cast<size_t>(at - 1)];
        }
        threats[static_cast<size_t>(at)] = threat;
    }

    // A greedy match: the most urgent defender gets the nearest blocker, even if that leaves a
    // later one a long way off. It ends when either side runs out.
    for (int t = 0; t < threatCount && poolSize > 0; ++t) {
        const Threat& threat = threats[static_cast<size_t>(t)];
        const engine::Vector3 at = threat.defender->position();
        int nearest = 0;
        float best = std::numeric_limits<float>::infinity();
        for (int p = 0; p < poolSize; ++p) {
            const BlockAssignment& blocker = offense.assignments[static_cast<size_t>(pool[static_cast<size_t>(p)])];
            const float d = engine::math::SqrMagnitude(blocker.player->position() - at);
            if (d < best) {
                best = d;
                nearest = p;
            }
        }
        responsibility[static_cast<size_t>(pool[static_cast<size_t>(nearest)])] = threat.defender;
        // Closes the hole so that the pool stays packed and in index order: taking entry 1 from 1,
        // 3, 4 leaves 1, 4. No blocker can then be given two defenders.
        std::copy(pool.begin() + nearest + 1, pool.begin() + poolSize, pool.begin() + nearest);
        --poolSize;
    }

    for (int i = 0; i < OFFENSE_PLAYERS; ++i) {
        BlockAssignment& assignment = offense.assignments[static_cast<size_t>(i)];
        engine::Transform* const now = responsibility[static_cast<size_t>(i)];
        // A player who got no defender this frame has a null entry here, which clears the one he
        // had before.
        if (assignment.responsibility.get() != now) assignment.responsibility = now;
    }
}

bool Offense::CatchAreaActive() {
    const engine::Ref<Offense>& instance = OffenseGlobals()._instance;
    return instance && instance->catchAreaDisplay && instance->catchAreaDisplay->activeSelf();
}

engine::Vector3 Offense::CatchAreaPosition() {
    // Gives the origin while the area is hidden, so a caller who must tell that from a real
    // position asks CatchAreaActive first.
    if (!CatchAreaActive()) return engine::Vector3(0.0f);
    return OffenseGlobals()._instance->catchAreaDisplay->transform().position();
}
