/*
 * Fills shared records with functions through which the ball, quarterback, hit box and reset code
 * reach the hands. The ball's functions look up the hand when called, so wiring may run before any
 * hand exists, and without one they do nothing or answer 0. Running it again assigns the same
 * functions.
 */
#include "game/interaction/interaction_links.h"

#include "game/core/records.h"
#include "game/core/resetable.h"
#include "game/interaction/hand.h"
#include "game/interaction/interactable.h"
#include "game/play/football.h"
#include "game/play/hit_box.h"
#include "game/play/qb.h"

namespace {

Hand* HandHolding(engine::GameObject& ball) {
    if (const auto* held = ball.GetComponent<Interactable>(); held && held->actorHand()) return held->actorHand();
    // A ball can hang under a hand with no actor set: Deactivate(false) clears the actor but
    // leaves the parent that OnActivate gave it, so the parent is asked next.
    engine::Transform* parent = ball.transform().parent();
    return parent ? parent->gameObject().GetComponent<Hand>() : nullptr;
}

}  // namespace

InteractionLinks& InteractionLinkage() { return Record<InteractionLinks>(); }

void WireHandLinks() {
    ResetableHooks().releaseIfHeld = &ReleaseIfHeld;
    FootballLinks& ball = FootballLinkage();
    ball.holdingHandSide = [](engine::Transform& parent) {
        const Hand* hand = parent.gameObject().GetComponent<Hand>();
        return hand ? (hand->isRight ? -1 : 1) : 0;
    };
    ball.untouchHoldingHand = [](engine::GameObject& football) {
        if (Hand* hand = HandHolding(football)) hand->Untouch();
    };
    ball.ballToRightHand = [](engine::GameObject& football) {
        if (Hand* hand = HandStatics().RightHand.get()) hand->BallToHand(football);
    };
    InteractionLinkage().transitionToCaught = [](engine::GameObject& football) {
        if (auto* ball = football.GetComponent<Football>()) ball->TransitionToCaught();
    };
    QBLinkage().inputDirection = [] { return HandStatics().InputDirection(); };
    HitBoxLinks& hitBox = HitBoxLinkage();
    hitBox.setInPocket = [](bool inPocket) { HandStatics().InPocket = inPocket; };
    hitBox.rumble = [](float seconds) { HandStatics().rumbleTime = seconds; };
}
