#pragma once
// The coordinator of the eleven computer-controlled defenders. Before every play it rolls a call
// from the current round's package (gaps, depths, spacings, who blitzes, covers a man or plays a
// zone), lines the defenders up against the offense's formation, and hands the receivers nobody
// covers closely to the zone defenders.
//
// Defensive indexes: 0 to 3 linemen, 4 and 5 linebackers, 6 and 7 corners, 8 to 10 backs.
// Offensive indexes as the defense sees them: 0 to 6 the line (0 and 6 the tight ends), 7 to 9 the
// wide receivers.
#include <array>
#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/math.h"
#include "game/ai/defense_package.h"

enum class DefenderRole : std::int32_t {
    Blitz = 0,  // rush the passer through a gap
    Cover = 1,  // man to man on `man`
    Zone = 2,   // cover the receivers in `zone`
};

const char* DefenderRoleName(DefenderRole role);

struct DefenderAssignment {
    engine::Ref<engine::Transform> player;
    DefenderRole role = DefenderRole::Blitz;
    int gap = 0;
    engine::Ref<engine::Transform> man;
    std::vector<engine::Ref<engine::Transform>> zone;
};

struct DefenseRecord {
    static constexpr int DEFENSE_PLAYERS = 11;
    static constexpr int LINEMEN = 7;

    std::array<DefenderAssignment, DEFENSE_PLAYERS> assignments;
    // The offense's line by offensive index 0 to 6.
    std::array<engine::Ref<engine::Transform>, LINEMEN> linemen;
    // Receivers without close man coverage; recomputed every frame.
    std::vector<engine::Ref<engine::Transform>> uncovered;
    // The eligible receivers: offensive 0, 6, 7, 8, 9.
    std::vector<engine::Ref<engine::Transform>> receivers;
    // Offensive 7, 8, 9, kept sorted by x.
    std::vector<engine::Ref<engine::Transform>> wideouts;
    // Offensive 0 and 6.
    std::array<engine::Ref<engine::Transform>, 2> tightends;
    // Wide receivers lined up outside the tackle box; recomputed every frame.
    int wideCount = 0;
    // By league round; holds the rolled values of the current call.
    std::array<DefensePackage, DEFENSE_PACKAGE_COUNT> packages = DefaultDefensePackages();
};

DefenseRecord& DefenseGlobals();

class Defense : public engine::Component {
public:
    void Start() override;
    // Counts the wide receivers, then recomputes the uncovered receivers and the zones.
    void Update() override;

    // A fresh call: new gaps, then every value of the current round's package rolled.
    static void NewPlayCall();
    // Shuffles the gaps 1 to 6 onto the defensive indexes 0 to 5.
    static void AssignGaps();
    // Where this defender lines up against the current formation; sets his role as it goes.
    static engine::Vector3 StartPosition(int playerIndex);
    // Moves from a to b the receiver of a nearest to the defender.
    static void MergeZones(std::vector<engine::Ref<engine::Transform>>& a,
                           std::vector<engine::Ref<engine::Transform>>& b, const engine::Transform& defender);

    // The current round's package, and its values of the current call.
    static DefensePackage& package();
    static float tackleboxWidth();
    static float gapLength();
    static float linemenOffset();
    static float linebackerOffset();
    static float linebackerCreep();
    static float safetySpacing();
    static float safetyOffset();
    static float safetyCreep();
    static float zoneHelp();
    static float zoneCreep();
    static float backOffset();
    static float backCreep();
    static float backSpacing();
    static const std::vector<bool>& linebackerBlitz();
    static const std::vector<bool>& linebackerDrop();
    static const std::vector<bool>& backZone();
    static const std::vector<bool>& backUnderForce();
    static const std::vector<bool>& backInsideForce();
    static const std::vector<bool>& cornerBlitz();
    static const std::vector<bool>& cornerZone();
    // Rolled afresh on every read: whether a defender touching a pass picks it off.
    static bool intercept();

private:
    static void AssignZones();
};
