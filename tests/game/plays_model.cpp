/*
 * Checks plays as plain data, from single field points up to whole playbooks read from and written
 * to XML. A point keeps a stored x that the mirror never alters, while the shown x takes its sign
 * from the shared Mirrored() flag on each read and write. The XML carries stored values, so a
 * playbook survives a trip through ToXml and FromXml whichever way the flag stands. Further tests
 * hold the shipped resources to the rules of the field, and the last ones cover the thumbstick
 * table and the text diagram.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "engine/io/resources.h"
#include "game/plays/play_diagram.h"
#include "game/plays/plays.h"
#include "tests/game/plays_fixture.h"

namespace {

using PlaysModelTest = PlaysTest;

// ---- The mirror ----

TEST_F(PlaysModelTest, MirrorFlipsEveryLateralReadAndWrite) {
    for (const bool mirrored : {false, true}) {
        SCOPED_TRACE(mirrored ? "mirrored" : "unmirrored");
        Mirrored() = mirrored;
        // The factor between stored and shown x: with the mirror on, a stored 4 is shown as -4,
        // and y is left alone.
        const float sign = mirrored ? -1.0f : 1.0f;

        const FieldPoint stored = FieldPoint::Stored(4, 7);
        EXPECT_EQ(stored.x(), sign * 4);
        EXPECT_EQ(stored.y, 7);

        FieldPoint written;
        // SetX takes the x as shown. Mirrored, writing -4 stores 4, and reading it back gives -4
        // again.
        written.SetX(-4);
        EXPECT_EQ(written.storedX(), sign * -4);
        EXPECT_EQ(written.x(), -4);

        // This constructor also takes the shown x, unlike Stored: mirrored, made holds a stored x
        // of -3. Mixing up the two flips a player to the other side only while the mirror is on.
        const FieldPoint made(3, 1);
        EXPECT_EQ(made.storedX(), sign * 3);
        EXPECT_EQ(made.x(), 3);

        // Sums and products of stored values stay stored values whatever the mirror.
        const FieldPoint sum = FieldPoint::Stored(1, 2) + FieldPoint::Stored(2, 5);
        EXPECT_EQ(sum.storedX(), 3);
        EXPECT_EQ(sum.y, 7);
        const FieldPoint product = FieldPoint::Stored(1.5f, -2) * 2.0f;
        EXPECT_EQ(product.storedX(), 3);
        EXPECT_EQ(product.y, -4);
        EXPECT_EQ((2.0f * FieldPoint::Stored(1.5f, -2)).storedX(), 3);

        // Both conversions give the shown x. The field vector puts the point's y on the z axis and
        // leaves the height at 0.
        EXPECT_EQ(stored.ToVector2(), engine::Vector2(sign * 4, 7));
        EXPECT_EQ(stored.ToFieldVector(), engine::Vector3(sign * 4, 0, 7));
        EXPECT_EQ(FieldPoint::Zero().ToFieldVector(), engine::Vector3(0));

        // Waypoints come back as offsets, without the start added: the start at -14 plays no part
        // in the result of 5 or -5.
        const Assignment route(AssignmentType::Route, FieldPoint::Stored(-14, -1),
                               {FieldPoint::Stored(0, 3), FieldPoint::Stored(5, 8)});
        EXPECT_EQ(route.RouteWaypoint(1), engine::Vector3(sign * 5, 0, 8));
    }
}

TEST_F(PlaysModelTest, RouteWaypointOutsideTheRouteIsZero) {
    const Assignment route(AssignmentType::Route, FieldPoint(), {FieldPoint::Stored(1, 2), FieldPoint::Stored(3, 4)});
    EXPECT_EQ(route.RouteWaypoint(0), engine::Vector3(1, 0, 2));
    // Index 2 is one past the last of the two waypoints. Negative and far indices get the same
    // zero vector, so a caller needs no range check but cannot tell this from a real waypoint at
    // zero.
    for (int past : {2, 3, 100, -1}) EXPECT_EQ(route.RouteWaypoint(past), engine::Vector3(0)) << past;
    EXPECT_EQ(Assignment().RouteWaypoint(0), engine::Vector3(0));
    // The reader relies on this default as well: an empty Assignment element further down must
    // equal Assignment().
    EXPECT_EQ(Assignment().type, AssignmentType::Block);
}

// ---- The file format ----

Plays TwoPlayerPlay() {
    // Built with Stored, so the play is the same under either mirror setting. The blocker gives an
    // empty route element, and -1.5 and 5.25 show how fractions are written.
    return Plays({Play({
        Assignment(AssignmentType::Block, FieldPoint::Stored(-3, -1), {}),
        Assignment(AssignmentType::Route, FieldPoint::Stored(-14, -1.5f),
                   {FieldPoint::Stored(0, 3), FieldPoint::Stored(5.25f, 8)}),
    })});
}

TEST_F(PlaysModelTest, WritesThePlaysFormat) {
    Mirrored() = true;  // the mirror never reaches the file
    // The comparison is by exact text: byte order mark first, y before x, whole numbers without
    // decimals, and no newline after the last tag.
    const std::string expected =
        "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
        "<playbook xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
        "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n"
        "  <plays>\n"
        "    <Play>\n"
        "      <assignments>\n"
        "        <Assignment>\n"
        "          <type>Block</type>\n"
        "          <start>\n"
        "            <y>-1</y>\n"
        "            <x>-3</x>\n"
        "          </start>\n"
        "          <route />\n"
        "        </Assignment>\n"
        "        <Assignment>\n"
        "          <type>Route</type>\n"
        "          <start>\n"
        "            <y>-1.5</y>\n"
        "            <x>-14</x>\n"
        "          </start>\n"
        "          <route>\n"
        "            <Point>\n"
        "              <y>3</y>\n"
        "              <x>0</x>\n"
        "            </Point>\n"
        "            <Point>\n"
        "              <y>8</y>\n"
        "              <x>5.25</x>\n"
        "            </Point>\n"
        "          </route>\n"
        "        </Assignment>\n"
        "      </assignments>\n"
        "    </Play>\n"
        "  </plays>\n"
        "</playbook>";
    EXPECT_EQ(TwoPlayerPlay().ToXml(), expected);
    std::string error;
    // The mirror is still on here, so reading is checked under it too.
    const std::optional<Plays> back = Plays::FromXml(expected, &error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(*back, TwoPlayerPlay());
}

TEST_F(PlaysModelTest, ReadsAnyOrderUnknownAndMissingElements) {
    // The first assignment has its elements in reverse order, plus an unknown z and speed; its
    // second point lacks an x. The others leave out nearly everything.
    const std::string text =
        "<?xml version=\"1.0\"?><playbook><comment>x</comment><plays>"
        "<Play><assignments>"
        "<Assignment><route><Point><x>2</x><y>5</y><z>9</z></Point><Point><y>1</y></Point></route>"
        "<start><x>7</x><y>-2</y></start><type>Route</type><speed>fast</speed></Assignment>"
        "<Assignment />"
        "<Assignment><type>Block</type><start><y>-4</y></start></Assignment>"
        "</assignments></Play>"
        "<Play />"
        "</plays></playbook>";
    std::string error;
    const std::optional<Plays> plays = Plays::FromXml(text, &error);
    ASSERT_TRUE(plays) << error;
    ASSERT_EQ(plays->Count(), 2);
    ASSERT_EQ((*plays)[0].Count(), 3);
    // Unknown elements are skipped and the missing x reads as 0, giving the second waypoint (0,
    // 1).
    EXPECT_EQ((*plays)[0][0], Assignment(AssignmentType::Route, FieldPoint::Stored(7, -2),
                                         {FieldPoint::Stored(2, 5), FieldPoint::Stored(0, 1)}));
    EXPECT_EQ((*plays)[0][1], Assignment());
    EXPECT_EQ((*plays)[0][2], Assignment(AssignmentType::Block, FieldPoint::Stored(0, -4), {}));
    EXPECT_EQ((*plays)[1].Count(), 0);

    // A playbook without a plays element is valid and holds no plays, which is different from an
    // error.
    const std::optional<Plays> empty = Plays::FromXml("<playbook />", &error);
    ASSERT_TRUE(empty) << error;
    EXPECT_EQ(empty->Count(), 0);
}

TEST_F(PlaysModelTest, UnusableDocumentsAreErrors) {
    const struct {
        const char* text;
        // The part of the document that the error has to name, such as the wrong root element or
        // the type it could not read. A bad type makes the whole document unusable, whether a word
        // or a number.
        const char* mentions;
    } cases[] = {
        {"<playbook><plays>", ""},
        {"", ""},
        {"<SaveGame><plays /></SaveGame>", "SaveGame"},
        {"<playbook><plays><Play><assignments><Assignment><type>Run</type></Assignment>"
         "</assignments></Play></plays></playbook>",
         "Run"},
        {"<playbook><plays><Play><assignments><Assignment><type>2</type></Assignment>"
         "</assignments></Play></plays></playbook>",
         "2"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(Plays::FromXml(c.text, &error)) << c.text;
        EXPECT_FALSE(error.empty()) << c.text;
        EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
    }
    // A coordinate that is no number leaves the document readable and its play unusable.
    const std::optional<Plays> read = Plays::FromXml(
        "<playbook><plays><Play><assignments><Assignment><start><x>left</x></start></Assignment>"
        "</assignments></Play></plays></playbook>",
        nullptr);
    // Passing nullptr for the error is allowed when the caller has no use for the text.
    ASSERT_TRUE(read);
    // Text that does not parse becomes NaN, so the fault stays with its play and
    // UnusableCoordinate can tell where it sits.
    EXPECT_EQ((*read)[0].UnusableCoordinate(), "player 0's start has x = NaN");
}

// ---- The shipped resources ----

TEST_F(PlaysModelTest, ShippedDefaultPlaysRoundTripUnchanged) {
    for (const char* name : {"defaultPlays", "fieldGoalFormation"}) {
        const std::optional<std::string> text = engine::io::LoadTextResource(name);
        ASSERT_TRUE(text) << name;
        std::string error;
        const std::optional<Plays> plays = Plays::LoadResource(name, &error);
        ASSERT_TRUE(plays) << error;
        // The shipped files must match the writer's output to the byte, so one edited by hand with
        // other spacing or element order fails here.
        EXPECT_EQ(plays->ToXml(), *text) << name;
    }
}

TEST_F(PlaysModelTest, ShippedDefaultPlaysAreEightDistinctPlaysThatFitTheField) {
    std::string error;
    const std::optional<Plays> plays = Plays::LoadResource("defaultPlays", &error);
    ASSERT_TRUE(plays) << error;
    ASSERT_EQ(plays->Count(), 8);
    // Plays are compared by their XML: two equal plays would give one entry and a size below 8.
    std::set<std::string> distinct;
    for (int n = 0; n < plays->Count(); ++n) {
        SCOPED_TRACE("play " + std::to_string(n));
        const Play& play = (*plays)[n];
        ASSERT_EQ(play.Count(), 10);
        distinct.insert(Plays({play}).ToXml());
        int receivers = 0;
        for (int i = 0; i < play.Count(); ++i) {
            const Assignment& a = play[i];
            // The whiteboard's token range: lateral -15..15, behind the line -5..-1.
            EXPECT_GE(a.start.storedX(), -15) << i;
            EXPECT_LE(a.start.storedX(), 15) << i;
            EXPECT_GE(a.start.y, -5) << i;
            EXPECT_LE(a.start.y, -1) << i;
            // Type and route must agree both ways: a route runner has waypoints and a blocker has
            // none.
            EXPECT_EQ(a.type == AssignmentType::Route, !a.route.empty()) << i;
            // With players 1 to 5 blocking, the two receivers needed below can come only from
            // player 0 and players 6 to 9.
            if (i >= 1 && i <= 5) {
                EXPECT_EQ(a.type, AssignmentType::Block) << "interior lineman " << i;
            }
            if (a.type == AssignmentType::Route) ++receivers;
            EXPECT_LE(a.route.size(), 13u) << i;
            // Waypoint x is relative to the start, hence the sum: a start at -14 with a waypoint
            // at 5 ends at -9. Its size must stay under 26 - 5.25 = 20.75, and taking the absolute
            // value covers the mirrored play too.
            for (const FieldPoint& w : a.route) {
                // Inside the sidelines from any ball spot (|x| <= 5.25), either way round.
                EXPECT_LT(std::fabs(a.start.storedX() + w.storedX()), 26.0f - 5.25f) << i;
                EXPECT_LE(w.y, 30) << i;
            }
        }
        EXPECT_GE(receivers, 2) << "a pass play needs a read";
    }
    EXPECT_EQ(distinct.size(), 8u);
}

TEST_F(PlaysModelTest, FieldGoalFormationIsOnePlayOfBlockers) {
    std::string error;
    const std::optional<Plays> formation = Plays::LoadResource("fieldGoalFormation", &error);
    ASSERT_TRUE(formation) << error;
    ASSERT_EQ(formation->Count(), 1);
    ASSERT_EQ((*formation)[0].Count(), 10);
    for (const Assignment& a : (*formation)[0].assignments) {
        EXPECT_EQ(a.type, AssignmentType::Block);
        EXPECT_TRUE(a.route.empty());
        // A negative y is behind the line.
        EXPECT_LT(a.start.y, 0);
    }
}

// ---- The playbook for people ----

TEST(PlayControls, ThumbstickForEachPlay) {
    // The hand changes after four plays and the directions repeat: play 6 is 4 + 2, so the left
    // hand with the direction of play 2, right.
    const char* expected[8][2] = {{"right", "left"}, {"right", "up"}, {"right", "right"}, {"right", "down"},
                                  {"left", "left"},  {"left", "up"},  {"left", "right"},  {"left", "down"}};
    for (int n = 0; n < 8; ++n) {
        EXPECT_STREQ(PlayControlFor(n).hand, expected[n][0]) << n;
        EXPECT_STREQ(PlayControlFor(n).direction, expected[n][1]) << n;
    }
}

TEST(PlayDiagrams, DrawsStartsAndRoutesAndMirrors) {
    const Play play({
        Assignment(AssignmentType::Block, FieldPoint::Stored(0, -1), {}),
        Assignment(AssignmentType::Route, FieldPoint::Stored(6, -1), {FieldPoint::Stored(0, 10)}),
    });
    // Finds the column of c in the row that holds it, relative to the middle column.
    const auto column = [](const std::string& diagram, char c) {
        const size_t at = diagram.find(c);
        // 999 is no real column, so a missing mark fails the comparison instead of passing as the
        // middle.
        if (at == std::string::npos) return 999;
        // On the first line rfind finds no newline and returns npos; adding 1 wraps it to 0, which
        // is the start of that line.
        const size_t lineStart = diagram.rfind('\n', at) + 1;
        // Index 31 of a line counts as the middle, so a mark at index 39 gives 8.
        return static_cast<int>(at - lineStart) - 3 - 28;
    };
    const std::string plain = PlayDiagram(play, false);
    EXPECT_EQ(column(plain, '0'), 0);
    EXPECT_EQ(column(plain, '1'), 8);  // 6 yards right
    EXPECT_EQ(column(plain, '^'), 8);
    EXPECT_EQ(column(plain, 'Q'), 0);
    // Both marks are in column 8, so the earlier position in the text can only mean a higher row.
    EXPECT_LT(plain.find('^'), plain.find('1'));  // the route runs down the field, drawn upwards

    const std::string mirrored = PlayDiagram(play, true);
    EXPECT_EQ(column(mirrored, '1'), -8);
    EXPECT_EQ(column(mirrored, '^'), -8);
    EXPECT_NE(plain, mirrored);
}

}  // namespace
