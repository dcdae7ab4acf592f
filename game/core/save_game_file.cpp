// The save file: one element per field in declaration order; reading starts from the defaults and
// lets every known element overwrite its field.
#include <algorithm>
#include <array>
#include <filesystem>
#include <string>
#include <type_traits>
#include <variant>

#include "engine/core/log.h"
#include "engine/io/files.h"
#include "engine/io/folders.h"
#include "engine/io/md5.h"
#include "engine/io/xml.h"
#include "game/core/records.h"
#include "game/core/save_game.h"

namespace {

// The numbers must equal the CatchScheme values. The texts are what the file holds, so after a
// change of text older files would fall back to the default scheme.
constexpr std::array<engine::io::XmlEnumName, 3> kCatchSchemeNames{{
    {0, "CatchZone"},
    {1, "Leading"},
    {2, "Facing"},
}};
constexpr std::array<engine::io::XmlEnumName, 5> kGameLanguageNames{{
    {0, "English"},
    {1, "German"},
    {2, "Chinese"},
    {3, "Japanese"},
    {4, "Korean"},
}};

// Larger than any finite int or float, so a numeric field listed without a range would still
// refuse infinity and NaN.
constexpr double kNoLimit = 1e300;

using Member = std::variant<int SaveGame::*, float SaveGame::*, bool SaveGame::*, CatchScheme SaveGame::*,
                            GameLanguage SaveGame::*, std::vector<std::string> SaveGame::*>;

// Each value's valid range, from its meaning: team, league, voice and play numbers, counts that are
// never negative, colours, settings within what their knobs can set. Flags, enumerations (read by
// name) and the achievement list have none.
struct FieldSpec {
    // Used as the element name in the file, in log lines and for lookups.
    const char* name;
    Member member;
    double min = -kNoLimit;
    double max = kNoLimit;
};

constexpr double kCount = 2147483647.0;
// The passer rating cannot exceed 158.33.
constexpr double kBestRating = 158.34;

#define SAVE_FIELD(field, ...) \
    FieldSpec { #field, &SaveGame::field, __VA_ARGS__ }
const std::array<FieldSpec, 50> kFields{{
    SAVE_FIELD(highScore, 0, kCount),
    SAVE_FIELD(primaryR, 0, 1),
    SAVE_FIELD(primaryG, 0, 1),
    SAVE_FIELD(primaryB, 0, 1),
    SAVE_FIELD(secondaryR, 0, 1),
    SAVE_FIELD(secondaryG, 0, 1),
    SAVE_FIELD(secondaryB, 0, 1),
    SAVE_FIELD(team, 0, 7),
    SAVE_FIELD(music, -1, kCount),  // -1: music off
    SAVE_FIELD(musicVolume, 0, 1),
    SAVE_FIELD(voice, 0, 7),
    SAVE_FIELD(tds, 0, kCount),
    SAVE_FIELD(completions, 0, kCount),
    SAVE_FIELD(conversions, 0, kCount),
    SAVE_FIELD(hotstreaks, 0, kCount),
    SAVE_FIELD(teams, 0, 4),
    SAVE_FIELD(tutorialStage, -1, 17),
    SAVE_FIELD(throwTiming, -20, 20),
    SAVE_FIELD(throwPower, 0, 10),
    SAVE_FIELD(selectedPlay, 0, 7),
    SAVE_FIELD(playFlipped),
    SAVE_FIELD(Achievements),
    SAVE_FIELD(leagueType, 0, 7),
    SAVE_FIELD(useGrip),
    SAVE_FIELD(passTds, 0, kCount),
    SAVE_FIELD(passesCompleted, 0, kCount),
    SAVE_FIELD(interceptions, 0, kCount),
    SAVE_FIELD(passingYards, -MAX_CAREER_YARDS, MAX_CAREER_YARDS),
    SAVE_FIELD(passAttempts, 0, kCount),
    SAVE_FIELD(highestRatingAfter1, 0, kBestRating),
    SAVE_FIELD(highestRatingAfter2, 0, kBestRating),
    SAVE_FIELD(highestRatingAfter3, 0, kBestRating),
    SAVE_FIELD(highestRatingAfter4, 0, kBestRating),
    SAVE_FIELD(highestRatingAfter5, 0, kBestRating),
    SAVE_FIELD(highestRatingAfter6, 0, kBestRating),
    SAVE_FIELD(highestRatingChamp, 0, kBestRating),
    SAVE_FIELD(highestCompletionStreak, 0, kCount),
    SAVE_FIELD(totalWins, 0, kCount),
    SAVE_FIELD(qbRushYards, -MAX_CAREER_YARDS, MAX_CAREER_YARDS),
    SAVE_FIELD(qbRushTds, 0, kCount),
    SAVE_FIELD(championships, 0, kCount),
    SAVE_FIELD(playAsReceiver),
    SAVE_FIELD(playCatch),
    SAVE_FIELD(heightAdjustment, -3, 3),
    SAVE_FIELD(exhibitionModeLength, 1200, 3600),
    SAVE_FIELD(exhibitionModeDifficulty, 0, 6),
    SAVE_FIELD(playingZEBS),
    SAVE_FIELD(teleportTime, 0, 10),
    SAVE_FIELD(catchScheme),
    SAVE_FIELD(gameLanguage),
}};
#undef SAVE_FIELD

constexpr const char* kRoot = "SaveGame";
// Reading asks for children of this name, so after a change older files would load with no
// achievements and no error.
constexpr const char* kAchievementItem = "string";

// Joins several lambdas into one object whose call operators overload each other, so std::visit
// picks the one for the member's type. A type added to Member without a lambda for it fails to
// compile, which keeps writing and reading complete.
template <class... Fs>
struct Overloaded : Fs... {
    using Fs::operator()...;
};
template <class... Fs>
Overloaded(Fs...) -> Overloaded<Fs...>;

void WriteField(engine::io::XmlWriter& xml, const SaveGame& save, const FieldSpec& field) {
    std::visit(Overloaded{
                   [&](int SaveGame::*m) { xml.Field(field.name, save.*m); },
                   [&](float SaveGame::*m) { xml.Field(field.name, save.*m); },
                   [&](bool SaveGame::*m) { xml.Field(field.name, save.*m); },
                   [&](CatchScheme SaveGame::*m) {
                       // Enumerations are written by name, so the file does not depend on their
                       // numbers.
                       xml.EnumField(field.name, static_cast<std::int32_t>(save.*m), kCatchSchemeNames);
                   },
                   [&](GameLanguage SaveGame::*m) {
                       xml.EnumField(field.name, static_cast<std::int32_t>(save.*m), kGameLanguageNames);
                   },
                   [&](std::vector<std::string> SaveGame::*m) {
                       xml.Begin(field.name);
                       for (const std::string& item : save.*m) xml.Field(kAchievementItem, item);
                       xml.End();
                   },
               },
               field.member);
}

// A value that does not read as its type leaves the field at what it was and returns false.
bool ReadField(SaveGame& save, const FieldSpec& field, const engine::io::XmlNode& node) {
    // Takes the optional result of a node reader: an empty one leaves the target alone. The cast
    // lets the same lambda fill numbers, flags and enumerations.
    const auto assign = [](auto& target, auto value) {
        if (!value) return false;
        target = static_cast<std::remove_reference_t<decltype(target)>>(*value);
        return true;
    };
    return std::visit(Overloaded{
                          [&](int SaveGame::*m) { return assign(save.*m, node.Int()); },
                          [&](float SaveGame::*m) { return assign(save.*m, node.Float()); },
                          [&](bool SaveGame::*m) { return assign(save.*m, node.Bool()); },
                          [&](CatchScheme SaveGame::*m) { return assign(save.*m, node.Enum(kCatchSchemeNames)); },
                          [&](GameLanguage SaveGame::*m) { return assign(save.*m, node.Enum(kGameLanguageNames)); },
                          [&](std::vector<std::string> SaveGame::*m) {
                              // Items are appended, so the list must start empty, as it does in
                              // FromXml. A second list element in the file adds to the first,
                              // whereas a repeated plain field overwrites it. An item without
                              // readable text becomes an empty entry and the list still counts as
                              // read.
                              for (const engine::io::XmlNode& item : node.Children(kAchievementItem)) {
                                  (save.*m).push_back(item.String().value_or(""));
                              }
                              return true;
                          },
                      },
                      field.member);
}

// NaN and infinity fail both comparisons' complement, so they are out of every range.
bool WithinRange(const SaveGame& save, const FieldSpec& field) {
    const auto within = [&](double value) { return value >= field.min && value <= field.max; };
    return std::visit(Overloaded{
                          [&](int SaveGame::*m) { return within(save.*m); },
                          [&](float SaveGame::*m) { return within(save.*m); },
                          [](auto) { return true; },
                      },
                      field.member);
}

void TakeDefault(SaveGame& save, const FieldSpec& field) {
    // Built once from the member initialisers of SaveGame, which stay the only place where
    // defaults are written.
    static const SaveGame defaults;
    std::visit([&](auto SaveGame::*m) { save.*m = defaults.*m; }, field.member);
}

// The match is exact and case-sensitive; null tells FromXml to skip the element.
const FieldSpec* FindField(std::string_view name) {
    for (const FieldSpec& field : kFields) {
        if (name == field.name) return &field;
    }
    return nullptr;
}

// Which fields the file gave a usable value for, by their place in kFields.
using ReadFields = std::array<bool, kFields.size()>;

size_t IndexOf(const FieldSpec& field) { return static_cast<size_t>(&field - kFields.data()); }

// Values outside their range, and counts that contradict each other (more completions than
// attempts), take their defaults; their names are added to *defaulted. Counts are compared only
// when the file gave both: a default put in for one that could not be read says nothing about the
// other.
void RefuseInvalid(SaveGame& save, ReadFields& read, std::vector<std::string>* defaulted) {
    const auto refuse = [&](const FieldSpec& field) {
        TakeDefault(save, field);
        read[IndexOf(field)] = false;
        if (defaulted) defaulted->push_back(field.name);
    };
    for (const FieldSpec& field : kFields) {
        if (!WithinRange(save, field)) refuse(field);
    }
    const FieldSpec& attempts = *FindField("passAttempts");
    const FieldSpec& completed = *FindField("passesCompleted");
    const FieldSpec& touchdowns = *FindField("passTds");
    const FieldSpec& interceptions = *FindField("interceptions");
    const auto given = [&](const FieldSpec& field) { return read[IndexOf(field)]; };
    if (given(completed) && given(attempts) && save.passesCompleted > save.passAttempts) refuse(completed);
    if (given(touchdowns) && given(completed) && save.passTds > save.passesCompleted) refuse(touchdowns);
    if (given(interceptions) && given(attempts) && given(completed) &&
        save.interceptions > save.passAttempts - save.passesCompleted) {
        refuse(interceptions);
    }
    // A count the file did not give is raised as far as the counts it gave need, so that the record
    // is whole and reads back the same after it is saved.
    const auto atLeast = [](int& count, long long floor) {
        if (count < floor) count = static_cast<int>(std::min<long long>(floor, kCount));
    };
    if (!given(completed)) atLeast(save.passesCompleted, save.passTds);
    if (!given(attempts)) atLeast(save.passAttempts, static_cast<long long>(save.passesCompleted) + save.interceptions);
    // What the counts the file gave still contradict (they cannot all be kept) takes the default.
    if (save.passesCompleted > save.passAttempts) refuse(completed);
    if (save.passTds > save.passesCompleted) refuse(touchdowns);
    if (save.interceptions > save.passAttempts - save.passesCompleted) refuse(interceptions);
}

}  // namespace

std::string SaveGame::FilePath() { return (engine::io::DataFolder() / FILE_NAME).string(); }

bool SaveGame::FileExists() {
    // Passing an error code makes the check answer false, not throw, when the file's status cannot
    // be read.
    std::error_code ec;
    return std::filesystem::exists(FilePath(), ec);
}

std::string SaveGame::ToXml() const {
    engine::io::XmlWriter xml(kRoot);
    for (const FieldSpec& field : kFields) WriteField(xml, *this, field);
    return xml.ToString();
}

std::optional<SaveGame> SaveGame::FromXml(std::string_view text, std::vector<std::string>* defaulted) {
    std::string error;
    std::optional<engine::io::XmlDocument> document = engine::io::XmlDocument::Parse(text, &error);
    if (!document) throw SaveGameError(error);
    const engine::io::XmlNode root = document->Root();
    if (root.name() != kRoot) return std::nullopt;
    SaveGame save;
    ReadFields read{};
    for (const engine::io::XmlNode& node : root.Children()) {
        const FieldSpec* field = FindField(node.name());
        if (!field) continue;
        const bool usable = ReadField(save, *field, node);
        read[IndexOf(*field)] = usable;
        if (!usable && defaulted) defaulted->push_back(field->name);
    }
    RefuseInvalid(save, read, defaulted);
    return save;
}

// Resetting the records clears the flag, after which saves are written again.
SaveFileRecord& SaveFile() { return Record<SaveFileRecord>(); }

bool SaveGame::Save() const {
    // Silent because KeepSaveFileAside has already logged why this run does not save.
    if (SaveFile().leftInPlace) return false;
    const std::string path = FilePath();
    std::string error;
    if (!engine::io::ReplaceFileAtomically(path, ToXml(), &error)) {
        engine::Log::Error("Could not write the save file " + path + ": " + error);
        return false;
    }
    return true;
}

std::optional<SaveGame> SaveGame::Load(std::vector<std::string>* defaulted) {
    std::string error;
    std::optional<std::string> bytes = engine::io::ReadFile(FilePath(), &error);
    // Turns a failed read into the same exception type as a failed parse, so a caller handles both
    // in one place.
    if (!bytes) throw SaveGameError(error);
    return FromXml(*bytes, defaulted);
}

std::string SaveGame::ComputeHash() { return engine::io::Md5HexOfFile(FilePath()).value_or(""); }
