// The save file: one element per field in declaration order; reading starts from the defaults and
// lets every known element overwrite its field.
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
#include "game/core/save_game.h"

namespace {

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

using Member = std::variant<int SaveGame::*, float SaveGame::*, bool SaveGame::*, CatchScheme SaveGame::*,
                            GameLanguage SaveGame::*, std::vector<std::string> SaveGame::*>;

struct FieldSpec {
    const char* name;
    Member member;
};

#define SAVE_FIELD(field) \
    FieldSpec { #field, &SaveGame::field }
const std::array<FieldSpec, 50> kFields{{
    SAVE_FIELD(highScore),
    SAVE_FIELD(primaryR),
    SAVE_FIELD(primaryG),
    SAVE_FIELD(primaryB),
    SAVE_FIELD(secondaryR),
    SAVE_FIELD(secondaryG),
    SAVE_FIELD(secondaryB),
    SAVE_FIELD(team),
    SAVE_FIELD(music),
    SAVE_FIELD(musicVolume),
    SAVE_FIELD(voice),
    SAVE_FIELD(tds),
    SAVE_FIELD(completions),
    SAVE_FIELD(conversions),
    SAVE_FIELD(hotstreaks),
    SAVE_FIELD(teams),
    SAVE_FIELD(tutorialStage),
    SAVE_FIELD(throwTiming),
    SAVE_FIELD(throwPower),
    SAVE_FIELD(selectedPlay),
    SAVE_FIELD(playFlipped),
    SAVE_FIELD(Achievements),
    SAVE_FIELD(leagueType),
    SAVE_FIELD(useGrip),
    SAVE_FIELD(passTds),
    SAVE_FIELD(passesCompleted),
    SAVE_FIELD(interceptions),
    SAVE_FIELD(passingYards),
    SAVE_FIELD(passAttempts),
    SAVE_FIELD(highestRatingAfter1),
    SAVE_FIELD(highestRatingAfter2),
    SAVE_FIELD(highestRatingAfter3),
    SAVE_FIELD(highestRatingAfter4),
    SAVE_FIELD(highestRatingAfter5),
    SAVE_FIELD(highestRatingAfter6),
    SAVE_FIELD(highestRatingChamp),
    SAVE_FIELD(highestCompletionStreak),
    SAVE_FIELD(totalWins),
    SAVE_FIELD(qbRushYards),
    SAVE_FIELD(qbRushTds),
    SAVE_FIELD(championships),
    SAVE_FIELD(playAsReceiver),
    SAVE_FIELD(playCatch),
    SAVE_FIELD(heightAdjustment),
    SAVE_FIELD(exhibitionModeLength),
    SAVE_FIELD(exhibitionModeDifficulty),
    SAVE_FIELD(playingZEBS),
    SAVE_FIELD(teleportTime),
    SAVE_FIELD(catchScheme),
    SAVE_FIELD(gameLanguage),
}};
#undef SAVE_FIELD

constexpr const char* kRoot = "SaveGame";
constexpr const char* kAchievementItem = "string";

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
                              for (const engine::io::XmlNode& item : node.Children(kAchievementItem)) {
                                  (save.*m).push_back(item.String().value_or(""));
                              }
                              return true;
                          },
                      },
                      field.member);
}

const FieldSpec* FindField(std::string_view name) {
    for (const FieldSpec& field : kFields) {
        if (name == field.name) return &field;
    }
    return nullptr;
}

}  // namespace

std::string SaveGame::FilePath() { return (engine::io::DataFolder() / FILE_NAME).string(); }

bool SaveGame::FileExists() {
    std::error_code ec;
    return std::filesystem::exists(FilePath(), ec);
}

std::string SaveGame::ToXml() const {
    engine::io::XmlWriter xml(kRoot);
    for (const FieldSpec& field : kFields) WriteField(xml, *this, field);
    return xml.ToString();
}

std::optional<SaveGame> SaveGame::FromXml(std::string_view text, std::vector<std::string>* unreadable) {
    std::string error;
    std::optional<engine::io::XmlDocument> document = engine::io::XmlDocument::Parse(text, &error);
    if (!document) throw SaveGameError(error);
    const engine::io::XmlNode root = document->Root();
    if (root.name() != kRoot) return std::nullopt;
    SaveGame save;
    for (const engine::io::XmlNode& node : root.Children()) {
        const FieldSpec* field = FindField(node.name());
        if (field && !ReadField(save, *field, node) && unreadable) unreadable->push_back(field->name);
    }
    return save;
}

bool SaveGame::Save() const {
    const std::string path = FilePath();
    std::string error;
    if (!engine::io::ReplaceFileAtomically(path, ToXml(), &error)) {
        engine::Log::Error("Could not write the save file " + path + ": " + error);
        return false;
    }
    return true;
}

std::optional<SaveGame> SaveGame::Load(std::vector<std::string>* unreadable) {
    std::string error;
    std::optional<std::string> bytes = engine::io::ReadFile(FilePath(), &error);
    if (!bytes) throw SaveGameError(error);
    return FromXml(*bytes, unreadable);
}

std::string SaveGame::ComputeHash() { return engine::io::Md5HexOfFile(FilePath()).value_or(""); }
