/*
 * Converts plays to and from XML and does the mirror arithmetic for their points. LoadResource and
 * LoadFile fetch text and pass it to ParseLoaded, which calls Plays::FromXml; that parses the
 * document and lets a PlaysReader walk it from the root down to the points. ToXml walks the same
 * tree in the other direction. Both directions use stored coordinates, while x(), SetX and the
 * operators go through the save game's mirror flag.
 */
#include "game/plays/plays.h"

#include <array>
#include <cmath>
#include <limits>

#include "engine/io/files.h"
#include "engine/io/folders.h"
#include "engine/io/resources.h"
#include "engine/io/xml.h"
#include "game/core/game_manager.h"

namespace {

// The reader and the writer share this table: renaming an entry also changes what is accepted, so
// files holding the old name would no longer load.
constexpr engine::io::XmlEnumName kAssignmentTypeNames[] = {
    {static_cast<std::int32_t>(AssignmentType::Block), "Block"},
    {static_cast<std::int32_t>(AssignmentType::Route), "Route"},
};

using engine::io::XmlNode;
using engine::io::XmlWriter;

// ---- Reading ----

// Reads the plays documents; the first bad value stops it and names the element.
class PlaysReader {
public:
    // A bad type does not break off the walk. It only sets error_, which is tested once all plays
    // are read, and the partly filled result is then dropped. Nothing clears error_, so use a new
    // reader for each document.
    std::optional<Plays> Read(const XmlNode& root) {
        if (root.name() != "playbook") {
            error_ = "the root element is \"" + std::string(root.name()) + "\", not \"playbook\"";
            return std::nullopt;
        }
        Plays result;
        // A playbook without plays is no error here: the result is simply empty.
        for (const XmlNode& play : root.Child("plays").Children("Play")) result.plays.push_back(ReadPlay(play));
        if (!error_.empty()) return std::nullopt;
        return result;
    }

    const std::string& error() const { return error_; }

private:
    Play ReadPlay(const XmlNode& node) {
        Play play;
        for (const XmlNode& assignment : node.Child("assignments").Children("Assignment")) {
            play.assignments.push_back(ReadAssignment(assignment));
        }
        return play;
    }

    Assignment ReadAssignment(const XmlNode& node) {
        Assignment assignment;
        // A missing type leaves the default, Block; only a type that is present but unknown fails
        // the document.
        if (const XmlNode type = node.Child("type")) {
            const std::optional<std::int32_t> value = type.Enum(kAssignmentTypeNames);
            if (value) {
                assignment.type = static_cast<AssignmentType>(*value);
            } else {
                Fail(type, "an assignment type");
            }
        }
        if (const XmlNode start = node.Child("start")) assignment.start = ReadPoint(start);
        for (const XmlNode& point : node.Child("route").Children("Point")) assignment.route.push_back(ReadPoint(point));
        return assignment;
    }

    FieldPoint ReadPoint(const XmlNode& node) {
        // Stored is needed here because the two-argument constructor writes through the mirror:
        // loading x = 3 while a mirrored play is selected would store -3.
        return FieldPoint::Stored(ReadFloat(node.Child("x")), ReadFloat(node.Child("y")));
    }

    // A coordinate that is no number reads as not-a-number, so that (like one that is not finite)
    // it makes only its own play unusable, not the whole file.
    static float ReadFloat(const XmlNode& node) {
        // A missing coordinate counts as 0, unlike one that is present but unreadable.
        if (!node) return 0;
        return node.Float().value_or(std::numeric_limits<float>::quiet_NaN());
    }

    void Fail(const XmlNode& node, std::string_view expected) {
        // Keeps the first message, so the reported element is the earliest bad one in the
        // document.
        if (!error_.empty()) return;
        error_ = "<" + std::string(node.name()) + "> holds \"" + node.String().value_or("") + "\", not " +
                 std::string(expected);
    }

    std::string error_;
};

// ---- Writing ----

void WritePoint(XmlWriter& writer, std::string_view name, const FieldPoint& point) {
    writer.Begin(name);
    writer.Field("y", point.y);
    writer.Field("x", point.storedX());
    writer.End();
}

void WriteAssignment(XmlWriter& writer, const Assignment& assignment) {
    writer.Begin("Assignment");
    writer.EnumField("type", static_cast<std::int32_t>(assignment.type), kAssignmentTypeNames);
    WritePoint(writer, "start", assignment.start);
    writer.Begin("route");
    for (const FieldPoint& point : assignment.route) WritePoint(writer, "Point", point);
    // Closes the route; the next End closes the Assignment. Each Begin needs its End, or the
    // following elements would be nested too deep.
    writer.End();
    writer.End();
}

// Callers that do not want the reason may pass null.
void SetError(std::string* error, const std::string& text) {
    if (error) *error = text;
}

// Parses text that was read from where (or says why it could not be read).
std::optional<Plays> ParseLoaded(const std::optional<std::string>& text, const std::string& readError,
                                 const std::string& where, std::string* error) {
    // The read error is passed on as it is, while a parse error gets the source in front, for
    // example: resource "defaultPlays": the root element is "book", not "playbook".
    if (!text) {
        SetError(error, readError);
        return std::nullopt;
    }
    std::string reason;
    std::optional<Plays> plays = Plays::FromXml(*text, &reason);
    if (!plays) SetError(error, where + ": " + reason);
    return plays;
}

}  // namespace

const char* AssignmentTypeName(AssignmentType type) { return type == AssignmentType::Route ? "Route" : "Block"; }

// One flag serves all points: while it is set, x() flips the points of every play, not just the
// selected one.
bool PlayMirrored() { return GameManager().saveGame.playFlipped; }

// ---- FieldPoint ----

FieldPoint::FieldPoint(float x, float y) : y(y) { SetX(x); }

FieldPoint FieldPoint::Stored(float storedX, float y) {
    FieldPoint point;
    point.xInternal = storedX;
    point.y = y;
    return point;
}

// With 4 stored and the mirror on, x() gives -4, and SetX(-4) stores 4 again. A value read before
// the flag changes must not be written back after it.
float FieldPoint::x() const { return PlayMirrored() ? -xInternal : xInternal; }

void FieldPoint::SetX(float value) { xInternal = PlayMirrored() ? -value : value; }

// The flips cancel out: with 3 and 2 stored and the mirror on, x() gives -3 and -2, and the
// constructor turns their sum of -5 into a stored 5.
FieldPoint FieldPoint::operator+(const FieldPoint& other) const { return FieldPoint(x() + other.x(), y + other.y); }

FieldPoint FieldPoint::operator*(float factor) const { return FieldPoint(x() * factor, y * factor); }

FieldPoint operator*(float factor, const FieldPoint& point) { return point * factor; }

engine::Vector2 FieldPoint::ToVector2() const { return engine::Vector2(x(), y); }

engine::Vector3 FieldPoint::ToFieldVector() const { return engine::Vector3(x(), 0.0f, y); }

// ---- Assignment ----

Assignment::Assignment(AssignmentType type, FieldPoint start, std::vector<FieldPoint> route)
    : type(type), start(start), route(std::move(route)) {}

// For a route of three points, 0 to 2 give waypoints, and -1 and 3 give zero. A real waypoint may
// also be zero, so the result alone does not show that the route has ended.
engine::Vector3 Assignment::RouteWaypoint(int index) const {
    if (index < 0 || index >= static_cast<int>(route.size())) return engine::Vector3(0.0f);
    return route[static_cast<size_t>(index)].ToFieldVector();
}

// ---- Play ----

namespace {

// Tests the stored x, so a message names the number in the file; the bounds are symmetric, so the
// mirror cannot change the verdict.
std::string Unusable(const FieldPoint& point, const std::string& where) {
    const auto describe = [&](const char* axis, float value) {
        return where + " has " + axis + " = " + engine::io::FloatText(value);
    };
    // The finite test has to be there: NaN compares false with everything, so the bound alone
    // would let it through. The bound itself is still usable: 60 passes, 60.5 does not.
    if (!std::isfinite(point.storedX()) || std::fabs(point.storedX()) > Play::MAX_ABS_X)
        return describe("x", point.storedX());
    if (!std::isfinite(point.y) || std::fabs(point.y) > Play::MAX_ABS_Y) return describe("y", point.y);
    return "";
}

}  // namespace

// Checks each player's start before his route, counting players and points from 0. The number of
// assignments is not checked, so a play without any also gives an empty string.
std::string Play::UnusableCoordinate() const {
    for (int i = 0; i < Count(); ++i) {
        const Assignment& assignment = assignments[static_cast<size_t>(i)];
        const std::string player = "player " + std::to_string(i) + "'s ";
        if (std::string problem = Unusable(assignment.start, player + "start"); !problem.empty()) return problem;
        for (size_t w = 0; w < assignment.route.size(); ++w) {
            const std::string where = player + "route point " + std::to_string(w);
            if (std::string problem = Unusable(assignment.route[w], where); !problem.empty()) return problem;
        }
    }
    return "";
}

// ---- Plays ----

std::optional<Plays> Plays::FromXml(std::string_view text, std::string* error) {
    std::string reason;
    const std::optional<engine::io::XmlDocument> document = engine::io::XmlDocument::Parse(text, &reason);
    if (!document) {
        SetError(error, reason);
        return std::nullopt;
    }
    // Success means the structure was readable, not that the plays are usable: a coordinate of NaN
    // or 500 still comes through, and the caller has to ask UnusableCoordinate.
    PlaysReader reader;
    std::optional<Plays> plays = reader.Read(document->Root());
    if (!plays) SetError(error, reader.error());
    return plays;
}

std::optional<Plays> Plays::LoadResource(std::string_view name, std::string* error) {
    std::string reason;
    const std::optional<std::string> text = engine::io::LoadTextResource(name, &reason);
    return ParseLoaded(text, reason, "resource \"" + std::string(name) + "\"", error);
}

std::optional<Plays> Plays::LoadFile(const std::filesystem::path& path, std::string* error) {
    std::string reason;
    const std::optional<std::string> text = engine::io::ReadFile(path, &reason);
    return ParseLoaded(text, reason, path.string(), error);
}

// Writes the plays in list order, since a play's number is its position and is not written.
std::string Plays::ToXml() const {
    XmlWriter writer("playbook");
    writer.Begin("plays");
    for (const Play& play : plays) {
        writer.Begin("Play");
        writer.Begin("assignments");
        for (const Assignment& assignment : play.assignments) WriteAssignment(writer, assignment);
        writer.End();
        writer.End();
    }
    writer.End();
    return writer.ToString();
}

std::filesystem::path Plays::FilePath() { return engine::io::DataFolder() / FILE_NAME; }

// The whole text is built in memory before the replacement begins.
bool Plays::Save(std::string* error) const { return engine::io::ReplaceFileAtomically(FilePath(), ToXml(), error); }
