/*
 * Checks how a SaveGame record is written, read, hashed and repaired, using real files in the
 * fixture's data folder. The first tests call Save, Load, ToXml and ComputeHash directly. The
 * start-up tests put bytes or odd file system entries in place, let GameManager() do the loading,
 * and then compare the record in memory, the save file, the copies kept aside and the logged
 * errors. The record is global and is loaded on first use, so a test that needs a second start has
 * to call ResetGlobalsForTesting() before it touches GameManager() again.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "engine/io/folders.h"
#include "engine/io/md5.h"
#include "game/core/game_manager.h"
#include "game/core/save_game.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/temp_folder.h"
#include "tests/game/game_fixture.h"

namespace {

// Splits on line feeds alone, so "a\nb\n" gives {"a", "b"} with no empty last line. A carriage
// return would stay at the end of its line and make a comparison fail.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The three bytes that encode U+FEFF in UTF-8.
const char* const kBom = "\xEF\xBB\xBF";

// A record with every field away from its default, to catch a field that is not written or read.
SaveGame Unusual() {
    SaveGame s;
    s.highScore = 4321;
    // 0.1 has no exact float form, so this value, like 0.333 and 0.123456 below, comes back equal
    // only if enough digits are written.
    s.primaryR = 0.1f;
    s.primaryG = 0.25f;
    s.primaryB = 1;
    s.secondaryR = 0.333f;
    s.secondaryG = 0.5f;
    s.secondaryB = 0.75f;
    s.team = 5;
    s.music = 7;
    s.musicVolume = 0.123456f;
    s.voice = 6;
    s.tds = 11;
    s.completions = 12;
    s.conversions = 13;
    s.hotstreaks = 14;
    s.teams = 3;
    // Stage 17 counts as finished. Start-up puts any lower stage used here back to -1 and saves,
    // so tests that must see no tutorial reset depend on this value.
    s.tutorialStage = 17;
    s.throwTiming = -2.5f;
    s.throwPower = 3.1f;
    s.selectedPlay = 6;
    s.playFlipped = true;
    s.Achievements = {"Touchdown", "Boom", "MadeVarsity"};
    s.leagueType = 7;
    s.useGrip = true;
    s.passTds = 21;
    // The pass counts have to agree with each other, because the loader compares them: 21
    // touchdowns fit in 22 completions, and 22 completions plus 23 interceptions make 45, within
    // the 70 attempts. Numbers that clash would be replaced by defaults at start-up.
    s.passesCompleted = 22;
    s.interceptions = 23;
    s.passingYards = 1234.5f;
    s.passAttempts = 70;
    s.highestRatingAfter1 = 101.1f;
    s.highestRatingAfter2 = 102.2f;
    s.highestRatingAfter3 = 103.3f;
    s.highestRatingAfter4 = 104.4f;
    s.highestRatingAfter5 = 105.5f;
    s.highestRatingAfter6 = 106.6f;
    // Has to stay inside the range the loader accepts for ratings; a rating of 200 is refused
    // further down.
    s.highestRatingChamp = 158.33334f;
    s.highestCompletionStreak = 9;
    s.totalWins = 31;
    s.qbRushYards = -3.25f;
    s.qbRushTds = 2;
    s.championships = 1;
    s.playAsReceiver = true;
    s.playCatch = true;
    s.heightAdjustment = -0.15f;
    s.exhibitionModeLength = 3600;
    s.exhibitionModeDifficulty = 4;
    s.playingZEBS = true;
    s.teleportTime = 0.5f;
    s.catchScheme = CatchScheme::Facing;
    s.gameLanguage = GameLanguage::Korean;
    return s;
}

}  // namespace

using SaveGameFileTest = GameTest;

// Pins the exact text of a default record, so renaming, reordering or adding a field, or changing
// a default, shows up here. It also fixes the value formats: whole floats carry no decimal point
// (-4, 1), booleans are lower case, enums go by name and an empty list is one self-closing
// element.
TEST_F(SaveGameFileTest, NewRecordIsWrittenElementByElementInFieldOrder) {
    ASSERT_TRUE(SaveGame{}.Save());
    const std::string bytes = ReadSave();
    // With a start position of 0, rfind can match at the very beginning and nowhere else, which
    // makes this a prefix check.
    ASSERT_EQ(bytes.rfind(kBom, 0), 0u) << "the file starts with a byte-order mark";
    const std::vector<std::string> expected{
        std::string(kBom) + R"(<?xml version="1.0" encoding="utf-8"?>)",
        R"(<SaveGame xmlns:xsd="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">)",
        "  <highScore>0</highScore>",
        "  <primaryR>0.9</primaryR>",
        "  <primaryG>0.9</primaryG>",
        "  <primaryB>0.9</primaryB>",
        "  <secondaryR>0.3</secondaryR>",
        "  <secondaryG>0.2</secondaryG>",
        "  <secondaryB>0.4</secondaryB>",
        "  <team>2</team>",
        "  <music>2</music>",
        "  <musicVolume>0.71</musicVolume>",
        "  <voice>2</voice>",
        "  <tds>0</tds>",
        "  <completions>0</completions>",
        "  <conversions>0</conversions>",
        "  <hotstreaks>0</hotstreaks>",
        "  <teams>0</teams>",
        "  <tutorialStage>-1</tutorialStage>",
        "  <throwTiming>-4</throwTiming>",
        "  <throwPower>2.2</throwPower>",
        "  <selectedPlay>0</selectedPlay>",
        "  <playFlipped>false</playFlipped>",
        "  <Achievements />",
        "  <leagueType>2</leagueType>",
        "  <useGrip>false</useGrip>",
        "  <passTds>0</passTds>",
        "  <passesCompleted>0</passesCompleted>",
        "  <interceptions>0</interceptions>",
        "  <passingYards>0</passingYards>",
        "  <passAttempts>0</passAttempts>",
        "  <highestRatingAfter1>0</highestRatingAfter1>",
        "  <highestRatingAfter2>0</highestRatingAfter2>",
        "  <highestRatingAfter3>0</highestRatingAfter3>",
        "  <highestRatingAfter4>0</highestRatingAfter4>",
        "  <highestRatingAfter5>0</highestRatingAfter5>",
        "  <highestRatingAfter6>0</highestRatingAfter6>",
        "  <highestRatingChamp>0</highestRatingChamp>",
        "  <highestCompletionStreak>0</highestCompletionStreak>",
        "  <totalWins>0</totalWins>",
        "  <qbRushYards>0</qbRushYards>",
        "  <qbRushTds>0</qbRushTds>",
        "  <championships>0</championships>",
        "  <playAsReceiver>false</playAsReceiver>",
        "  <playCatch>false</playCatch>",
        "  <heightAdjustment>0</heightAdjustment>",
        "  <exhibitionModeLength>1200</exhibitionModeLength>",
        "  <exhibitionModeDifficulty>0</exhibitionModeDifficulty>",
        "  <playingZEBS>false</playingZEBS>",
        "  <teleportTime>1</teleportTime>",
        "  <catchScheme>CatchZone</catchScheme>",
        "  <gameLanguage>English</gameLanguage>",
        "</SaveGame>",
    };
    EXPECT_EQ(Lines(bytes), expected);
    // A carriage return would already upset the comparison above; this check names the cause.
    EXPECT_EQ(bytes.find('\r'), std::string::npos);
}

TEST_F(SaveGameFileTest, AchievementsAreStringItemsInListOrder) {
    SaveGame s;
    s.Achievements = {"Touchdown", "Boom"};
    const std::vector<std::string> lines = Lines(s.ToXml());
    // The search is for the opening tag on a line of its own. An empty list is written as
    // "<Achievements />" and would not match, so the assertion below guards the reads past the
    // iterator.
    const auto at = std::find(lines.begin(), lines.end(), "  <Achievements>");
    ASSERT_NE(at, lines.end());
    EXPECT_EQ(*(at + 1), "    <string>Touchdown</string>");
    EXPECT_EQ(*(at + 2), "    <string>Boom</string>");
    // The closing tag directly after the second item shows that nothing else was written into the
    // list.
    EXPECT_EQ(*(at + 3), "  </Achievements>");
}

// Works together with Unusual(): a field left out of either the writer or the reader would come
// back as its default and differ from the value set there.
TEST_F(SaveGameFileTest, EveryFieldSurvivesARoundTrip) {
    const SaveGame written = Unusual();
    ASSERT_TRUE(written.Save());
    const std::optional<SaveGame> read = SaveGame::Load();
    ASSERT_TRUE(read.has_value());
    EXPECT_TRUE(*read == written);
    // These three repeat part of the whole-record comparison, so that a failure points at the list
    // or at one of the enums.
    EXPECT_EQ(read->Achievements, written.Achievements);
    EXPECT_EQ(read->catchScheme, CatchScheme::Facing);
    EXPECT_EQ(read->gameLanguage, GameLanguage::Korean);
}

// An element missing from the file is no error: its field keeps the value a new SaveGame has.
TEST_F(SaveGameFileTest, AFileWithOnlyTheHighScoreLoadsDefaultsForTheRest) {
    WriteSave("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<SaveGame><highScore>950</highScore></SaveGame>");
    const std::optional<SaveGame> read = SaveGame::Load();
    ASSERT_TRUE(read.has_value());
    SaveGame expected;
    expected.highScore = 950;
    EXPECT_TRUE(*read == expected);
}

// The reader goes by element name, not position. It skips futureSetting and the root's attribute,
// and a second Achievements element adds to the list instead of replacing it, which gives Boom and
// then Odds.
TEST_F(SaveGameFileTest, ReadingAcceptsAnyOrderUnknownElementsAndNoMark) {
    WriteSave(
        "<?xml version=\"1.0\"?>\n<SaveGame a=\"ignored\">\n"
        "  <gameLanguage>German</gameLanguage>\n"
        "  <futureSetting>42</futureSetting>\n"
        "  <Achievements><string>Boom</string></Achievements>\n"
        "  <team>6</team>\n"
        "  <Achievements><string>Odds</string></Achievements>\n"
        "  <throwPower>3.5</throwPower>\n"
        "  <playCatch>true</playCatch>\n"
        "</SaveGame>\n");
    const std::optional<SaveGame> read = SaveGame::Load();
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->gameLanguage, GameLanguage::German);
    EXPECT_EQ(read->team, 6);
    EXPECT_FLOAT_EQ(read->throwPower, 3.5f);
    EXPECT_TRUE(read->playCatch);
    EXPECT_EQ(read->Achievements, (std::vector<std::string>{"Boom", "Odds"}));
    // There is no music element in the text, so the default of 2 remains.
    EXPECT_EQ(read->music, 2);
}

// Load has two ways to fail. Well-formed XML with a different root gives an empty optional, while
// text that breaks off before the root is closed throws. Callers have to handle both.
TEST_F(SaveGameFileTest, ARecordOfAnotherKindIsNoneAndGarbageIsAnError) {
    WriteSave("<?xml version=\"1.0\"?><Plays><highScore>5</highScore></Plays>");
    EXPECT_FALSE(SaveGame::Load().has_value());
    WriteSave("<SaveGame><highScore>5</highScore>");
    EXPECT_THROW(SaveGame::Load(), SaveGameError);
}

// The digest covers the raw file, byte-order mark included, so a change in formatting alone also
// changes the hash.
TEST_F(SaveGameFileTest, HashIsTheMd5OfTheFileBytes) {
    ASSERT_TRUE(Unusual().Save());
    const std::string hash = SaveGame::ComputeHash();
    // An MD5 digest is 16 bytes, written as two hex digits each.
    EXPECT_EQ(hash.size(), 32u);
    EXPECT_EQ(hash, engine::io::Md5Hex(ReadSave()));
    EXPECT_EQ(hash.find_first_not_of("0123456789abcdef"), std::string::npos);
}

namespace {

// Reads in binary mode so that NUL bytes and line ends come back exactly as stored. A file that
// cannot be opened gives an empty string.
std::string FileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The text of the first element called name.
std::string ElementText(const std::string& xml, const std::string& name) {
    // The closing bracket is part of the search text, so looking for team does not stop at
    // <teams>.
    const std::string open = "<" + name + ">";
    const auto at = xml.find(open);
    if (at == std::string::npos) return "(none)";
    const auto end = xml.find("</" + name + ">", at);
    // For "<tds>42</tds>" the opening tag is 5 characters long and the closing tag starts at 7, so
    // 7 - 0 - 5 = 2 characters are returned: "42".
    return xml.substr(at + open.size(), end - at - open.size());
}

}  // namespace

// Start-up: the first use of the match record loads, repairs or creates the save game.
class SaveGameStartupTest : public GameTest {
protected:
    // The next case starts as a new run would, in an empty data folder and with nothing logged.
    void StartAgainInAnEmptyFolder() {
        // Dropping the globals makes the next GameManager() call load again. Emptying the folder
        // alone would leave the old record in memory.
        ResetGlobalsForTesting();
        log.clear();
        // Some cases leave a folder in place of the save file, which is why entries are removed
        // with their contents.
        for (const auto& entry : std::filesystem::directory_iterator(dataDir()))
            std::filesystem::remove_all(entry.path());
    }
};

// A new record has tutorialStage -1, which is unfinished, so the start goes through the tutorial
// reset and that reset creates the file.
TEST_F(SaveGameStartupTest, AnEmptyFolderStartsFromDefaultsAndTheTutorialResetWritesThem) {
    EXPECT_FALSE(SaveExists());
    const GameManagerRecord& gm = GameManager();
    EXPECT_TRUE(gm.saveGame == SaveGame{});
    EXPECT_EQ(ReadSave(), SaveGame{}.ToXml());
    EXPECT_TRUE(Errors().empty());
}

TEST_F(SaveGameStartupTest, AnUnfinishedTutorialStartsAgainAndAFinishedOneIsLeftAlone) {
    SaveGame midway = Unusual();
    // Any stage short of 17 will do; 9 is in the middle of the tutorial.
    midway.tutorialStage = 9;
    ASSERT_TRUE(midway.Save());
    EXPECT_EQ(GameManager().saveGame.tutorialStage, -1);
    // Load reads the file again, independently of the record in memory.
    EXPECT_EQ(SaveGame::Load()->tutorialStage, -1) << "the reset is saved at once";
    EXPECT_EQ(GameManager().saveGame.team, 5);

    // The folder is kept this time, so the second half is a new run over an existing file.
    ResetGlobalsForTesting();
    SaveGame finished = Unusual();
    ASSERT_TRUE(finished.Save());
    const auto before = std::filesystem::last_write_time(SavePath());
    EXPECT_TRUE(GameManager().saveGame == finished);
    // An unchanged modification time shows that the file was not written at all, not even with the
    // same contents.
    EXPECT_EQ(std::filesystem::last_write_time(SavePath()), before);
}

// Start-up treats the two failures of Load alike: text that does not parse and a document with
// another root both end as a copy aside, one logged line and a new default file.
TEST_F(SaveGameStartupTest, UnreadableFilesAreKeptAsideAndTheGameStartsFromDefaults) {
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"not XML", "this is not a save game \x01\x02"},
        {"truncated", "<?xml version=\"1.0\"?><SaveGame><highScore>12</high"},
        {"another root", "<?xml version=\"1.0\"?><Plays><highScore>12</highScore></Plays>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartAgainInAnEmptyFolder();
        WriteSave(c.bytes);

        EXPECT_TRUE(GameManager().saveGame == SaveGame{});
        // Names are numbered from 1, and the emptied folder leaves that number free.
        const std::filesystem::path aside = dataDir() / "ZEB-unreadable-1.xml";
        ASSERT_TRUE(std::filesystem::exists(aside));
        EXPECT_EQ(FileText(aside), c.bytes) << "kept byte for byte";
        const std::vector<std::string> errors = Errors();
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(aside.string()), std::string::npos) << errors[0];
        // value() throws if Load finds no record, so a missing or foreign file fails here as well.
        EXPECT_EQ(SaveGame::Load().value(), SaveGame{}) << "a fresh file replaces it";
    }
}

// The number in the name rises to the next free one: 1 is taken by the first broken file, so the
// second goes to 2.
TEST_F(SaveGameStartupTest, ASecondUnreadableFileDoesNotOverwriteTheFirstOneKeptAside) {
    WriteSave("first broken");
    GameManager();
    // Here the folder must not be emptied, because the copy from the first start has to be in the
    // way of the second.
    ResetGlobalsForTesting();
    WriteSave("second broken");
    GameManager();
    EXPECT_TRUE(std::filesystem::exists(dataDir() / "ZEB-unreadable-1.xml"));
    EXPECT_TRUE(std::filesystem::exists(dataDir() / "ZEB-unreadable-2.xml"));
}

TEST_F(SaveGameStartupTest, AnUnwritableFolderLogsOneLinePerSaveAndPlaysOn) {
    // A folder below a plain file cannot be created or written, whoever runs the test.
    const std::filesystem::path blocker = dataDir() / "blocker";
    // The temporary stream is closed at the end of the statement, so the blocking file exists
    // before the data folder is pointed below it.
    std::ofstream(blocker) << "not a folder";
    engine::io::SetDataFolderOverride(blocker / "data");

    GameManagerRecord& gm = GameManager();
    EXPECT_EQ(gm.saveGame.tutorialStage, -1);
    std::vector<std::string> errors = Errors();
    // A failed save is logged and does not stop the start. The one line at this point comes from
    // the tutorial reset.
    ASSERT_EQ(errors.size(), 1u) << "the tutorial reset could not be saved";
    EXPECT_NE(errors[0].find("ZEB.xml"), std::string::npos) << errors[0];

    gm.PassAttemptMade(12, PassAttemptResult::Completion);
    EXPECT_EQ(gm.saveGame.passAttempts, 1) << "the record keeps what was played";
    EXPECT_FLOAT_EQ(gm.saveGame.passingYards, 12);
    // The pass tries to save once and fails, which adds a second line to the one from the start.
    EXPECT_EQ(Errors().size(), 2u);
    // Save reports the failure through its result and does not throw.
    EXPECT_FALSE(SaveGame{}.Save());

    // Once the folder can be written again the next save writes the whole record.
    std::filesystem::remove(blocker);
    // Each save writes the whole record, so this one also brings in the first pass, whose own save
    // failed: the file then shows 2 attempts.
    gm.PassAttemptMade(8, PassAttemptResult::Touchdown);
    const std::optional<SaveGame> saved = SaveGame::Load();
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(saved->passAttempts, 2);
    EXPECT_EQ(saved->passTds, 1);
}

// Three values do not fit their types: 12.5 for a whole number, "strong" for a float and "Grabby"
// for an enum name. Each falls back to its default on its own, while team and tds around them are
// kept.
TEST_F(SaveGameStartupTest, AValueThatDoesNotReadIsReportedAndTheFileKeptAside) {
    const std::string bytes =
        "<?xml version=\"1.0\"?><SaveGame><highScore>12.5</highScore><team>6</team>"
        "<throwPower>strong</throwPower><catchScheme>Grabby</catchScheme><tds>4</tds></SaveGame>";
    WriteSave(bytes);

    const SaveGame& save = GameManager().saveGame;
    EXPECT_EQ(save.team, 6) << "what reads is kept";
    EXPECT_EQ(save.tds, 4);
    EXPECT_EQ(save.highScore, 0);
    EXPECT_FLOAT_EQ(save.throwPower, 2.2f);
    EXPECT_EQ(save.catchScheme, CatchScheme::CatchZone);

    const std::filesystem::path aside = dataDir() / "ZEB-unreadable-1.xml";
    ASSERT_TRUE(std::filesystem::exists(aside)) << "the next save must not wipe the player's values";
    std::ifstream in(aside, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), bytes);
    const std::vector<std::string> errors = Errors();
    ASSERT_EQ(errors.size(), 1u);
    // One line names every refused field and the file the old bytes went to.
    for (const char* named : {"highScore", "throwPower", "catchScheme", "ZEB-unreadable-1.xml"}) {
        EXPECT_NE(errors[0].find(named), std::string::npos) << errors[0];
    }
    EXPECT_EQ(errors[0].find("team"), std::string::npos) << errors[0];
    // The text has no tutorialStage, so the stage starts at -1 and the tutorial reset saves during
    // start-up.
    EXPECT_EQ(SaveGame::Load()->team, 6) << "the tutorial reset wrote the record as loaded";
}

// One bad value must not cost the rest of the career, even when nothing else saves this run.
TEST_F(SaveGameStartupTest, APartlyReadRecordIsWrittenAtOnceAndKeepsWhatRead) {
    // Stage 17 rules out a save by the tutorial reset, so a rewritten file can come from the
    // repair alone. "2,5" is refused because the decimal separator has to be a point.
    const std::string bytes =
        "<?xml version=\"1.0\"?><SaveGame><throwPower>2,5</throwPower><tds>42</tds><highScore>1500</highScore>"
        "<tutorialStage>17</tutorialStage></SaveGame>";
    WriteSave(bytes);
    EXPECT_EQ(GameManager().saveGame.tds, 42);
    EXPECT_EQ(FileText(dataDir() / "ZEB-unreadable-1.xml"), bytes);
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_NE(Errors()[0].find("started throwPower from its default"), std::string::npos) << Errors()[0];

    ResetGlobalsForTesting();
    // Without this, the errors of the first start would still be counted against the second.
    log.clear();
    const SaveGame& next = GameManager().saveGame;
    EXPECT_EQ(next.tds, 42);
    EXPECT_EQ(next.highScore, 1500);
    EXPECT_EQ(next.tutorialStage, 17);
    EXPECT_FLOAT_EQ(next.throwPower, 2.2f);
    EXPECT_TRUE(Errors().empty()) << "the next start reads a sound file";
    // A second numbered copy would mean that the repaired file had been refused in turn.
    EXPECT_FALSE(std::filesystem::exists(dataDir() / "ZEB-unreadable-2.xml"));
}

// Each value outside what its field can mean takes its default and is named; the rest is kept.
TEST_F(SaveGameStartupTest, ValuesOutsideTheirRangeTakeTheirDefaults) {
    // elements is the XML put into the record, and named lists the fields that must fall back to
    // their defaults.
    struct Case {
        const char* elements;
        std::vector<std::string> named;
    };
    // Most cases break a field's own range; three break a relation between counts. With 9
    // completions in 3 attempts the completions are refused, with 5 touchdowns in 4 completions
    // the touchdowns are, and with 3 completions plus 2 interceptions in 4 attempts the sum of 5
    // is too high and the interceptions go. The larger total is the one that stays.
    const Case cases[] = {
        {"<team>99</team>", {"team"}},
        {"<teams>-3</teams>", {"teams"}},
        {"<leagueType>42</leagueType>", {"leagueType"}},
        {"<selectedPlay>42</selectedPlay>", {"selectedPlay"}},
        {"<throwPower>NaN</throwPower>", {"throwPower"}},
        {"<throwTiming>-INF</throwTiming>", {"throwTiming"}},
        {"<musicVolume>-7</musicVolume>", {"musicVolume"}},
        {"<primaryG>1.5</primaryG><voice>8</voice>", {"primaryG", "voice"}},
        {"<voice>-1</voice><highScore>-1</highScore>", {"highScore", "voice"}},
        {"<passesCompleted>9</passesCompleted><passAttempts>3</passAttempts>", {"passesCompleted"}},
        {"<passAttempts>4</passAttempts><passesCompleted>4</passesCompleted><passTds>5</passTds>", {"passTds"}},
        {"<passAttempts>4</passAttempts><passesCompleted>3</passesCompleted><interceptions>2</interceptions>",
         {"interceptions"}},
        {"<exhibitionModeLength>5</exhibitionModeLength><exhibitionModeDifficulty>7</exhibitionModeDifficulty>",
         {"exhibitionModeLength", "exhibitionModeDifficulty"}},
        {"<highestRatingAfter3>200</highestRatingAfter3><passingYards>INF</passingYards>",
         {"passingYards", "highestRatingAfter3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.elements);
        StartAgainInAnEmptyFolder();
        // Each case is wrapped in two sound values: tds shows that the rest of the record is kept,
        // and stage 17 keeps the tutorial reset from writing the file.
        const std::string bytes = std::string("<?xml version=\"1.0\"?><SaveGame><tds>42</tds>") + c.elements +
                                  "<tutorialStage>17</tutorialStage></SaveGame>";
        WriteSave(bytes);

        EXPECT_EQ(GameManager().saveGame.tds, 42) << "the rest is kept";
        // The rewritten file holds the default of each refused field.
        for (const std::string& field : c.named) {
            // The expected text is taken from a default record, so the defaults need not be
            // repeated here.
            EXPECT_EQ(ElementText(ReadSave(), field), ElementText(SaveGame{}.ToXml(), field)) << field;
        }
        EXPECT_EQ(FileText(dataDir() / "ZEB-unreadable-1.xml"), bytes);
        ASSERT_EQ(Errors().size(), 1u);
        for (const std::string& field : c.named) EXPECT_NE(Errors()[0].find(field), std::string::npos) << Errors()[0];
        // The search is case-sensitive, so the case that names passTds does not match "tds".
        EXPECT_EQ(Errors()[0].find("tds"), std::string::npos) << Errors()[0];
    }
}

// A value that could not be read takes its default, and that default is no reason to refuse the
// values it would contradict: only values the file gave are checked against each other.
TEST_F(SaveGameStartupTest, AnUnreadableCountLeavesTheCountsItWouldContradict) {
    // named is the field the log must mention. A text with a space in it is no field name but a
    // note that nothing is logged for the case.
    struct Case {
        const char* elements;
        const char* named;
        std::vector<std::pair<std::string, std::string>> kept;
    };
    // In the first case completions do not read and become 0; checked against that 0, the 3
    // touchdowns would be refused, yet they must stay. The value -1 is out of range and counts as
    // unread in the same way. In the last case attempts are simply absent, so 9 completions stand
    // and no error is due.
    const Case cases[] = {
        {"<passAttempts>4</passAttempts><passesCompleted>x</passesCompleted><passTds>3</passTds>", "passesCompleted",
         {{"passTds", "3"}, {"passAttempts", "4"}}},
        {"<passAttempts>junk</passAttempts><passesCompleted>3</passesCompleted><interceptions>1</interceptions>",
         "passAttempts", {{"passesCompleted", "3"}, {"interceptions", "1"}}},
        {"<passAttempts>-1</passAttempts><passesCompleted>2</passesCompleted><passTds>2</passTds>", "passAttempts",
         {{"passesCompleted", "2"}, {"passTds", "2"}}},
        {"<passesCompleted>9</passesCompleted><passTds>5</passTds>", "no attempts in the file",
         {{"passesCompleted", "9"}, {"passTds", "5"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.elements);
        StartAgainInAnEmptyFolder();
        WriteSave(std::string("<?xml version=\"1.0\"?><SaveGame>") + c.elements +
                  "<tutorialStage>17</tutorialStage></SaveGame>");
        GameManager();
        const std::string saved = ReadSave();
        for (const auto& [field, value] : c.kept) EXPECT_EQ(ElementText(saved, field), value) << field;
        std::vector<std::string> again;
        // Load adds the name of each field it had to default to the list passed in.
        ASSERT_TRUE(SaveGame::Load(&again));
        // The saved file must not cause new refusals when it is read again, although one of its
        // counts was never known. The text after << is evaluated when the check fails, so again[0]
        // is not touched on an empty list.
        EXPECT_TRUE(again.empty()) << "what was saved reads back whole: " << again[0];
        const std::vector<std::string> errors = Errors();
        if (std::string(c.named).find(' ') != std::string::npos) {
            EXPECT_TRUE(errors.empty()) << errors[0];
            continue;
        }
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(c.named), std::string::npos) << errors[0];
        for (const auto& [field, value] : c.kept) EXPECT_EQ(errors[0].find(field), std::string::npos) << errors[0];
    }
}

// 2147483647 is the largest 32-bit int, and adding one to it would be signed overflow, which is
// undefined in C++. The counters must stay at that value while others, such as passesCompleted, go
// on counting.
TEST_F(SaveGameStartupTest, CountersStopAtTheLargestValueInsteadOfOverflowing) {
    WriteSave(
        "<?xml version=\"1.0\"?><SaveGame><passAttempts>2147483647</passAttempts><totalWins>2147483647</totalWins>"
        "<tutorialStage>17</tutorialStage></SaveGame>");
    GameManagerRecord& gm = GameManager();
    gm.PassAttemptMade(10, PassAttemptResult::Completion);
    gm.UpdateWinStats();
    EXPECT_EQ(gm.saveGame.passAttempts, 2147483647);
    EXPECT_EQ(gm.saveGame.passesCompleted, 1);
    EXPECT_EQ(gm.saveGame.totalWins, 2147483647);
    EXPECT_EQ(SaveGame::Load()->passAttempts, 2147483647);
}

// Yard totals stop where the loader's range ends, so what the game saves it always reads back.
TEST_F(SaveGameStartupTest, YardTotalsStopWhereTheLoaderStopsReading) {
    // Yards can run off either end, so both the upper and the lower limit are tried.
    for (const float yards : {99.0f, -99.0f}) {
        StartAgainInAnEmptyFolder();
        SaveGame near;
        // Floats of this size are 64 apart, so 999999990 is stored as 1e9, the limit itself. One
        // more pass of 99 yards would round to 1000000128 if the total were not held there.
        near.passingYards = yards > 0 ? 999999990.0f : -999999990.0f;
        near.tutorialStage = 17;
        ASSERT_TRUE(near.Save());
        GameManagerRecord& gm = GameManager();
        // Several passes show that the total stays on the limit and does not creep past it.
        for (int i = 0; i < 3; ++i) gm.PassAttemptMade(yards, PassAttemptResult::Completion);
        EXPECT_EQ(gm.saveGame.passingYards, yards > 0 ? 1e9f : -1e9f);
        std::vector<std::string> defaulted;
        const std::optional<SaveGame> read = SaveGame::Load(&defaulted);
        ASSERT_TRUE(read);
        EXPECT_TRUE(defaulted.empty()) << defaulted[0];
        // The file has to hold exactly the value in memory, with no default put in its place.
        EXPECT_EQ(read->passingYards, gm.saveGame.passingYards);
    }
}

// Whatever follows the root would be read and then dropped by the next save.
TEST_F(SaveGameStartupTest, ContentAfterTheRootMakesTheFileUnreadable) {
    // A second root, stray text and a tail of NUL bytes each follow a record that would be valid
    // alone.
    const std::string cases[] = {
        "<?xml version=\"1.0\"?><SaveGame><tds>4</tds></SaveGame><SaveGame><tds>40</tds></SaveGame>",
        "<?xml version=\"1.0\"?><SaveGame><tds>4</tds></SaveGame>trailing",
        [] {
            static constexpr char kPadded[] = "<?xml version=\"1.0\"?><SaveGame><tds>4</tds></SaveGame>\0\0\0\0\0\0\0\0";
            // The length is given because building a string from a plain pointer would stop at the
            // first NUL. sizeof counts the eight written NULs and the literal's own terminator,
            // and the - 1 drops that last one.
            return std::string(kPadded, sizeof kPadded - 1);
        }(),
    };
    for (const std::string& bytes : cases) {
        SCOPED_TRACE(bytes);
        StartAgainInAnEmptyFolder();
        WriteSave(bytes);
        // Nothing from the first root is used either: tds is 0 here, not 4.
        EXPECT_TRUE(GameManager().saveGame == SaveGame{});
        EXPECT_EQ(FileText(dataDir() / "ZEB-unreadable-1.xml"), bytes);
        EXPECT_EQ(Errors().size(), 1u);
    }
}

// Without a free name to keep the file aside, it stays where it is and the run writes nothing over it.
TEST_F(SaveGameStartupTest, AFileThatCannotBeKeptAsideIsNeverSavedOver) {
    // Takes each number from 1 to 9999, which leaves start-up no name for a copy.
    for (int n = 1; n < 10000; ++n) {
        std::ofstream(dataDir() / ("ZEB-unreadable-" + std::to_string(n) + ".xml"));
    }
    // One record that reads apart from its team, and one that does not parse because its root is
    // not closed.
    const std::string cases[] = {
        "<?xml version=\"1.0\"?><SaveGame><tds>42</tds><team>99</team></SaveGame>",
        "<?xml version=\"1.0\"?><SaveGame><tds>42</tds>",
    };
    for (const std::string& bytes : cases) {
        SCOPED_TRACE(bytes);
        // The globals and the log are reset by hand here, since emptying the folder would also
        // remove the files that occupy the names.
        ResetGlobalsForTesting();
        log.clear();
        WriteSave(bytes);
        GameManagerRecord& gm = GameManager();
        EXPECT_EQ(gm.saveGame.tutorialStage, -1) << "the tutorial reset runs, unsaved";
        gm.PassAttemptMade(12, PassAttemptResult::Completion);
        gm.UpdateWinStats();
        EXPECT_EQ(gm.saveGame.passAttempts, 1) << "the run plays on";
        // The tutorial reset, the pass and the win have all happened by now, and any save among
        // them would have changed these bytes.
        EXPECT_EQ(ReadSave(), bytes);
        const std::vector<std::string> errors = Errors();
        // The saves that follow are skipped without a line of their own.
        ASSERT_EQ(errors.size(), 1u) << "said once";
        EXPECT_NE(errors[0].find("no free name"), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find("will not save"), std::string::npos) << errors[0];
    }
}

// Temporaries are recognised by the save file's name with a dot in front and a suffix behind it.
// Other files in the folder, such as notes.txt, must stay.
TEST_F(SaveGameStartupTest, TheStartRemovesTemporariesThatKilledSavesLeft) {
    ASSERT_TRUE(Unusual().Save());
    for (const char* stale : {".ZEB.xml.k1lled", ".ZEB.xml.Ab12Cd"}) std::ofstream(dataDir() / stale) << "<SaveGa";
    std::ofstream(dataDir() / "notes.txt") << "mine";
    GameManager();
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(dataDir())) {
        left.push_back(entry.path().filename().string());
    }
    // Directory order is unspecified, so the names are sorted before comparing; upper case comes
    // before lower case in byte order.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"ZEB.xml", "notes.txt"}));
}

// A save file that is a link is read, but the career is then saved as a regular file in the data
// folder: the link is kept aside and the file it leads to (maybe not the player's) is never written.
TEST_F(SaveGameStartupTest, ASaveFileThatIsALinkIsReadButNeverWrittenThrough) {
    testing_support::TempFolder outside;
    SaveGame midway = Unusual();
    // An unfinished stage makes start-up itself save, so the link is already in the way of a write
    // before the first pass is made.
    midway.tutorialStage = 3;
    const std::filesystem::path real = outside.Write("career.xml", midway.ToXml());
    std::filesystem::create_symlink(real, SavePath());
    GameManagerRecord& gm = GameManager();
    EXPECT_EQ(gm.saveGame.passAttempts, midway.passAttempts);
    gm.PassAttemptMade(5, PassAttemptResult::Completion);
    EXPECT_FALSE(std::filesystem::is_symlink(SavePath()));
    const std::optional<SaveGame> saved = SaveGame::Load();
    ASSERT_TRUE(saved);
    // The career in the linked file has 70 attempts, so 71 here shows that it was read through the
    // link and then continued in the new file.
    EXPECT_EQ(saved->passAttempts, midway.passAttempts + 1);
    EXPECT_EQ(FileText(real), midway.ToXml()) << "what the link leads to is untouched";
    // The link itself was moved to the new name, with its target unchanged.
    EXPECT_EQ(std::filesystem::read_symlink(dataDir() / "ZEB-link-1.xml"), real);
}

// A linked file that cannot be used (a bad value, or no save at all: `ln -s ~/.bashrc ZEB.xml`):
// its bytes are copied aside into the data folder, the repaired career is saved there as a regular
// file, and the file the link leads to stays byte for byte.
TEST_F(SaveGameStartupTest, ALinkedFileThatCannotBeUsedIsCopiedAndLeftAlone) {
    // tds is what the career should hold after the start: 42 when the rest of the record can be
    // read, 0 when the file is no save at all.
    const struct {
        const char* what;
        std::string bytes;
        int tds;
    } cases[] = {
        {"a bad value",
         "<?xml version=\"1.0\"?><SaveGame><tds>42</tds><team>99</team><tutorialStage>17</tutorialStage></SaveGame>",
         42},
        {"not a save", "export PATH=$HOME/bin:$PATH\n", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StartAgainInAnEmptyFolder();
        testing_support::TempFolder outside;
        const std::filesystem::path real = outside.Write("bashrc", c.bytes);
        std::filesystem::create_symlink(real, SavePath());
        EXPECT_EQ(GameManager().saveGame.tds, c.tds);
        ASSERT_EQ(Errors().size(), 1u);
        const std::filesystem::path aside = dataDir() / "ZEB-unreadable-1.xml";
        EXPECT_NE(Errors()[0].find(aside.string()), std::string::npos) << Errors()[0];
        // The copy has to be a regular file with the bytes in it. A link moved here would still
        // lead to the outside file.
        EXPECT_FALSE(std::filesystem::is_symlink(aside));
        EXPECT_EQ(FileText(aside), c.bytes);
        EXPECT_FALSE(std::filesystem::is_symlink(SavePath()));
        const std::optional<SaveGame> saved = SaveGame::Load();
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved->tds, c.tds);
        EXPECT_EQ(FileText(real), c.bytes);
        // The link is kept as well, so two entries remain beside the new save: the copied bytes
        // and the way to where they came from.
        EXPECT_EQ(std::filesystem::read_symlink(dataDir() / "ZEB-link-1.xml"), real);
    }
}

// A FIFO (or a folder) named ZEB.xml is never opened: one line, a career from defaults that this
// run does not save, and the entry left as it is.
TEST_F(SaveGameStartupTest, ASaveEntryThatIsNoFileIsReportedOnceAndLeftAlone) {
    // Opening a FIFO for reading normally blocks until a writer appears, so code that opened it
    // would hang the start instead of failing a check.
    for (const bool fifo : {true, false}) {
        SCOPED_TRACE(fifo ? "FIFO" : "folder");
        StartAgainInAnEmptyFolder();
        if (fifo) {
            ASSERT_EQ(mkfifo(SavePath().c_str(), 0644), 0);
        } else {
            std::filesystem::create_directories(SavePath());
        }
        GameManagerRecord& gm = GameManager();
        EXPECT_TRUE(gm.saveGame == SaveGame{});
        // The record starts at stage -1, so both the tutorial reset and this pass would normally
        // save. One error line in all shows that saving is off for the run.
        gm.PassAttemptMade(5, PassAttemptResult::Completion);
        const std::vector<std::string> errors = Errors();
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(fifo ? "a FIFO" : "a folder"), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find("will not save"), std::string::npos) << errors[0];
        EXPECT_EQ(fifo, std::filesystem::is_fifo(SavePath()));
        EXPECT_EQ(!fifo, std::filesystem::is_directory(SavePath()));
    }
}

// The copy aside comes first and the repaired file replaces the old one in one rename: a repair
// whose write fails leaves the old file where it was.
TEST_F(SaveGameStartupTest, ARepairThatCannotBeWrittenLeavesTheOldFileInPlace) {
    // One file that is no save at all and one with a single bad value, since both kinds lead to a
    // rewrite.
    for (const char* bytes : {"not a save", "<SaveGame><tds>x</tds></SaveGame>"}) {
        SCOPED_TRACE(bytes);
        StartAgainInAnEmptyFolder();
        WriteSave(bytes);
        {
            // The originals are 10 and 33 bytes long and still fit under the limit of 100 when
            // copied aside, while a full record with all its elements does not. The inner block
            // holds the limit to the start alone, so that the reads below run without it.
            testing_support::FileSizeLimit full(100);
            GameManager();
        }
        EXPECT_EQ(ReadSave(), bytes);
        EXPECT_EQ(FileText(dataDir() / "ZEB-unreadable-1.xml"), bytes);
    }
}

// Killed at any point of a repair, the career is the old file or the repaired one, never missing.
TEST_F(SaveGameStartupTest, ARepairKilledAtAnyPointLeavesTheOldOrTheRepairedFile) {
    // The unreadable passTds forces a repair, and tds 7 is the value that has to come through it.
    const std::string bytes = "<SaveGame><tds>7</tds><passTds>x</passTds></SaveGame>";
    for (int i = 0; i < 30; ++i) {
        SCOPED_TRACE(i);
        StartAgainInAnEmptyFolder();
        WriteSave(bytes);
        // The parent has not loaded the record at this point, so the child makes a real first
        // start on the same folder.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            GameManager();
            // Leaves without running destructors or exit handlers, so the child does not go
            // through the fixture's clean-up in a folder the parent still uses.
            _exit(0);
        }
        // The delay grows by 50 microseconds per round, from 0 to 1450, so the kill lands at
        // different points of the start.
        usleep(static_cast<useconds_t>(50 * i));
        kill(child, SIGKILL);
        // Once the child has been waited for, nothing can change the folder any more. A child that
        // finished early stays a zombie until then, so the kill cannot reach some other process.
        waitpid(child, nullptr, 0);
        ASSERT_TRUE(SaveExists());
        const std::string now = ReadSave();
        // The untouched old file is one of the two allowed outcomes; anything else must load as
        // the repaired record.
        if (now == bytes) continue;
        const std::optional<SaveGame> repaired = SaveGame::Load();
        ASSERT_TRUE(repaired) << now;
        EXPECT_EQ(repaired->tds, 7);
    }
}
