/*
 * Lines up the defense before the snap and shares the receivers out among the zone defenders.
 * Start files the tagged players into the record behind DefenseGlobals, hooks the football's
 * callbacks to this code and rolls a first call. Update then counts the wide receivers, sorts them
 * again from left to right and rebuilds the zone lists. StartPosition reads that count and order
 * together with the rolled package, and writes back the role and, for the backs, the man that
 * AssignZones uses on its next run. Its results are therefore only as fresh as the last Update.
 */
#include "game/ai/defense.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <span>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/insertion_sort.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "game/ai/player_ai.h"
#include "game/core/field_position.h"
#include "game/core/records.h"
#include "game/modes/conference.h"
#include "game/play/football.h"
#include "game/plays/playbook.h"
#include "game/plays/plays.h"

DefenseRecord& DefenseGlobals() { return Record<DefenseRecord>(); }

const char* DefenderRoleName(DefenderRole role) {
    switch (role) {
        case DefenderRole::Blitz: return "Blitz";
        case DefenderRole::Cover: return "Cover";
        case DefenderRole::Zone: return "Zone";
    }
    return "?";
}

namespace {

using TransformRef = engine::Ref<engine::Transform>;

// A missing partner stands on the ball spot.
engine::Vector3 PositionOr(const TransformRef& t, const engine::Vector3& fallback) {
    return t ? t->position() : fallback;
}

// The receiver's own assignment is a route (blocking receivers need no zone cover).
bool RunsRoute(const TransformRef& receiver) {
    if (!receiver) return false;
    const auto* ai = receiver->gameObject().GetComponent<PlayerAI>();
    // The range test comes before GetAssignment, so an index outside 0 to 9 counts as no route and
    // never reaches the playbook.
    return ai && ai->isOffense && ai->index >= 0 && ai->index < 10 &&
           Playbook().GetAssignment(ai->index).type == AssignmentType::Route;
}

// Left to right, in list order among equals.
void SortByX(std::vector<TransformRef>& list) {
    engine::InsertionSort(list.begin(), list.end(), [](const TransformRef& a, const TransformRef& b) {
        return PositionOr(a, {}).x < PositionOr(b, {}).x;
    });
}

// Reads the role as StartPosition last left it; before that has run, the Blitz that Start writes
// answers true. An index outside 0 to 10 answers false instead of reading past the array.
bool DefenderBlitzes(int index) {
    if (index < 0 || index >= DefenseRecord::DEFENSE_PLAYERS) return false;
    return DefenseGlobals().assignments[static_cast<size_t>(index)].role == DefenderRole::Blitz;
}

// A row shorter than the index asked for counts as a no, so callers need not know its size.
bool Entry(const std::vector<bool>& option, int i) {
    return i >= 0 && static_cast<size_t>(i) < option.size() && option[static_cast<size_t>(i)];
}

}  // namespace

// ---- package values of the current call ----

DefensePackage& Defense::package() {
    // Rounds past the last package stay on it: with 8 packages, round 9 uses entry 7, and a
    // negative round uses entry 0.
    const int round = std::clamp(Conference().round, 0, DEFENSE_PACKAGE_COUNT - 1);
    return DefenseGlobals().packages[static_cast<size_t>(round)];
}

float Defense::tackleboxWidth() { return package().tackleboxWidth; }
float Defense::gapLength() { return package().gapLength.value; }
float Defense::linemenOffset() { return package().linemenOffset.value; }
float Defense::linebackerOffset() { return package().linebackerOffset.value; }
float Defense::linebackerCreep() { return package().linebackerCreep.value; }
float Defense::safetySpacing() { return package().safetySpacing.value; }
float Defense::safetyOffset() { return package().safetyOffset.value; }
float Defense::safetyCreep() { return package().safetyCreep.value; }
float Defense::zoneHelp() { return package().zoneHelp; }
float Defense::zoneCreep() { return package().zoneCreep.value; }
float Defense::backOffset() { return package().backOffset.value; }
float Defense::backCreep() { return package().backCreep.value; }
float Defense::backSpacing() { return package().backSpacing.value; }
const std::vector<bool>& Defense::linebackerBlitz() { return package().linebackerBlitz.active; }
const std::vector<bool>& Defense::linebackerDrop() { return package().linebackerDrop.active; }
const std::vector<bool>& Defense::backZone() { return package().backZone.active; }
const std::vector<bool>& Defense::backUnderForce() { return package().backUnderForce.active; }
const std::vector<bool>& Defense::backInsideForce() { return package().backInsideForce.active; }
const std::vector<bool>& Defense::cornerBlitz() { return package().cornerBlitz.active; }
const std::vector<bool>& Defense::cornerZone() { return package().cornerZone.active; }

// The roll tops out just under 100, so a chance of 100 succeeds on every read, while a chance of 0
// fails even on a roll of 0 because the comparison is strict.
bool Defense::intercept() { return engine::Random::Range(0.0f, 0.99999f) * 100 < package().interceptionChance; }

// ---- the call ----

void Defense::NewPlayCall() {
    AssignGaps();
    package().NewPlay();
}

void Defense::AssignGaps() {
    std::vector<int> gaps = {1, 2, 3, 4, 5, 6};
    for (size_t index = 0; index < 6; ++index) {
        // Relies on the integer Range leaving out its upper end, since a pick equal to the size
        // would read and erase past the list. Picking 2 from 1, 2, 3, 4, 5, 6 hands out gap 3 and
        // leaves 1, 2, 4, 5, 6, so no gap is given twice.
        const int pick = engine::Random::Range(0, static_cast<int>(gaps.size()));
        DefenseGlobals().assignments[index].gap = gaps[static_cast<size_t>(pick)];
        gaps.erase(gaps.begin() + pick);
    }
}

// ---- the scene ----

void Defense::Start() {
    DefenseRecord& defense = DefenseGlobals();
    // The loop below appends to these two lists, so a second Start would enter the same receivers
    // twice if they were not emptied first.
    defense.wideouts.clear();
    defense.receivers.clear();
    for (engine::GameObject* object : engine::FindObjectsWithTag("Player")) {
        const auto* ai = object->GetComponent<PlayerAI>();
        if (!ai) continue;
        const int index = ai->index;
        TransformRef body = &object->transform();
        const int limit = ai->isOffense ? 10 : DefenseRecord::DEFENSE_PLAYERS;
        if (index < 0 || index >= limit) {
            engine::Log::Error("Defense: player '" + object->name + "' has index " + std::to_string(index) +
                               " outside 0.." + std::to_string(limit - 1) + "; left out");
            continue;
        }
        if (ai->isOffense) {
            if (index < DefenseRecord::LINEMEN) {
                defense.linemen[static_cast<size_t>(index)] = body;
                if (index == 0 || index == 6) {
                    defense.tightends[index == 0 ? 0 : 1] = body;
                    defense.receivers.push_back(body);
                }
            } else {
                defense.wideouts.push_back(body);
                defense.receivers.push_back(body);
            }
        } else {
            DefenderAssignment assignment;
            assignment.player = body;
            assignment.role = DefenderRole::Blitz;
            defense.assignments[static_cast<size_t>(index)] = assignment;
        }
    }
    SortByX(defense.wideouts);
    // The corners get their gaps and men after the loop, because the loop replaces whole
    // assignments and the tight ends may turn up after the corners. Gaps 0 and 7 flank the 1 to 6
    // that AssignGaps shuffles, and it leaves these two players alone.
    defense.assignments[6].gap = 0;
    defense.assignments[6].man = defense.tightends[0];
    defense.assignments[7].gap = 7;
    defense.assignments[7].man = defense.tightends[1];

    FootballLinks& links = FootballLinkage();
    links.intercept = &Defense::intercept;
    links.newPlayCall = &Defense::NewPlayCall;
    links.defenderBlitzes = &DefenderBlitzes;

    NewPlayCall();
}

void Defense::Update() {
    DefenseRecord& defense = DefenseGlobals();
    const float ballX = FieldPosition().x();
    defense.wideCount =
        static_cast<int>(std::count_if(defense.wideouts.begin(), defense.wideouts.end(), [&](const TransformRef& w) {
            // Strictly greater, like the test StartPosition makes for the backs: a receiver
            // exactly on the edge of the box counts as inside in both places.
            return w && std::abs(w->position().x - ballX) > tackleboxWidth();
        }));
    // StartPosition pairs back 8 with the first wideout, 9 with the second and 10 with the third,
    // so the order must be renewed as receivers cross each other.
    SortByX(defense.wideouts);
    AssignZones();
}

// Works by elimination: closely covered men are struck from a copy of the receiver list, the
// remaining route runners go to their nearest zone defender, and the lists are then evened out.
void Defense::AssignZones() {
    DefenseRecord& defense = DefenseGlobals();
    defense.uncovered = defense.receivers;
    // On the stack: a frame allocates nothing.
    std::array<DefenderAssignment*, DefenseRecord::DEFENSE_PLAYERS> zoneDefenders{};
    size_t zoneCount = 0;
    // A man counts as closely covered when his squared distance to his defender is below
    // backSpacing + zoneHelp: within about three and a half yards.
    const float closeCover = backSpacing() + zoneHelp();
    for (DefenderAssignment& assignment : defense.assignments) {
        if (!assignment.player) continue;
        if (assignment.role == DefenderRole::Cover && assignment.man &&
            engine::math::SqrMagnitude(assignment.player->position() - assignment.man->position()) < closeCover) {
            // Erases by value, so a second defender close to the same man finds nothing left to
            // remove and does no harm.
            std::erase(defense.uncovered, assignment.man);
        } else if (assignment.role == DefenderRole::Zone) {
            // Only the lists of current zone defenders are rebuilt, so `zone` means something only
            // while the role is Zone.
            assignment.zone.clear();
            zoneDefenders[zoneCount++] = &assignment;
        }
    }
    // `uncovered` is already complete at this point and stays valid for its readers even when
    // nobody plays zone.
    if (zoneCount == 0) return;
    const auto zones = std::span(zoneDefenders).first(zoneCount);

    for (const TransformRef& receiver : defense.uncovered) {
        // This also drops empty handles, which the distance below would dereference and which the
        // evening-out loop could not move.
        if (!RunsRoute(receiver)) continue;
        DefenderAssignment* nearest = nullptr;
        float best = std::numeric_limits<float>::infinity();
        for (DefenderAssignment* zone : zones) {
            const float d = engine::math::SqrMagnitude(zone->player->position() - receiver->position());
            // Strictly smaller, so between two equally near defenders the one with the lower index
            // takes the receiver.
            if (d < best) {
                best = d;
                nearest = zone;
            }
        }
        if (nearest) nearest->zone.push_back(receiver);
    }

    // Spread the receivers so that no zone defender stands idle while another has two or more.
    if (zones.size() < 2) return;
    // Each pass gives one idle defender a receiver and leaves the giver at least one, so the loop
    // ends. List sizes 0, 0, 3 become 0, 1, 2 after the first pass and 1, 1, 1 after the second.
    for (;;) {
        // Fewest receivers first, keeping the order of equals.
        engine::InsertionSort(zones.begin(), zones.end(), [](const DefenderAssignment* a, const DefenderAssignment* b) {
            return a->zone.size() < b->zone.size();
        });
        DefenderAssignment& smallest = *zones.front();
        DefenderAssignment& largest = *zones.back();
        if (!smallest.zone.empty() || largest.zone.size() < 2) break;
        MergeZones(largest.zone, smallest.zone, *smallest.player);
    }
}

// The lists must be two different vectors: growing `b` would otherwise invalidate the iterator
// into `a`. If `a` holds no live handle, nothing moves.
void Defense::MergeZones(std::vector<TransformRef>& a, std::vector<TransformRef>& b,
                         const engine::Transform& defender) {
    auto nearest = a.end();
    float best = std::numeric_limits<float>::infinity();
    for (auto it = a.begin(); it != a.end(); ++it) {
        if (!*it) continue;
        const float d = engine::math::SqrMagnitude((*it)->position() - defender.position());
        if (d < best) {
            best = d;
            nearest = it;
        }
    }
    if (nearest == a.end()) return;
    // Copy before erasing, because the erase invalidates `nearest`.
    b.push_back(*nearest);
    a.erase(nearest);
}

// ---- lining up ----

engine::Vector3 Defense::StartPosition(int playerIndex) {
    DefenseRecord& defense = DefenseGlobals();
    const float px = FieldPosition().x();
    const float pz = FieldPosition().z;
    const engine::Vector3 spot(px, 0, pz);
    // A bad index gets the ball spot, and no role is touched.
    if (playerIndex < 0 || playerIndex >= DefenseRecord::DEFENSE_PLAYERS) return spot;
    DefenderAssignment& assignment = defense.assignments[static_cast<size_t>(playerIndex)];
    const float m = PlayMirrored() ? -1.0f : 1.0f;
    // Gaps are 1.5 apart and centred on the ball: gap 1 gives (1 - 3.5) * 1.5 = -3.75, gap 3 gives
    // -0.75 and gap 6 gives 3.75. A mirrored play flips the sign.
    const float gapX = px + m * (static_cast<float>(assignment.gap) - 3.5f) * 1.5f;
    // The call's values, read once: this runs for every defender every step before the snap.
    const DefensePackage& call = package();
    const float box = call.tackleboxWidth;

    if (playerIndex <= 3) {
        assignment.role = DefenderRole::Blitz;
        return {gapX, 0, pz + call.linemenOffset.value};
    }

    if (playerIndex <= 5) {
        const int lb = playerIndex - 4;
        assignment.role = DefenderRole::Zone;
        engine::Vector3 at(gapX, 0, pz + call.linebackerOffset.value);
        if (Entry(call.linebackerBlitz.active, lb)) {
            assignment.role = DefenderRole::Blitz;
            at.z -= call.linebackerCreep.value;
        }
        // Tested after the blitz on purpose of order: with three receivers wide, a linebacker
        // rolled for both drops into zone, and his blitz position is overwritten.
        if (defense.wideCount == 3 && Entry(call.linebackerDrop.active, lb)) {
            assignment.role = DefenderRole::Zone;
            if (Entry(call.linebackerDrop.active, 1 - lb)) {
                // Both drop: they take the wide thirds.
                at = {lb == 0 ? px - call.safetySpacing.value : px + call.safetySpacing.value, 0,
                      pz + call.safetyOffset.value - call.safetyCreep.value};
            } else {
                // The only one to drop takes the deep middle.
                at = {px, 0, pz + call.safetyOffset.value};
            }
        }
        return at;
    }

    if (playerIndex <= 7) {
        const int corner = playerIndex - 6;
        // Without a tight end the corner works from the ball spot, which gives a distance of 0 and
        // so the place on the line whenever the box has any width.
        const engine::Vector3 t = PositionOr(defense.tightends[static_cast<size_t>(corner)], spot);
        assignment.role = Entry(call.cornerZone.active, corner) ? DefenderRole::Zone : DefenderRole::Cover;
        const float off = std::abs(t.x - px);
        if (off < box) {
            // The blitz overrides zone or man, but only with the tight end inside the box; a
            // corner who has followed him out wide keeps the role set above.
            if (Entry(call.cornerBlitz.active, corner)) assignment.role = DefenderRole::Blitz;
            // Stands 0.75 to the outer side of the tight end. For corner 0 and a tight end at x =
            // -4 that is -4.75; mirrored, with the tight end at 4, it is 4.75.
            return {corner == 0 ? t.x - 0.75f * m : t.x + 0.75f * m, 0, pz + call.linemenOffset.value};
        }
        // The wider the man stands, the deeper the corner plays, by backCreep for each unit of
        // distance from the ball.
        return {t.x, 0, pz + call.backOffset.value + call.backCreep.value * off};
    }

    const size_t back = static_cast<size_t>(playerIndex - 8);
    static const TransformRef none;
    // Both arms are lvalues, so the reference binds without copying a handle; a temporary in place
    // of `none` would force a copy.
    const TransformRef& wideout = back < defense.wideouts.size() ? defense.wideouts[back] : none;
    const engine::Vector3 w = PositionOr(wideout, spot);
    // Written only when it changes: a handle copy every step before the snap is not free.
    if (assignment.man.get() != wideout.get()) assignment.man = wideout;
    assignment.role = Entry(call.backZone.active, playerIndex - 6) ? DefenderRole::Zone : DefenderRole::Cover;
    const float off = std::abs(w.x - px);
    if (off > box) return {w.x, 0, pz + call.backOffset.value + call.backCreep.value * off};

    // His receiver is inside the box or absent, so the role chosen above gives way to zone, and
    // the number of wide receivers decides where he stands.
    assignment.role = DefenderRole::Zone;
    if (defense.wideCount > 1) return {w.x, 0, pz + call.safetyOffset.value};
    // Index 8 goes one safetySpacing to the left of the ball, 9 stays level with it and 10 goes
    // one to the right.
    if (defense.wideCount == 0) {
        // Three deep safeties.
        return {px + static_cast<float>(playerIndex - 9) * call.safetySpacing.value, 0,
                pz + call.safetyOffset.value - 2 * call.safetyCreep.value};
    }
    // One receiver is wide here, and his back has normally returned above, which leaves two backs
    // to split the deep field. This right-hand value stands for back 10.
    float x = px + call.safetySpacing.value;
    if (playerIndex == 8) {
        x = px - call.safetySpacing.value;
    } else if (playerIndex == 9) {
        const TransformRef third = defense.wideouts.size() > 2 ? defense.wideouts[2] : TransformRef();
        // The sorted list puts the wide man at one end. If the third wideout is inside, the wide
        // one is on the left with back 8, so 9 takes the left half beside 10 on the right.
        // Otherwise 10 is out wide, and 9 takes the right half beside 8.
        const bool thirdInside = std::abs(PositionOr(third, spot).x - px) <= box;
        x = thirdInside ? px - call.safetySpacing.value : px + call.safetySpacing.value;
    }
    return {x, 0, pz + call.safetyOffset.value - call.safetyCreep.value};
}
