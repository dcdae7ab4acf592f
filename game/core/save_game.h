#pragma once
// The one persisted record: career statistics and progress, team appearance, the selected play and
// every setting. Kept in memory as GameManager().saveGame and written whole to "ZEB.xml".
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

enum class CatchScheme : std::int32_t { CatchZone = 0, Leading = 1, Facing = 2 };
enum class GameLanguage : std::int32_t { English = 0, German = 1, Chinese = 2, Japanese = 3, Korean = 4 };
enum class PassAttemptResult : std::int32_t { Completion = 0, Incomplete = 1, Touchdown = 2, Interception = 3 };

// Raised when the save file exists but cannot be read or parsed.
class SaveGameError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct SaveGame {
    static constexpr const char* FILE_NAME = "ZEB.xml";

    int highScore = 0;
    float primaryR = 0.9f;
    float primaryG = 0.9f;
    float primaryB = 0.9f;
    float secondaryR = 0.3f;
    float secondaryG = 0.2f;
    float secondaryB = 0.4f;
    int team = 2;
    int music = 2;
    float musicVolume = 0.71f;
    int voice = 2;
    int tds = 0;
    int completions = 0;
    int conversions = 0;
    int hotstreaks = 0;
    int teams = 0;
    int tutorialStage = -1;
    float throwTiming = -4;
    float throwPower = 2.2f;
    int selectedPlay = 0;
    bool playFlipped = false;
    std::vector<std::string> Achievements;
    int leagueType = 2;
    bool useGrip = false;
    int passTds = 0;
    int passesCompleted = 0;
    int interceptions = 0;
    float passingYards = 0;
    int passAttempts = 0;
    float highestRatingAfter1 = 0;
    float highestRatingAfter2 = 0;
    float highestRatingAfter3 = 0;
    float highestRatingAfter4 = 0;
    float highestRatingAfter5 = 0;
    float highestRatingAfter6 = 0;
    float highestRatingChamp = 0;
    int highestCompletionStreak = 0;
    int totalWins = 0;
    float qbRushYards = 0;
    int qbRushTds = 0;
    int championships = 0;
    bool playAsReceiver = false;
    bool playCatch = false;
    float heightAdjustment = 0;
    float exhibitionModeLength = 1200;
    int exhibitionModeDifficulty = 0;
    bool playingZEBS = false;
    float teleportTime = 1;
    CatchScheme catchScheme = CatchScheme::CatchZone;
    GameLanguage gameLanguage = GameLanguage::English;

    // Writes the whole record to the file, replacing it atomically. A failure is logged as one error
    // line and returns false; the record and the old file stay as they were. While the file is left
    // in place (SaveFileRecord) nothing is written and false is returned without a line.
    bool Save() const;
    // The record in the file: none when its root is not SaveGame; SaveGameError when the file cannot
    // be read or parsed (content after the root element included). Missing elements keep their
    // defaults, unknown ones are ignored; a value that does not read as its field's type, or lies
    // outside the field's valid range, takes the default and its field's name is added to
    // *defaulted.
    static std::optional<SaveGame> Load(std::vector<std::string>* defaulted = nullptr);
    static bool FileExists();
    static std::string FilePath();
    // MD5 of the file's bytes, 32 lowercase hex digits; empty when the file cannot be read.
    static std::string ComputeHash();

    // The same record as XML text, and back; used by Save/Load and by tools that show the record.
    std::string ToXml() const;
    static std::optional<SaveGame> FromXml(std::string_view text, std::vector<std::string>* defaulted = nullptr);

    void PassAttemptMade(float yards, PassAttemptResult result);

    // Records are compared field by field (tests, round trips).
    friend bool operator==(const SaveGame&, const SaveGame&) = default;
};

// What this run knows of the file on disk.
struct SaveFileRecord {
    // The file could not be used and could not be kept aside either: it stays as it is, and no save
    // of this run writes over it.
    bool leftInPlace = false;
};

SaveFileRecord& SaveFile();

// Counts one more, stopping at the largest int rather than overflowing.
void CountOne(int& counter);

// The largest yard total a save file holds, either way.
inline constexpr float MAX_CAREER_YARDS = 1e9f;
// Adds yards to a career total, which stops at MAX_CAREER_YARDS (so it always reads back).
void AddYards(float& total, float yards);

// Passer rating from the four passing figures; 0 with no attempts, at most 158.33.
float PasserRating(int attempts, int completed, float yards, int touchdowns, int interceptions);

struct SeriesStats {
    int passTds = 0;
    int passesCompleted = 0;
    int interceptions = 0;
    float passingYards = 0;
    int passAttempts = 0;
    float rushYards = 0;
    int rushTDs = 0;

    void PassAttemptMade(float yards, PassAttemptResult result);
    float SeriesPasserRating() const;
    void ClearStats();
};
