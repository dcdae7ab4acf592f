/*
 * Checks the defense coordinator by standing a full offense and defense on the field and reading
 * the spots, roles and zones it gives out. Build places the players, adds the Defense component
 * and steps one frame, in which a random package and gaps are rolled, so FixValues has to come
 * after it when a spot is worked out by hand. StartPosition returns a spot and also sets the
 * defender's role, while zones, uncovered receivers and the order of the wideouts are refreshed by
 * a Step. Rolls are checked by counting thousands of them, and the last test throws a physical
 * ball at one defender.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "game/ai/defense.h"
#include "game/core/field_position.h"
#include "game/core/game_manager.h"
#include "game/core/globals.h"
#include "game/modes/conference.h"
#include "game/play/football.h"
#include "game/plays/playbook.h"
#include "tests/game/ai_fixture.h"

using engine::Vector3;

namespace {

// Binomial count within five standard deviations of its expectation.
::testing::AssertionResult RateWithin(int hits, int trials, double p) {
    // The allowed error grows with the number of trials: 6000 trials at a rate of 1/6 expect 1000
    // hits with a deviation of about 28.9, so 856 to 1144 pass. At a rate of 0 the deviation is 0
    // and the small constant merely absorbs rounding, so a single hit fails.
    const double sd = std::sqrt(trials * p * (1 - p));
    if (std::abs(hits - trials * p) <= 5 * sd + 1e-9) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << hits << " of " << trials << ", expected a rate of " << p;
}

// Lateral spots of the offense (ball spot at x = 0): the line 0..6 with its tight ends, then the
// three wide receivers.
struct Formation {
    std::array<float, 10> x;
};
// Every receiver in tight: nobody split wide.
constexpr Formation TIGHT = {{-4, -3, -1.5f, 0, 1.5f, 3, 4, -5, 2, 5}};
// Three wide receivers outside the tackle box.
constexpr Formation THREE_WIDE = {{-4, -3, -1.5f, 0, 1.5f, 3, 4, -20, 12, 18}};

// The defense coordinator against a full offense. Nobody takes his own steps: the players stand
// where a case puts them, so lining-up spots, roles and zones are the coordinator's alone.
class DefenseTest : public AiTest {
protected:
    // The expected depths are worked out from a ball at z 30, and Build uses the same number as a
    // literal when it places the players. A test that resets the globals has to set it again
    // before it builds.
    void SetUp() override {
        AiTest::SetUp();
        FieldPosition().SetX(0);
        FieldPosition().z = 30;
    }

    // Keep ballX within 5.25 of the middle: SetX clamps the ball beyond that, while the players
    // are placed by the raw value. The first seven of the offense stand at z 29 and the receivers
    // at z 27; the defenders stand one yard apart from ballX - 5 to ballX + 5.
    void Build(const Formation& formation, float ballX = 0) {
        FieldPosition().SetX(ballX);
        for (int i = 0; i < 10; ++i) {
            const float depth = i < 7 ? -1.0f : -3.0f;
            offense[static_cast<size_t>(i)] =
                &Still(AddPlayer({true, i, {ballX + formation.x[static_cast<size_t>(i)], 0, 30 + depth}}));
            // The tight ends (0 and 6) and the three wide receivers run routes, and the five men
            // between the tight ends block. Tests about zones change single entries afterwards and
            // then step.
            Playbook().GetAssignment(i).type = i == 0 || i >= 6 ? AssignmentType::Route : AssignmentType::Block;
        }
        for (int i = 0; i < 11; ++i) {
            defense[static_cast<size_t>(i)] = &Still(AddPlayer({false, i, {ballX + static_cast<float>(i) - 5, 0, 35}}));
        }
        // Added after the players and their assignments, so that its first frame finds a complete
        // formation.
        engine::GameObject::Create("Defense")->AddComponent<Defense>();
        Step();
    }

    static DefenderAssignment& Of(int index) { return DefenseGlobals().assignments[static_cast<size_t>(index)]; }
    engine::Transform* Offensive(int index) { return &offense[static_cast<size_t>(index)]->transform(); }
    engine::Transform* Defensive(int index) { return &defense[static_cast<size_t>(index)]->transform(); }

    // Writes the spot to the rigidbody as well as to the transform, so a case can ask for a start
    // position at once, without a Step, and the next physics step begins from the same place. The
    // body must have a Rigidbody, as the pointer is used unchecked.
    static void Place(engine::Transform* body, Vector3 at) {
        body->gameObject().GetComponent<engine::Rigidbody>()->SetPosition(at);
        body->SetPosition(at);
    }

    // Fixed package values, so spots can be checked by hand.
    static void FixValues() {
        // A reference, so these writes reach the package that StartPosition reads. With the ball
        // at z 30 they put linemen at 31, linebackers at 34 and a lone deep safety at 42.
        DefensePackage& p = Defense::package();
        p.linemenOffset.value = 1;
        p.linebackerOffset.value = 4;
        p.linebackerCreep.value = 0.5f;
        p.safetySpacing.value = 6;
        p.safetyOffset.value = 12;
        p.safetyCreep.value = 1.5f;
        p.backOffset.value = 2;
        p.backCreep.value = 0.1f;
        // Switches off every option listed, so a case turns on just the ones it is about. With the
        // values alone fixed, roles would still depend on the last random roll.
        for (Option* o : {&p.linebackerBlitz, &p.linebackerDrop, &p.backZone, &p.cornerBlitz, &p.cornerZone}) {
            std::fill(o->active.begin(), o->active.end(), false);
        }
    }

    std::array<PlayerAI*, 10> offense{};
    std::array<PlayerAI*, 11> defense{};

private:
    static PlayerAI& Still(PlayerAI& ai) {
        ai.SetEnabled(false);
        return ai;
    }
};

TEST_F(DefenseTest, TheDefenseLearnsTheFormationAndRollsItsFirstCall) {
    // Wide receivers created out of x order.
    Build({{-4, -3, -1.5f, 0, 1.5f, 3, 4, 15, -15, 3}});
    const DefenseRecord& record = DefenseGlobals();
    for (int i = 0; i < 7; ++i) EXPECT_EQ(record.linemen[static_cast<size_t>(i)].get(), Offensive(i)) << i;
    EXPECT_EQ(record.tightends[0].get(), Offensive(0));
    EXPECT_EQ(record.tightends[1].get(), Offensive(6));
    std::vector<engine::Transform*> receivers;
    for (const auto& r : record.receivers) receivers.push_back(r.get());
    // This list keeps the order of the offensive indices, tight ends first, while the wideouts
    // below are ordered by x: 8 at -15, 9 at 3 and 7 at 15. The one at 3 is in the list but does
    // not count as wide, hence a count of 2.
    EXPECT_EQ(receivers,
              (std::vector<engine::Transform*>{Offensive(0), Offensive(6), Offensive(7), Offensive(8), Offensive(9)}));
    std::vector<engine::Transform*> wideouts;
    for (const auto& w : record.wideouts) wideouts.push_back(w.get());
    EXPECT_EQ(wideouts, (std::vector<engine::Transform*>{Offensive(8), Offensive(9), Offensive(7)})) << "sorted by x";
    EXPECT_EQ(record.wideCount, 2);

    for (int i = 0; i < 11; ++i) EXPECT_EQ(Of(i).player.get(), Defensive(i)) << i;
    // The corners hold the outside gaps, 0 and 7, and one tight end each. The front six share out
    // gaps 1 to 6 among themselves.
    EXPECT_EQ(Of(6).gap, 0);
    EXPECT_EQ(Of(6).man.get(), Offensive(0));
    EXPECT_EQ(Of(7).gap, 7);
    EXPECT_EQ(Of(7).man.get(), Offensive(6));

    std::set<int> gaps;
    for (int i = 0; i < 6; ++i) gaps.insert(Of(i).gap);
    EXPECT_EQ(gaps, (std::set<int>{1, 2, 3, 4, 5, 6}));
    const DefensePackage& p = Defense::package();
    EXPECT_GE(p.safetyOffset.value, 12.5f) << "round 0's package was rolled";
    EXPECT_LE(p.safetyOffset.value, 20);

    const FootballLinks& links = FootballLinkage();
    EXPECT_TRUE(links.intercept && links.newPlayCall && links.defenderBlitzes);
    // The roles are written straight into the assignments after the hook was installed, so the
    // hook has to look them up when it is asked. Index 11 is one past the last defender and must
    // answer false.
    Of(3).role = DefenderRole::Blitz;
    Of(9).role = DefenderRole::Cover;
    EXPECT_TRUE(links.defenderBlitzes(3));
    EXPECT_FALSE(links.defenderBlitzes(9));
    EXPECT_FALSE(links.defenderBlitzes(11));
}

TEST_F(DefenseTest, GapsAreShuffledUniformlyOntoTheFrontSix) {
    Build(TIGHT);
    constexpr int CALLS = 6000;
    // Indexed by defender and then by gap number. Gaps start at 1, so column 0 stays empty.
    std::array<std::array<int, 7>, 6> seen{};
    for (int call = 0; call < CALLS; ++call) {
        Defense::AssignGaps();
        std::set<int> gaps;
        for (int i = 0; i < 6; ++i) {
            gaps.insert(Of(i).gap);
            ++seen[static_cast<size_t>(i)][static_cast<size_t>(Of(i).gap)];
        }
        // Six defenders holding six different gaps make a permutation; a gap given out twice would
        // leave the set short.
        ASSERT_EQ(gaps, (std::set<int>{1, 2, 3, 4, 5, 6}));
    }
    for (int i = 0; i < 6; ++i) {
        for (int gap = 1; gap <= 6; ++gap) {
            EXPECT_TRUE(RateWithin(seen[static_cast<size_t>(i)][static_cast<size_t>(gap)], CALLS, 1.0 / 6))
                << "index " << i << " gap " << gap;
        }
    }
    EXPECT_EQ(Of(6).gap, 0) << "the corners keep theirs";
}

// A gap lies at the ball's x plus (gap - 3.5) * 1.5. With the ball at 2, gap 1 gives 2 - 3.75 =
// -1.75 and gap 6 gives 2 + 3.75 = 5.75. A flipped play negates the offset and not the whole x, so
// gap 1 moves to 5.75; the ball stands off centre because at x 0 the two could not be told apart.
TEST_F(DefenseTest, LinemenLineUpOneAndAHalfYardsApartByGapMirroredWithThePlay) {
    Build(TIGHT, 2);
    FixValues();
    struct Case {
        int gap;
        bool mirrored;
        float x;
    };
    const Case cases[] = {
        {1, false, -1.75f}, {6, false, 5.75f}, {3, false, 1.25f}, {1, true, 5.75f}, {6, true, -1.75f}};
    for (const Case& c : cases) {
        GameManager().saveGame.playFlipped = c.mirrored;
        Of(2).gap = c.gap;
        // A role that must not survive: StartPosition itself has to make the lineman a blitzer.
        Of(2).role = DefenderRole::Zone;
        const Vector3 spot = Defense::StartPosition(2);
        EXPECT_NEAR(spot.x, c.x, 1e-5f) << "gap " << c.gap << (c.mirrored ? " mirrored" : "");
        EXPECT_FLOAT_EQ(spot.z, 31);
        EXPECT_EQ(spot.y, 0);
        EXPECT_EQ(Of(2).role, DefenderRole::Blitz);
    }
}

// Blitz and drop are separate rolls, and a drop overrides a blitz. With three wide in round 7 a
// linebacker drops in 0.8 of the calls, so he blitzes in 0.2 * 0.4 = 0.08 of them. In tight the
// drop roll has no effect, and the blitz rate is seen undiluted.
TEST_F(DefenseTest, LinebackersBlitzAndDropAtTheRatesOfTheirRound) {
    struct Case {
        int round;
        const Formation* formation;
        double blitz, drop;
    };
    const Case cases[] = {
        {0, &TIGHT, 0.8, 0},
        {7, &TIGHT, 0.4, 0},
        // Three wide: a dropping linebacker is a zone player whatever his blitz roll.
        {7, &THREE_WIDE, 0.2 * 0.4, 0.8},
        {0, &THREE_WIDE, 0.1 * 0.8, 0.9},
    };
    constexpr int CALLS = 4000;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "round " << c.round << (c.formation == &TIGHT ? " tight" : " three wide"));
        // Each case needs a fresh scene, since Build would otherwise add a second set of players
        // to the first. The round is set before Build, so even the first roll belongs to it.
        ResetGlobalsForTesting();
        engine().scenes().LoadScene("AiField");
        Step();
        FieldPosition().z = 30;
        Conference().round = c.round;
        Build(*c.formation);
        ASSERT_EQ(DefenseGlobals().wideCount, c.formation == &TIGHT ? 0 : 3);
        for (int lb = 4; lb <= 5; ++lb) {
            int blitzes = 0, drops = 0;
            for (int call = 0; call < CALLS; ++call) {
                // Rolling a call sets the options but not yet the linebacker's role. StartPosition
                // turns the options into a role, so it has to run before the role is read.
                Defense::NewPlayCall();
                const Vector3 spot = Defense::StartPosition(lb);
                blitzes += Of(lb).role == DefenderRole::Blitz;
                // Safety depth lies beyond any linebacker depth of the package.
                const bool deep = spot.z - 30 > Defense::package().linebackerOffset.max;
                drops += deep;
                if (deep) {
                    EXPECT_EQ(Of(lb).role, DefenderRole::Zone);
                }
            }
            // For a rate of 0.08, 4000 calls expect 320 blitzes, give or take about 86. Where the
            // drop rate is 0, not one drop is allowed.
            EXPECT_TRUE(RateWithin(blitzes, CALLS, c.blitz)) << "linebacker " << lb << " blitzes";
            EXPECT_TRUE(RateWithin(drops, CALLS, c.drop)) << "linebacker " << lb << " drops";
        }
    }
}

// The ball is at x 1. When both drop they stand at 1 - 6 = -5 and 1 + 6 = 7, at a depth of 30 + 12
// - 1.5 = 40.5. One who drops alone takes the ball's x at the full 42. The one who stays uses the
// same gap spacing as the linemen: gap 5 is 1 + 2.25 = 3.25, at z 34, or 33.5 once the blitz creep
// of 0.5 is taken off.
TEST_F(DefenseTest, LinebackersDropWideTogetherOrAloneToTheMiddle) {
    Build(THREE_WIDE, 1);
    FixValues();
    Of(4).gap = 2;
    Of(5).gap = 5;
    struct Case {
        bool drop4, drop5, blitz5;
        Vector3 spot4, spot5;
        DefenderRole role5;
    };
    const Case cases[] = {
        // Both drop: safetySpacing either side of the ball, at safety depth less the creep.
        {true, true, false, {-5, 0, 40.5f}, {7, 0, 40.5f}, DefenderRole::Zone},
        // One drops to the middle; the other stays in his gap, rushing with his creep when he blitzes.
        {true, false, false, {1, 0, 42}, {1 + 1.5f * 1.5f, 0, 34}, DefenderRole::Zone},
        {true, false, true, {1, 0, 42}, {1 + 1.5f * 1.5f, 0, 33.5f}, DefenderRole::Blitz},
        {false, true, false, {1 - 1.5f * 1.5f, 0, 34}, {1, 0, 42}, DefenderRole::Zone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.drop4 << c.drop5 << c.blitz5);
        // Entry 0 belongs to linebacker 4 and entry 1 to linebacker 5. A dropping linebacker's
        // spot depends on the other's flag as well, so both are set before either spot is asked
        // for.
        Defense::package().linebackerDrop.active = {c.drop4, c.drop5};
        Defense::package().linebackerBlitz.active = {false, c.blitz5};
        const Vector3 spot4 = Defense::StartPosition(4);
        const Vector3 spot5 = Defense::StartPosition(5);
        EXPECT_NEAR(glm::distance(spot4, c.spot4), 0, 1e-5f) << spot4.x << " " << spot4.z;
        EXPECT_NEAR(glm::distance(spot5, c.spot5), 0, 1e-5f) << spot5.x << " " << spot5.z;
        EXPECT_EQ(Of(4).role, DefenderRole::Zone);
        EXPECT_EQ(Of(5).role, c.role5);
    }
}

TEST_F(DefenseTest, NoLinebackerDropsUnlessThreeReceiversAreSplitWide) {
    Build({{-4, -3, -1.5f, 0, 1.5f, 3, 4, -20, 2, 18}});  // two wide
    FixValues();
    Of(4).gap = 3;
    Defense::package().linebackerDrop.active = {true, true};
    EXPECT_EQ(DefenseGlobals().wideCount, 2);
    // Both drop options are on, yet he stays in gap 3: (3 - 3.5) * 1.5 = -0.75 across, and 30 + 4
    // deep. The count of wide receivers overrules the option.
    EXPECT_NEAR(glm::distance(Defense::StartPosition(4), Vector3(-0.75f, 0, 34)), 0, 1e-5f);
}

// Against a tight end in tight, the corner stands 0.75 to one side of him and one yard off the
// ball: -4 - 0.75 = -4.75, or -3.25 when the play is flipped. There a blitz beats a zone. Against
// one who is split out he stands straight across from him, and the blitz option is ignored, which
// leaves him in cover.
TEST_F(DefenseTest, CornersFaceTheirTightEnd) {
    struct Case {
        const char* what;
        float tightEndX;  // of offensive 0, ball at x 0
        bool mirrored, blitz, zone;
        Vector3 spot;
        DefenderRole role;
    };
    const Case cases[] = {
        {"in tight, covering", -4, false, false, false, {-4.75f, 0, 31}, DefenderRole::Cover},
        {"in tight, mirrored", -4, true, false, false, {-3.25f, 0, 31}, DefenderRole::Cover},
        {"in tight, blitzing", -4, false, true, false, {-4.75f, 0, 31}, DefenderRole::Blitz},
        {"in tight, zone", -4, false, false, true, {-4.75f, 0, 31}, DefenderRole::Zone},
        {"in tight, zone and blitz", -4, false, true, true, {-4.75f, 0, 31}, DefenderRole::Blitz},
        // Split out: off the ball by backOffset plus backCreep per yard from the ball.
        {"split out", -10, false, true, false, {-10, 0, 30 + 2 + 0.1f * 10}, DefenderRole::Cover},
        {"split out, zone", -10, false, false, true, {-10, 0, 33}, DefenderRole::Zone},
    };
    Build(TIGHT);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FixValues();
        GameManager().saveGame.playFlipped = c.mirrored;
        // No Step follows, so StartPosition has to tell in tight from split out by where the tight
        // end stands at that moment.
        Place(Offensive(0), {c.tightEndX, 0, 29});
        Defense::package().cornerBlitz.active = {c.blitz, false};
        Defense::package().cornerZone.active = {c.zone, false};
        const Vector3 spot = Defense::StartPosition(6);
        EXPECT_NEAR(glm::distance(spot, c.spot), 0, 1e-5f) << spot.x << " " << spot.z;
        EXPECT_EQ(Of(6).role, c.role);
        EXPECT_EQ(Of(6).man.get(), Offensive(0));
    }
    // The other corner faces the other tight end, on the other side of him.
    GameManager().saveGame.playFlipped = false;
    // Offensive 6 has not moved from x 4, so the spot is 4 + 0.75.
    EXPECT_NEAR(glm::distance(Defense::StartPosition(7), Vector3(4.75f, 0, 31)), 0, 1e-5f);
}

// Backs on a split receiver stand at 30 + 2 + 0.1 per yard from the ball, so 34 for a man 20 yards
// out. Deep backs start from 30 + 12 and come up 1.5 for each other deep back: one stands at 42,
// two at 40.5, three at 39. Two or three deep backs spread 6 yards either side of the ball, while
// a single one lines up on his receiver's x.
TEST_F(DefenseTest, BacksFaceTheWideReceiversInOrderOfX) {
    struct Case {
        const char* what;
        std::array<float, 3> wide;     // x of offensive 7, 8, 9
        std::array<Vector3, 3> spots;  // of backs 8, 9, 10
        std::array<DefenderRole, 3> roles;
    };
    using R = DefenderRole;
    const Case cases[] = {
        {"three wide",
         {18, -20, 12},
         {Vector3(-20, 0, 34), Vector3(12, 0, 33.2f), Vector3(18, 0, 33.8f)},
         {R::Cover, R::Cover, R::Cover}},
        {"nobody wide: three deep safeties",
         {-5, 2, 5},
         {Vector3(-6, 0, 39), Vector3(0, 0, 39), Vector3(6, 0, 39)},
         {R::Zone, R::Zone, R::Zone}},
        {"two wide: the one inside plays deep on him",
         {-15, 3, 15},
         {Vector3(-15, 0, 33.5f), Vector3(3, 0, 42), Vector3(15, 0, 33.5f)},
         {R::Cover, R::Zone, R::Cover}},
        {"one wide on the right",
         {-4, 2, 15},
         {Vector3(-6, 0, 40.5f), Vector3(6, 0, 40.5f), Vector3(15, 0, 33.5f)},
         {R::Zone, R::Zone, R::Cover}},
        {"one wide on the left",
         {-15, 2, 4},
         {Vector3(-15, 0, 33.5f), Vector3(-6, 0, 40.5f), Vector3(6, 0, 40.5f)},
         {R::Cover, R::Zone, R::Zone}},
    };
    Build(TIGHT);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int w = 0; w < 3; ++w) Place(Offensive(7 + w), {c.wide[static_cast<size_t>(w)], 0, 27});
        // The backs take their men from the sorted wideouts, and that order is renewed once a
        // frame, so the receivers just moved need a frame before any spot is asked for.
        Step();
        FixValues();
        std::vector<float> sorted(c.wide.begin(), c.wide.end());
        std::sort(sorted.begin(), sorted.end());
        for (int back = 8; back <= 10; ++back) {
            const Vector3 spot = Defense::StartPosition(back);
            const size_t k = static_cast<size_t>(back - 8);
            EXPECT_NEAR(glm::distance(spot, c.spots[k]), 0, 1e-4f)
                << "back " << back << ": " << spot.x << " " << spot.z;
            EXPECT_EQ(Of(back).role, c.roles[k]) << "back " << back;
            // A back playing deep in a zone still gets a man: the receiver who has the same rank
            // by x as the back has among the backs.
            EXPECT_EQ(Of(back).man->position().x, sorted[k]) << "back " << back << " faces the " << k << "th by x";
        }
    }
}

TEST_F(DefenseTest, ABackFacingASplitReceiverPlaysZoneWhenHisOptionSaysSo) {
    Build(THREE_WIDE);
    FixValues();
    Defense::package().backZone.active = {false, false, false, true, false};  // the entry of back 9
    // Called for the role it sets; the spot itself is not checked here.
    Defense::StartPosition(8);
    Defense::StartPosition(9);
    EXPECT_EQ(Of(8).role, DefenderRole::Cover);
    EXPECT_EQ(Of(9).role, DefenderRole::Zone);
}

TEST_F(DefenseTest, AManCoveredFromAfarCountsAsUncoveredAndGoesToAZone) {
    Build(TIGHT);
    // Blitzers neither cover a man nor take a zone. With the whole defense blitzing first, back 8
    // is the one cover man and linebacker 4 the one zone to be filled.
    for (DefenderAssignment& a : DefenseGlobals().assignments) a.role = DefenderRole::Blitz;
    Defense::package().backSpacing.value = 1.5f;
    Of(8).role = DefenderRole::Cover;
    Of(8).man = Offensive(7);
    Of(4).role = DefenderRole::Zone;
    Place(Offensive(7), {-5, 0, 28.5f});
    struct Case {
        float distance;
        bool uncovered;
    };
    // The far case comes first, so the later ones also show the receiver leaving both lists again
    // once his defender is close. Eleven yards is too far to count as covered; one and three are
    // near enough.
    for (const Case c : {Case{11, true}, Case{1, false}, Case{3, false}}) {
        SCOPED_TRACE(c.distance);
        Place(Defensive(8), {-5, 0, 28.5f + c.distance});
        Step();
        const auto& uncovered = DefenseGlobals().uncovered;
        const bool isUncovered = std::find(uncovered.begin(), uncovered.end(),
                                           engine::Ref<engine::Transform>(Offensive(7))) != uncovered.end();
        EXPECT_EQ(isUncovered, c.uncovered);
        const auto& zone = Of(4).zone;
        EXPECT_EQ(std::find(zone.begin(), zone.end(), engine::Ref<engine::Transform>(Offensive(7))) != zone.end(),
                  c.uncovered);
    }
}

TEST_F(DefenseTest, OnlyRouteRunnersAreGivenToZones) {
    Build(TIGHT);
    for (DefenderAssignment& a : DefenseGlobals().assignments) a.role = DefenderRole::Blitz;
    Of(4).role = DefenderRole::Zone;
    // Changed after Build, so the next frame has to read the play anew. Nobody covers a man here,
    // so five receivers are uncovered, and the blocker is dropped when the zones are filled, which
    // leaves four.
    Playbook().GetAssignment(0).type = AssignmentType::Block;
    Step();
    std::vector<engine::Transform*> zone;
    for (const auto& r : Of(4).zone) zone.push_back(r.get());
    EXPECT_EQ(zone, (std::vector<engine::Transform*>{Offensive(6), Offensive(7), Offensive(8), Offensive(9)}));
    EXPECT_EQ(DefenseGlobals().uncovered.size(), 5u) << "the blocking tight end is uncovered, but nobody's";
}

TEST_F(DefenseTest, ZonesAreBalancedOneReceiverAtATime) {
    Build(TIGHT);
    for (DefenderAssignment& a : DefenseGlobals().assignments) a.role = DefenderRole::Blitz;
    // Four receivers next to linebacker 4; the other zone players stand far off.
    Place(Defensive(4), {-10, 0, 40});
    Place(Offensive(0), {-10, 0, 41});
    Place(Offensive(7), {-11, 0, 41});
    Place(Offensive(8), {-9, 0, 42});
    Place(Offensive(9), {-10, 0, 43});
    Place(Offensive(6), {10, 0, 28});  // his tight end goes to whoever is nearest
    Playbook().GetAssignment(6).type = AssignmentType::Block;
    Place(Defensive(5), {20, 0, 60});
    Place(Defensive(10), {-20, 0, 60});
    struct Case {
        std::vector<int> zoneDefenders;
        std::vector<size_t> sizes;  // by the order above
    };
    // Roles carry over, so one zone defender joins in each case while the zones are filled afresh.
    // A newcomer with no receiver near him is given one man and not an even share: two defenders
    // end with 3 and 1, not 2 and 2.
    const Case cases[] = {
        {{4}, {4}},
        {{4, 5}, {3, 1}},
        {{4, 5, 10}, {2, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zoneDefenders.size());
        for (int d : c.zoneDefenders) Of(d).role = DefenderRole::Zone;
        Step();
        size_t total = 0;
        for (size_t k = 0; k < c.zoneDefenders.size(); ++k) {
            EXPECT_EQ(Of(c.zoneDefenders[k]).zone.size(), c.sizes[k]) << "defender " << c.zoneDefenders[k];
            total += Of(c.zoneDefenders[k]).zone.size();
        }
        EXPECT_EQ(total, 4u) << "no receiver lost or doubled";
    }
    // Each receiver moved was the one nearest to the defender he went to: (-9, 42) is nearest to
    // (20, 60) of the four, (-10, 43) to (-20, 60) of the three left.
    ASSERT_EQ(Of(5).zone.size(), 1u);
    // From (20, 60) it is about 34.1 yards to offensive 8, against 34.5 to 9, 35.5 to 0 and 36.4
    // to 7.
    EXPECT_EQ(Of(5).zone[0].get(), Offensive(8));
    ASSERT_EQ(Of(10).zone.size(), 1u);
    EXPECT_EQ(Of(10).zone[0].get(), Offensive(9));
}

TEST_F(DefenseTest, MergeZonesMovesTheNearestAndTheFirstOnATie) {
    Build(TIGHT);
    Place(Defensive(4), {0, 0, 40});
    Place(Offensive(7), {3, 0, 40});
    Place(Offensive(8), {-3, 0, 40});
    Place(Offensive(9), {0, 0, 44});
    // The order of the list decides the tie: 7 and 8 are both 3 yards from the defender, and 7 is
    // listed before 8. Offensive 9 is listed first but is 4 yards away, so being first is not
    // enough.
    std::vector<engine::Ref<engine::Transform>> a = {Offensive(9), Offensive(7), Offensive(8)}, b;
    Defense::MergeZones(a, b, *Defensive(4));
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0].get(), Offensive(7));
    EXPECT_EQ(a.size(), 2u);
    std::vector<engine::Ref<engine::Transform>> empty;
    // An empty source has nobody to give, and the target keeps what it had.
    Defense::MergeZones(empty, b, *Defensive(4));
    EXPECT_EQ(b.size(), 1u);
}

TEST_F(DefenseTest, InterceptRollsAfreshOnEveryRead) {
    Build(TIGHT);
    constexpr int READS = 20000;
    for (const auto& [round, chance] : {std::pair{0, 0.1}, std::pair{4, 0.5}, std::pair{7, 0.7}}) {
        SCOPED_TRACE(round);
        // Changed without a new play call, so the chance has to follow the round at once.
        Conference().round = round;
        int yes = 0, changed = 0;
        bool last = FootballLinkage().intercept();
        for (int i = 0; i < READS; ++i) {
            const bool now = FootballLinkage().intercept();
            yes += now;
            changed += now != last;
            last = now;
        }
        EXPECT_TRUE(RateWithin(yes, READS, chance));
        // Two independent reads differ with a probability of 2p(1 - p): 0.18 at a chance of 0.1,
        // 0.5 at 0.5 and 0.42 at 0.7. A result rolled once and kept would never change.
        EXPECT_TRUE(RateWithin(changed, READS, 2 * chance * (1 - chance))) << "reads are independent";
    }
}

TEST_F(DefenseTest, EverySpotRollsTheNextCall) {
    Build(TIGHT);
    for (int play = 0; play < 3; ++play) {
        // Neither -1 nor a gap of 0 can come out of a roll for these fields, so finding them
        // replaced proves that SpotBall led to a new call. Three plays show that it happens again
        // after the first.
        Defense::package().safetyOffset.value = -1;
        for (int i = 0; i < 6; ++i) Of(i).gap = 0;
        Football::SpotBall(3, 0, 1);
        EXPECT_GE(Defense::package().safetyOffset.value, 12.5f);
        std::set<int> gaps;
        for (int i = 0; i < 6; ++i) gaps.insert(Of(i).gap);
        EXPECT_EQ(gaps, (std::set<int>{1, 2, 3, 4, 5, 6}));
    }
}

TEST_F(DefenseTest, WideReceiversAreCountedAndSortedEveryFrame) {
    Build(TIGHT, 2);
    EXPECT_EQ(DefenseGlobals().wideCount, 0);
    // Width is measured from the ball at x 2 and must exceed 6. Offensive 7 at -4.5 is 6.5 away
    // and counts; 9 at 8 is exactly 6 away and does not, though its own x is larger.
    Place(Offensive(7), {2 - 6.5f, 0, 26});  // beyond the tackle box width from the ball
    Place(Offensive(9), {2 + 6, 0, 26});     // exactly on it: still inside
    Place(Offensive(8), {-10, 0, 26});
    Step();
    EXPECT_EQ(DefenseGlobals().wideCount, 2);
    EXPECT_EQ(DefenseGlobals().wideouts[0].get(), Offensive(8));
    EXPECT_EQ(DefenseGlobals().wideouts[1].get(), Offensive(7));
    EXPECT_EQ(DefenseGlobals().wideouts[2].get(), Offensive(9));
}

}  // namespace

namespace {

// A pass thrown into a defender through the real ball, its contacts and the defense's answers.
class DefenseContactTest : public AiTest {};

TEST_F(DefenseContactTest, ADefenderTouchingAPassInterceptsByTheRollOfTheCurrentPackage) {
    struct Case {
        const char* what;
        float chance;
        DefenderRole role;
        bool intercepted;
    };
    const Case cases[] = {
        {"sure hands", 100, DefenderRole::Cover, true},
        {"no chance", 0, DefenderRole::Zone, false},
        // A blitzer only plays a pass that was tipped first.
        {"a blitzer", 100, DefenderRole::Blitz, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetGlobalsForTesting();
        engine().scenes().LoadScene("AiField");
        Step();
        FieldPosition().z = 25;
        PlayerAI& defender = AddPlayer({false, 6, {0, 0, 33}});
        defender.SetEnabled(false);
        engine::GameObject* ballObject = engine::GameObject::Create("Football");
        ballObject->tag = "Football";
        ballObject->transform().SetPosition({0, 1.2f, 30});
        auto& capsule = ballObject->AddComponent<engine::CapsuleCollider>();
        capsule.SetRadius(0.1f);
        capsule.SetHeight(0.3f);
        capsule.SetAxis(engine::CapsuleAxis::Z);
        ballObject->AddComponent<engine::Rigidbody>().SetMass(0.4f);
        ballObject->AddComponent<Football>().isBonusBall = false;
        engine::GameObject::Create("Defense")->AddComponent<Defense>();
        Step();

        // Set after the frame that starts the Defense, so the first roll is already over and the
        // case's own chance and role are in force when the ball arrives.
        Defense::package().interceptionChance = c.chance;
        DefenseGlobals().assignments[6].role = c.role;
        GameManager().state = PlayState::Thrown;
        GameManager().clockStopped = false;
        // The ball covers the 3 yards to the defender at 12 a second, so they meet after about a
        // quarter of a second.
        ballObject->GetComponent<engine::Rigidbody>()->SetVelocity({0, 1.5f, 12});
        // A touch ends in one of two ways: the ball becomes a child of the defender who intercepts
        // it, or it is marked as tipped. Waiting for either lets one loop serve all three cases.
        ASSERT_TRUE(StepUntil([&] { return FootballStatics().tipped || ballObject->transform().parent(); }, 72));
        EXPECT_EQ(ballObject->transform().parent() == &defender.transform(), c.intercepted);
        EXPECT_EQ(GameManager().seriesStats.interceptions, c.intercepted ? 1 : 0);
        EXPECT_EQ(FootballStatics().tipped, !c.intercepted);
    }
}

}  // namespace
