/*
 * Exercises the shared Playbook() record against real files in a data folder of the tests. Loading
 * starts from the shipped defaults and lays the player's plays.xml over them, play by play; what
 * cannot be used falls back to the default, and the file is copied aside before it is replaced.
 * Selecting plays also touches the mirror flag, the save game and the tutorial, all shared state
 * that the tests read back. A test that loads more than once puts a fresh PlaybookRecord in place
 * first and prepares the folder before calling Load.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/io/files.h"
#include "tests/support/file_size_limit.h"
#include "engine/io/folders.h"
#include "engine/io/resources.h"
#include "game/core/tutorial.h"
#include "game/plays/playbook.h"
#include "tests/game/plays_fixture.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

class PlaybookTest : public PlaysTest {
protected:
    // Reads the resource without going through Playbook(), as an independent reference. When it
    // cannot be read, the failure is recorded and an empty playbook returned, so the test goes on
    // to fail instead of reading an empty optional.
    static Plays Defaults() {
        std::string error;
        std::optional<Plays> plays = Plays::LoadResource("defaultPlays", &error);
        if (!plays) ADD_FAILURE() << error;
        return plays.value_or(Plays());
    }
    // n plays whose every player lines up at a lateral x that names the play.
    static Plays MarkedPlays(int n) {
        // Play p gets x = 40 + p, so play 3 stands at 43. That is outside the -15 to 15 of the
        // shipped plays, so a mark is never mistaken for a default, yet still low enough for the
        // loader to accept it.
        Plays plays;
        for (int p = 0; p < n; ++p) {
            Play play;
            for (int i = 0; i < 10; ++i)
                play.assignments.emplace_back(AssignmentType::Block, FieldPoint::Stored(40.0f + p, -2),
                                              std::vector<FieldPoint>{});
            plays.plays.push_back(play);
        }
        return plays;
    }
    // The next case starts as a new run would, with only a plays.xml holding text in its data folder.
    void StartAgainWithPlaysFile(const std::string& text) {
        // The new record drops the plays already loaded, and clearing the log lets Errors() count
        // only this case. Emptying the folder also removes earlier copies, so the next file kept
        // aside is again number 1.
        Playbook() = PlaybookRecord{};
        log.clear();
        fs::remove_all(dataDir());
        fs::create_directories(dataDir());
        WritePlaysFile(text);
    }
    // After a load of MarkedPlays(4) with something unusable in play 2 (held in text): only play 2
    // took its default, and the file was kept aside.
    void ExpectOnlyPlay2Defaulted(const std::string& text) {
        const Plays& plays = Playbook().plays();
        EXPECT_EQ(plays[2], Defaults()[2]);
        for (int n : {0, 1, 3}) EXPECT_EQ(plays[n][0].start.storedX(), 40.0f + n) << n;
        // The copy must hold the text as it was before the repair, to the byte.
        EXPECT_EQ(engine::io::ReadFile(dataDir() / "plays-unreadable-1.xml"), text);
    }
    int changes = 0;
    void CountChanges() {
        Playbook().playChanged.Add(this, "count", [this] { ++changes; });
    }
};

TEST_F(PlaybookTest, StartsFromTheShippedDefaultsAndSavesThemUnchanged) {
    Playbook().Load();
    EXPECT_EQ(Playbook().plays(), Defaults());
    // The addresses are compared because GetAssignment must refer into the playbook itself; the
    // edits in later tests would be lost on a copy.
    EXPECT_EQ(&Playbook().GetAssignment(7), &Playbook().currentPlay()[7]);
    // Loading alone creates no file; only a save or a repair does.
    EXPECT_FALSE(fs::exists(PlaysFile()));

    ASSERT_TRUE(Playbook().Save());
    EXPECT_EQ(engine::io::ReadFile(PlaysFile()), engine::io::LoadTextResource("defaultPlays"));
}

TEST_F(PlaybookTest, TheSavedSelectionIsTheCurrentPlayAtStartUp) {
    SaveGame saved;
    saved.selectedPlay = 5;
    saved.playFlipped = true;
    // The save has to be on disk before the reset, which stands for a new start of the game and
    // takes the selection from it.
    ASSERT_TRUE(saved.Save());
    ResetGlobalsForTesting();
    EXPECT_TRUE(Mirrored());
    EXPECT_EQ(Playbook().index, 5);
    EXPECT_EQ(&Playbook().GetAssignment(8), &Playbook().plays()[5][8]);
    // The restored flip is on, so the shown x is the negative of the stored one.
    EXPECT_EQ(Playbook().GetAssignment(8).start.x(), -Playbook().plays()[5][8].start.storedX());
}

TEST_F(PlaybookTest, SelectingTheSamePlayAgainTogglesTheMirror) {
    CountChanges();
    // Choosing another play always starts it unmirrored: going from mirrored play 2 to play 5
    // clears the flag, and returning to 2 does not bring it back.
    const struct {
        int play;
        bool mirrored;
    } steps[] = {{2, false}, {2, true}, {2, false}, {2, true}, {5, false}, {2, false}};
    for (const auto& step : steps) {
        Playbook().ChangePlay(step.play);
        EXPECT_EQ(Playbook().index, step.play);
        EXPECT_EQ(Mirrored(), step.mirrored) << "after selecting " << step.play;
        // The selection and the mirror are saved at once.
        const std::optional<SaveGame> saved = SaveGame::Load();
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved->selectedPlay, step.play);
        EXPECT_EQ(saved->playFlipped, step.mirrored);
    }
    // One notice for each of the six steps, so turning the mirror counts as a change like a new
    // play does.
    EXPECT_EQ(changes, 6);
}

TEST_F(PlaybookTest, PlayChangesTakeEffectOnlyInTheLockerRoomOrBeforeTheSnap) {
    CountChanges();
    // In the locker room the play state does not matter, on the field it must be Start, and on the
    // title screen even Start is not enough.
    const struct {
        const char* scene;
        PlayState state;
        bool changes;
    } cases[] = {
        {"LockerRoom", PlayState::Snapped, true},      {"Field_American", PlayState::Start, true},
        {"Field_American", PlayState::Snapped, false}, {"Field_American", PlayState::Thrown, false},
        {"Field_American", PlayState::End, false},     {"Title", PlayState::Start, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.scene) + " " + std::to_string(static_cast<int>(c.state)));
        EnterScene(c.scene);
        GameManager().state = c.state;
        const int before = Playbook().index;
        // The target has to differ from the current play, since choosing the same one would turn
        // the mirror instead: from 3 it goes to 4, from any other play to 3.
        const int target = before == 3 ? 4 : 3;
        const int changesBefore = changes;
        Playbook().ChangePlay(target);
        EXPECT_EQ(Playbook().index, c.changes ? target : before);
        EXPECT_EQ(changes, changesBefore + (c.changes ? 1 : 0));

        // Selecting the selected play again mirrors it only where a change is allowed.
        const bool mirroredBefore = Mirrored();
        Playbook().ChangePlay(Playbook().index);
        EXPECT_EQ(Mirrored(), c.changes ? !mirroredBefore : mirroredBefore);
        // Two notices in all for an allowed case, one for the new play and one for the mirror; a
        // refused case gives none.
        EXPECT_EQ(changes, changesBefore + (c.changes ? 2 : 0));
        const std::optional<SaveGame> saved = SaveGame::Load();
        ASSERT_TRUE(saved);
        // After a refusal the save must still match memory, so a refused choice cannot slip in at
        // the next start.
        EXPECT_EQ(saved->selectedPlay, Playbook().index);
        EXPECT_EQ(saved->playFlipped, Mirrored());
    }
}

TEST_F(PlaybookTest, PlayNumbersOutsideThePlaybookAreIgnored) {
    CountChanges();
    // With eight plays the valid numbers are 0 to 7, so 8 is the first one too high.
    for (int number : {-1, 8, 42}) Playbook().ChangePlay(number);
    EXPECT_EQ(Playbook().index, 0);
    EXPECT_EQ(changes, 0);
    // A save file may hold any selection; the first play stands in for one that does not exist.
    Playbook().index = 42;
    EXPECT_EQ(&Playbook().GetAssignment(0), &Playbook().currentPlay()[0]);
    EXPECT_EQ(Playbook().currentPlay(), Playbook().plays()[0]);
}

TEST_F(PlaybookTest, ChangingThePlayAdvancesTheTutorialOnlyAtItsStage) {
    Tutorial().SetStage(1);
    Playbook().ChangePlay(1);
    EXPECT_EQ(Tutorial().stage(), 2);
    // The stage is already 2, so this change of play must not move the tutorial on again.
    Playbook().ChangePlay(2);
    EXPECT_EQ(Tutorial().stage(), 2);
}

TEST_F(PlaybookTest, FieldGoalFormationOnlyInAnExhibitionFieldGoalTry) {
    // A play other than 0 is chosen, so that a fall back to the first play would show up as a
    // wrong address.
    Playbook().ChangePlay(4);
    const Play& formation = Playbook().fieldGoalFormation();
    const struct {
        bool exhibition, fieldGoal, formation;
    } cases[] = {{true, true, true}, {false, true, false}, {true, false, false}, {false, false, false}};
    for (const auto& c : cases) {
        GameManager().exhibitionMode = c.exhibition;
        GameManager().fieldGoalTry = c.fieldGoal;
        for (int i = 0; i < 10; ++i) {
            // Both flags are needed for the formation; with either one off, the selected play 4
            // serves.
            const Assignment* expected = c.formation ? &formation[i] : &Playbook().plays()[4][i];
            EXPECT_EQ(&Playbook().GetAssignment(i), expected) << i;
        }
    }
}

TEST_F(PlaybookTest, SavedPlaybookIsTheSameFileMirroredOrNot) {
    Playbook().ChangePlay(3);
    // An edit made while mirrored is stored as drawn: the shown x is the negative of the stored one.
    Playbook().ChangePlay(3);
    ASSERT_TRUE(Mirrored());
    // Mirrored, a shown -4 is stored as 4. The edit goes straight into the playbook through the
    // reference.
    Playbook().GetAssignment(7).start.SetX(-4);
    EXPECT_EQ(Playbook().GetAssignment(7).start.storedX(), 4);
    ASSERT_TRUE(Playbook().Save());
    const std::optional<std::string> whileMirrored = engine::io::ReadFile(PlaysFile());

    // The third choice of play 3 turns the mirror off again, so the second save differs from the
    // first only in the flag.
    Playbook().ChangePlay(3);
    ASSERT_FALSE(Mirrored());
    ASSERT_TRUE(Playbook().Save());
    EXPECT_EQ(engine::io::ReadFile(PlaysFile()), whileMirrored);
    EXPECT_EQ(Playbook().GetAssignment(7).start.x(), 4);
}

TEST_F(PlaybookTest, AWrittenPlaybookReadsBackTheSame) {
    Playbook().ChangePlay(6);
    Assignment& edited = Playbook().GetAssignment(9);
    edited.type = AssignmentType::Route;
    edited.route = {FieldPoint::Stored(0, 4.5f), FieldPoint::Stored(-7.25f, 11)};
    edited.start = FieldPoint::Stored(12.5f, -3);
    ASSERT_TRUE(Playbook().Save());
    // A copy, taken before the record below is replaced.
    const Plays saved = Playbook().plays();

    Playbook() = PlaybookRecord{};
    Playbook().Load();
    EXPECT_EQ(Playbook().plays(), saved);
    // Rules out that both sides are equal merely because the edit was lost and the defaults were
    // loaded.
    EXPECT_NE(Playbook().plays(), Defaults());
}

TEST_F(PlaybookTest, ThePlaysFileReplacesOnlyAsManyPlaysAsTheDefaultHas) {
    const Plays defaults = Defaults();
    // Ten plays are two too many, and the last two are dropped; three leave plays 3 to 7 at their
    // defaults; eight replace all of them; none leaves the defaults whole.
    for (const int inFile : {10, 3, 8, 0}) {
        SCOPED_TRACE(std::to_string(inFile) + " plays in the file");
        Playbook() = PlaybookRecord{};
        WritePlaysFile(MarkedPlays(inFile).ToXml());
        Playbook().Load();
        const Plays& plays = Playbook().plays();
        ASSERT_EQ(plays.Count(), defaults.Count());
        for (int n = 0; n < plays.Count(); ++n) {
            if (n < inFile) {
                EXPECT_EQ(plays[n][0].start.storedX(), 40.0f + n) << n;
            } else {
                EXPECT_EQ(plays[n], defaults[n]) << n;
            }
        }
    }
}

TEST_F(PlaybookTest, APlayMissingAssignmentsTakesTheRestFromTheDefault) {
    Plays file = MarkedPlays(1);
    // Leaves players 0 to 2 in the file. The gap is filled by player number, so player 2 keeps his
    // mark at 40 and player 3 comes from the default play 0.
    file[0].assignments.resize(3);
    WritePlaysFile(file.ToXml());
    Playbook().Load();
    ASSERT_EQ(Playbook().plays()[0].Count(), 10);
    EXPECT_EQ(Playbook().plays()[0][2].start.storedX(), 40);
    EXPECT_EQ(Playbook().plays()[0][3], Defaults()[0][3]);
}

TEST_F(PlaybookTest, AnUnusablePlaysFileKeepsTheDefaultsAndIsKeptAside) {
    // One text breaks off, one is well formed but has the wrong root element, and one is no XML.
    // All three get the same treatment.
    const char* cases[] = {
        "<playbook><plays><Play>",
        "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<SaveGame />",
        "\x01\x02 binary",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        StartAgainWithPlaysFile(text);
        Playbook().Load();
        EXPECT_EQ(Playbook().plays(), Defaults());
        EXPECT_EQ(Plays::LoadFile(PlaysFile(), nullptr), Defaults()) << "the defaults replace it at once";
        EXPECT_EQ(engine::io::ReadFile(dataDir() / "plays-unreadable-1.xml"), std::string(text));
        // One unusable file gives one error, however many steps the repair takes.
        ASSERT_EQ(Errors().size(), 1u);
        EXPECT_NE(Errors()[0].find("plays.xml"), std::string::npos) << Errors()[0];
    }
}

// The defaults replace an unusable file in one rename after the copy aside: when that write fails
// (a full disk) the player's file is still there.
TEST_F(PlaybookTest, ARepairThatCannotBeWrittenLeavesTheUnusableFileInPlace) {
    const std::string text = "<playbook><plays><Play>";
    WritePlaysFile(text);
    {
        // The limit holds only inside this block, so the checks below run without it. The 23 bytes
        // of the player's file fit under 200 and can be copied aside, while the text of the eight
        // default plays does not.
        const testing_support::FileSizeLimit full(200);
        Playbook().Load();
    }
    EXPECT_EQ(Playbook().plays(), Defaults());
    EXPECT_EQ(engine::io::ReadFile(PlaysFile()), text);
    EXPECT_EQ(engine::io::ReadFile(dataDir() / "plays-unreadable-1.xml"), text);
}

// A coordinate no field has would send a player there: that play takes its default, the others stay
// the player's, and the file holds them again at once.
TEST_F(PlaybookTest, APlayWithACoordinateBeyondTheFieldTakesItsDefault) {
    struct Case {
        float value;
        // Chooses which coordinate of the point gets the value, x when true and y when false.
        bool lateral;
        const char* shown;
    };
    // Besides values that are not finite, ordinary numbers too far out are refused as well: 60.5
    // is too wide, whereas the marks up to 43 in the same file pass.
    const Case cases[] = {
        {std::nanf(""), true, "x = NaN"}, {HUGE_VALF, false, "y = INF"}, {-HUGE_VALF, true, "x = -INF"},
        {1e30f, false, "y = 1e+30"},      {5e8f, true, "x = 5e+08"},     {60.5f, true, "x = 60.5"},
        {-121, false, "y = -121"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        // Play 2, player 7's second route point.
        Plays file = MarkedPlays(4);
        // The first waypoint is good, so the error has to find the second one, which is point 1
        // when counting from zero.
        file[2][7].route = {FieldPoint::Stored(1, 2),
                            c.lateral ? FieldPoint::Stored(c.value, 4) : FieldPoint::Stored(3, c.value)};
        const std::string text = file.ToXml();
        StartAgainWithPlaysFile(text);
        Playbook().Load();
        ExpectOnlyPlay2Defaulted(text);
        const Plays& plays = Playbook().plays();
        const std::optional<Plays> rewritten = Plays::LoadFile(PlaysFile(), nullptr);
        ASSERT_TRUE(rewritten);
        // The repaired file holds exactly what is in memory, so the next load has nothing left to
        // repair.
        EXPECT_EQ(*rewritten, plays);
        ASSERT_EQ(Errors().size(), 1u);
        // The message must lead the player to the spot: the play, the player, the point and the
        // value as printed.
        for (const char* named : {"play 2", "player 7's route point 1", c.shown}) {
            EXPECT_NE(Errors()[0].find(named), std::string::npos) << named << ": " << Errors()[0];
        }
    }
}

// A coordinate that is no number at all is as unusable as one that is not finite: only its play
// takes the default.
TEST_F(PlaybookTest, ACoordinateThatIsNoNumberResetsOnlyItsPlay) {
    // Hexadecimal and a decimal comma count as no number too; neither may be read in part, as 0 or
    // 1.
    for (const char* written : {"garbage", "", "0x10", "1,5", "wide"}) {
        SCOPED_TRACE(written);
        Plays file = MarkedPlays(4);
        // An x of 7.25 occurs nowhere else among the marks of 40 to 43, so the search below finds
        // exactly this start.
        file[2][7].start = FieldPoint::Stored(7.25f, 4);
        std::string text = file.ToXml();
        const std::string marker = "<x>7.25</x>";
        // Without this check a missing marker would make replace throw, and the reason would be
        // hard to see.
        ASSERT_NE(text.find(marker), std::string::npos) << text;
        text.replace(text.find(marker), marker.size(), "<x>" + std::string(written) + "</x>");
        StartAgainWithPlaysFile(text);
        Playbook().Load();
        ExpectOnlyPlay2Defaulted(text);
        ASSERT_EQ(Errors().size(), 1u);
        for (const char* named : {"play 2", "player 7's start", "x = NaN"}) {
            EXPECT_NE(Errors()[0].find(named), std::string::npos) << named << ": " << Errors()[0];
        }
    }
}

// Without a free name to keep the file aside, it stays where it is and no save writes over it.
TEST_F(PlaybookTest, AnUnusablePlaysFileThatCannotBeKeptAsideIsNeverSavedOver) {
    // This file can be read but has one unusable play, while the other case cannot be read at all.
    // Both must be protected in the same way.
    Plays offField = MarkedPlays(4);
    offField[1][3].start = FieldPoint::Stored(std::nanf(""), 1);
    const std::string cases[] = {"<playbook><plays><Play>", offField.ToXml()};
    for (const std::string& text : cases) {
        SCOPED_TRACE(text.substr(0, 40));
        Playbook() = PlaybookRecord{};
        log.clear();
        fs::remove_all(dataDir());
        fs::create_directories(dataDir());
        // Takes up the numbers 1 to 9999 with empty files; each stream closes at once and leaves
        // its file behind.
        for (int n = 1; n < 10000; ++n) {
            std::ofstream(dataDir() / ("plays-unreadable-" + std::to_string(n) + ".xml"));
        }
        WritePlaysFile(text);

        Playbook().Load();
        EXPECT_FALSE(Playbook().Save());
        // A reset normally saves the playbook, so it is a second way to write over the file and
        // has to hold back as well.
        Playbook().ResetPlayToDefault();
        EXPECT_EQ(engine::io::ReadFile(PlaysFile()), text);
        // The load, the refused save and the reset together log a single error.
        ASSERT_EQ(Errors().size(), 1u);
        EXPECT_NE(Errors()[0].find("will not save"), std::string::npos) << Errors()[0];
    }
}

TEST_F(PlaybookTest, ResetPlayToDefaultRestoresOnlyTheCurrentPlayAndSaves) {
    // All eight plays differ from the defaults, so a reset that touched more than play 5 would
    // show.
    WritePlaysFile(MarkedPlays(8).ToXml());
    // There is no call to Load: the record reads the file when it is first used, so the file has
    // to be written before this line.
    Playbook().ChangePlay(5);
    Playbook().ChangePlay(5);  // mirrored: the reset must still store the default unmirrored
    Playbook().ResetPlayToDefault();

    const Plays defaults = Defaults();
    EXPECT_EQ(Playbook().plays()[5], defaults[5]);
    // Play 4 still has its mark, 40 + 4 = 44.
    EXPECT_EQ(Playbook().plays()[4][0].start.storedX(), 44);
    // The reset changes the play, not how it is shown.
    EXPECT_TRUE(Mirrored());
    const std::optional<Plays> saved = Plays::LoadFile(PlaysFile(), nullptr);
    ASSERT_TRUE(saved);
    EXPECT_EQ(*saved, Playbook().plays());
}

TEST_F(PlaybookTest, AMissingShippedResourceIsAStartUpErrorNamingIt) {
    // Read before the resource folder is switched, because afterwards the name would be looked up
    // in the empty temporary folder.
    const std::string defaults = engine::io::LoadTextResource("defaultPlays").value_or("");
    testing_support::TempFolder resources;
    engine::io::SetResourceFolder(resources.path());
    for (const char* missing : {"defaultPlays", "fieldGoalFormation"}) {
        SCOPED_TRACE(missing);
        Playbook() = PlaybookRecord{};
        log.clear();
        // In the first round there is nothing to remove, which remove_all accepts.
        fs::remove_all(resources.path() / "defaultPlays.xml");
        // The other resource is present, so the error is about this one.
        if (std::string(missing) == "fieldGoalFormation") {
            resources.Write("defaultPlays.xml", defaults);
        }
        // Only PlaysResourceError is caught, so any other exception fails the test.
        try {
            Playbook().Load();
            ADD_FAILURE() << "loaded without " << missing;
        } catch (const PlaysResourceError& e) {
            EXPECT_NE(std::string(e.what()).find(std::string("\"") + missing + "\""), std::string::npos) << e.what();
        }
        // A failed load must not leave the record looking loaded with half of its resources.
        EXPECT_FALSE(Playbook().loaded());
        // Later uses fail the same way without another log line.
        EXPECT_THROW(Playbook().GetAssignment(0), PlaysResourceError);
        ASSERT_EQ(Errors().size(), 1u);
        EXPECT_NE(Errors()[0].find(missing), std::string::npos);
    }
    // The folder setting outlasts this test but the temporary folder does not, so it has to be put
    // back for the tests that follow.
    engine::io::SetResourceFolder({});
}

TEST_F(PlaybookTest, AFailedSaveKeepsTheOldFileAndSaysSo) {
    Playbook().Load();
    // A folder that is not empty stands where the file belongs, so the save cannot put its file
    // there. It is made after Load, which therefore still finds no plays file.
    fs::create_directories(PlaysFile() / "in-the-way");
    EXPECT_FALSE(Playbook().Save());
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_NE(Errors()[0].find("plays.xml"), std::string::npos);
    // The failed save must not clear away what blocked it.
    EXPECT_TRUE(fs::is_directory(PlaysFile() / "in-the-way"));
}

}  // namespace
