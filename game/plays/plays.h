#pragma once
// The plays model: where each of the ten offensive AI players lines up and what he does after the
// snap, and its XML form.
//
// A play may be shown mirrored left to right. The mirror is never stored: a FieldPoint keeps its
// lateral coordinate unmirrored and flips it whenever x is read or written while the selected play
// is mirrored (the save game's playFlipped), so every reader sees the mirrored play and the files
// always hold what was drawn.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/math.h"

enum class AssignmentType : std::int32_t { Block = 0, Route = 1 };

const char* AssignmentTypeName(AssignmentType type);

// A point in yards: x across the field, y along it towards the opponent's end zone.
class FieldPoint {
public:
    float y = 0;

    FieldPoint() = default;
    // x is written through the mirror, like SetX.
    FieldPoint(float x, float y);
    static FieldPoint Zero() { return FieldPoint(); }
    // A point from stored, unmirrored coordinates (files, tools).
    static FieldPoint Stored(float storedX, float y);

    float x() const;
    void SetX(float value);
    // The lateral coordinate as stored, whatever the mirror.
    float storedX() const { return xInternal; }

    // Componentwise through the mirror, which makes the stored result the sum (product) of the
    // stored values.
    FieldPoint operator+(const FieldPoint& other) const;
    FieldPoint operator*(float factor) const;

    engine::Vector2 ToVector2() const;
    // (x, 0, y): along the field becomes the world's forward axis.
    engine::Vector3 ToFieldVector() const;

    friend bool operator==(const FieldPoint&, const FieldPoint&) = default;

private:
    float xInternal = 0;
};

FieldPoint operator*(float factor, const FieldPoint& point);

// True while the selected play is shown mirrored.
bool PlayMirrored();

struct Assignment {
    AssignmentType type = AssignmentType::Block;
    // Lining-up spot as an offset from the ball spot.
    FieldPoint start;
    // Waypoints in order, each an offset from where the player stood at the snap.
    std::vector<FieldPoint> route;

    Assignment() = default;
    Assignment(AssignmentType type, FieldPoint start, std::vector<FieldPoint> route);

    // (x, 0, y) of waypoint index, or zero past either end of the route.
    engine::Vector3 RouteWaypoint(int index) const;

    friend bool operator==(const Assignment&, const Assignment&) = default;
};

struct Play {
    // No coordinate of a usable play lies beyond these, in yards: nothing on the field is that far
    // from the ball or from a player's start.
    static constexpr float MAX_ABS_X = 60;
    static constexpr float MAX_ABS_Y = 120;

    // One per offensive AI player, by his index: 0 to 6 the line (0 and 6 the tight ends), 7 to 9
    // the wide receivers.
    std::vector<Assignment> assignments;

    Play() = default;
    explicit Play(std::vector<Assignment> assignments) : assignments(std::move(assignments)) {}

    Assignment& operator[](int i) { return assignments.at(static_cast<size_t>(i)); }
    const Assignment& operator[](int i) const { return assignments.at(static_cast<size_t>(i)); }
    int Count() const { return static_cast<int>(assignments.size()); }

    // The first coordinate that is not finite or lies beyond the bounds above, for a person
    // ("player 3's route point 2 has y = 5e+08"); empty when every coordinate is usable.
    std::string UnusableCoordinate() const;

    friend bool operator==(const Play&, const Play&) = default;
};

struct Plays {
    static constexpr const char* FILE_NAME = "plays.xml";

    std::vector<Play> plays;

    Plays() = default;
    explicit Plays(std::vector<Play> plays) : plays(std::move(plays)) {}

    Play& operator[](int i) { return plays.at(static_cast<size_t>(i)); }
    const Play& operator[](int i) const { return plays.at(static_cast<size_t>(i)); }
    int Count() const { return static_cast<int>(plays.size()); }

    // Each of these gives nothing, with a one-line reason in *error, when the text cannot be read,
    // is not well-formed, holds a value that is not an assignment type, or has a root other than
    // "playbook". A coordinate that is not a number reads as NaN, which UnusableCoordinate names.
    // Missing elements keep their initial values; unknown ones are ignored.
    static std::optional<Plays> FromXml(std::string_view text, std::string* error);
    static std::optional<Plays> LoadResource(std::string_view name, std::string* error);
    static std::optional<Plays> LoadFile(const std::filesystem::path& path, std::string* error);

    // The document, always with the stored (unmirrored) coordinates.
    std::string ToXml() const;
    // Replaces "plays.xml" in the data folder atomically; on failure the old file stays and *error
    // says why.
    bool Save(std::string* error) const;
    static std::filesystem::path FilePath();

    friend bool operator==(const Plays&, const Plays&) = default;
};
