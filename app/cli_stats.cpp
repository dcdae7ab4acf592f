// `gridiron stats`: the career and series statistics, high score, achievements, team, league and
// settings from the save game, as text or JSON.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "app/command_registry.h"
#include "engine/io/xml.h"
#include "game/core/game_manager.h"
#include "game/core/save_game.h"
#include "game/core/tutorial.h"
#include "game/lockerroom/logo_slider.h"
#include "game/modes/conference.h"
#include "game/platform/stat.h"

namespace {

// Prints the career as the save game holds it, in sections for people or as one JSON object.
// Statistics and settings first become lists of Line, each a name with its text already formatted,
// and the two printers lay these lists out. The JSON keeps the field names, while the text output
// swaps in readable labels. The data folder is applied and held before the save is read through
// GameManager. Numbers read from the save, such as the team and league, are turned into names with
// a fallback for values out of range.
bool g_json = false;

// The text goes into the JSON as it stands when quoted is false, so an unquoted line must already
// hold a valid JSON number or boolean.
struct Line {
    std::string name;
    std::string text;  // as shown
    bool quoted;       // JSON: a string rather than a number or boolean
};

// Negative zero compares equal to 0 and is replaced by plain 0. NaN compares unequal and goes on
// to FloatText, and NumberLine then marks it as quoted.
std::string Number(float value) { return engine::io::FloatText(value == 0 ? 0.0f : value); }

// A hand-edited file may hold "NaN" or "INF", which JSON has no number for, or a "-0" that means 0.
Line NumberLine(std::string name, float value) { return {std::move(name), Number(value), !std::isfinite(value)}; }

// A value outside the enumerators falls past the switch and gives an empty string, as
// GameLanguageName does too.
const char* CatchSchemeName(CatchScheme scheme) {
    switch (scheme) {
        case CatchScheme::CatchZone: return "CatchZone";
        case CatchScheme::Leading: return "Leading";
        case CatchScheme::Facing: return "Facing";
    }
    return "";
}

const char* GameLanguageName(GameLanguage language) {
    switch (language) {
        case GameLanguage::English: return "English";
        case GameLanguage::German: return "German";
        case GameLanguage::Chinese: return "Chinese";
        case GameLanguage::Japanese: return "Japanese";
        case GameLanguage::Korean: return "Korean";
    }
    return "";
}

// These words are also JSON's booleans, so the lines that use them stay unquoted.
std::string Flag(bool value) { return value ? "true" : "false"; }

// The label a person reads for each statistic, in the enumeration's order.
constexpr const char* kStatLabels[STAT_COUNT] = {
    "Touchdowns",
    "Passing touchdowns",
    "Completions",
    "Completion percentage",
    "Pass attempts",
    "Fourth-down conversions",
    "Hot streaks",
    "Longest completion streak",
    "Passing yards",
    "Total yards",
    "Interceptions thrown",
    "Best rating, round 1 win",
    "Best rating, round 2 win",
    "Best rating, round 3 win",
    "Best rating, round 4 win",
    "Best rating, round 5 win",
    "Best rating, round 6 win",
    "Best rating, championship",
    "Passer rating",
    "Wins",
    "Quarterback rushing yards",
    "Quarterback rushing touchdowns",
    "Passing touchdowns",
    "Completions",
    "Completion percentage",
    "Pass attempts",
    "Interceptions thrown",
    "Passing yards",
    "Rushing yards",
    "Rushing touchdowns",
    "Total yards",
    "Total touchdowns",
    "Passer rating",
    "Championships",
};

// Works only while the series statistics stand together in the enumeration: a new one has to go
// between SeriesPassTDs and SeriesPasserRating, or it would be listed under the career.
bool IsSeriesStat(Stat stat) { return stat >= Stat::SeriesPassTDs && stat <= Stat::SeriesPasserRating; }

// Every statistic under its field name, for tools.
std::vector<Line> StatLines() {
    std::vector<Line> lines;
    for (int i = 0; i < STAT_COUNT; ++i) {
        const Stat stat = static_cast<Stat>(i);
        // Always quoted, so tools get each statistic as a JSON string, even when it holds a
        // number.
        lines.push_back({StatName(stat), StatText(stat), true});
    }
    return lines;
}

// The career's or the series' statistics under their labels, for people.
std::vector<Line> LabelledStatLines(bool series) {
    std::vector<Line> lines;
    for (int i = 0; i < STAT_COUNT; ++i) {
        const Stat stat = static_cast<Stat>(i);
        // The two calls, with false and with true, split the enumeration between them, so each
        // statistic appears in exactly one section.
        if (IsSeriesStat(stat) != series) continue;
        std::string text = StatText(stat);
        // The in-game board shows a bare "0" before the first attempt; a reader wants the sign.
        const bool percentage = stat == Stat::CompletionPercentage || stat == Stat::SeriesCompletionPercentage;
        if (percentage && text == "0") text += "%";
        // The label is found by position, so kStatLabels must change along with the enumeration. A
        // missing entry at its end would be a null pointer, which a std::string can't be built
        // from.
        lines.push_back({kStatLabels[i], text, true});
    }
    return lines;
}

// The names serve twice, as JSON keys and as the keys LabelledSettingLines looks up, so a renamed
// field needs the same change in its table. A colour is one quoted string of three numbers with
// spaces between them.
std::vector<Line> SettingLines(const SaveGame& s) {
    return {
        NumberLine("throwTiming", s.throwTiming),
        NumberLine("throwPower", s.throwPower),
        {"useGrip", Flag(s.useGrip), false},
        NumberLine("heightAdjustment", s.heightAdjustment),
        NumberLine("exhibitionModeLength", s.exhibitionModeLength),
        {"exhibitionModeDifficulty", std::to_string(s.exhibitionModeDifficulty), false},
        {"playAsReceiver", Flag(s.playAsReceiver), false},
        {"playCatch", Flag(s.playCatch), false},
        NumberLine("teleportTime", s.teleportTime),
        {"catchScheme", CatchSchemeName(s.catchScheme), true},
        {"gameLanguage", GameLanguageName(s.gameLanguage), true},
        NumberLine("musicVolume", s.musicVolume),
        {"music", std::to_string(s.music), false},
        {"voice", std::to_string(s.voice), false},
        {"primaryColor", Number(s.primaryR) + " " + Number(s.primaryG) + " " + Number(s.primaryB), true},
        {"secondaryColor", Number(s.secondaryR) + " " + Number(s.secondaryG) + " " + Number(s.secondaryB), true},
        {"selectedPlay", std::to_string(s.selectedPlay), false},
        {"playFlipped", Flag(s.playFlipped), false},
        {"playingZEBS", Flag(s.playingZEBS), false},
    };
}

// The settings under the names their knobs and screens use; --json keeps the field names.
std::vector<Line> LabelledSettingLines(const SaveGame& s) {
    static const std::pair<const char*, const char*> kLabels[] = {
        {"throwTiming", "Throw timing"},
        {"throwPower", "Throw power"},
        {"useGrip", "Grab with the grip"},
        {"heightAdjustment", "Height adjustment"},
        {"exhibitionModeLength", "Exhibition length (s)"},
        {"exhibitionModeDifficulty", "Exhibition difficulty"},
        {"playAsReceiver", "Play as receiver"},
        {"playCatch", "Play catch"},
        {"teleportTime", "Catch transition time (s)"},
        {"catchScheme", "Catch scheme"},
        {"gameLanguage", "Language"},
        {"musicVolume", "Music volume"},
        {"music", "Music track"},
        {"voice", "Announcer voice"},
        {"primaryColor", "Primary colour"},
        {"secondaryColor", "Secondary colour"},
        {"selectedPlay", "Selected play"},
        {"playFlipped", "Selected play mirrored"},
        {"playingZEBS", "Twenty-minute series"},
    };
    std::vector<Line> lines = SettingLines(s);
    for (Line& line : lines) {
        // A setting without an entry in the table keeps its field name. The search runs on after a
        // match, which does no harm because no label equals a field name.
        for (const auto& [field, label] : kLabels) {
            if (line.name == field) line.name = label;
        }
    }
    return lines;
}

// The index comes from the save, so it is checked before it addresses the teams; -1, for example,
// gives "unknown".
std::string TeamName(int team) {
    return team >= 0 && team < ConferenceRecord::TEAM_COUNT ? Conference().teams[static_cast<std::size_t>(team)].name
                                                            : std::string("unknown");
}

std::string LeagueName(int league) {
    const char* name = LeagueTypeName(static_cast<LeagueType>(league));
    // An empty name from LeagueTypeName means there is none to show for this number.
    return *name ? name : "unknown";
}

// The teams the locker room's knob can reach: the first four of its track and one more per unlock.
std::vector<std::string> UnlockedTeamNames(int unlocked) {
    std::vector<std::string> names;
    // Clamped so that slot stays inside the track whatever the save holds: too large a count stops
    // at TRACK_SLOTS, and one negative enough gives an empty list.
    const int reach = std::clamp(LogoSlider::FIRST_UNLOCKED + unlocked, 0, LogoSlider::TRACK_SLOTS);
    // The slot is a place on the track, and LogoSlider::teams turns it into a team index, so the
    // names come in track order.
    for (int slot = 0; slot < reach; ++slot) names.push_back(TeamName(LogoSlider::teams[static_cast<size_t>(slot)]));
    return names;
}

// Stages are stored counting from 0 and shown from 1, so a stored 2 between the two limits reads
// as "stage 3". Values beyond either limit are covered by the comparisons.
std::string TutorialText(int stage) {
    if (stage <= TutorialRecord::FIRST_STAGE) return "not started";
    if (stage >= TutorialRecord::COMPLETE_STAGE) return "complete";
    return "stage " + std::to_string(stage + 1) + " of " + std::to_string(TutorialRecord::COMPLETE_STAGE);
}

std::string JsonString(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\t': out += "\\t"; break;
            case '\r': out += "\\r"; break;
            default:
                // The cast matters where char is signed: bytes of UTF-8 text from 0x80 up would be
                // negative there and be escaped by mistake. With it they are copied unchanged.
                if (static_cast<unsigned char>(c) < 0x20) {
                    char escaped[8];
                    std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
                    out += escaped;
                } else {
                    out += c;
                }
        }
    }
    return out + "\"";
}

// The indent is that of the line the object starts on: members go two spaces deeper, and the
// closing brace returns to it. The caller adds what follows, such as a comma.
std::string JsonObject(const std::vector<Line>& lines, const std::string& indent) {
    std::string out = "{";
    for (std::size_t i = 0; i < lines.size(); ++i) {
        out += i ? ",\n" : "\n";
        out += indent + "  " + JsonString(lines[i].name) + ": " +
               (lines[i].quoted ? JsonString(lines[i].text) : lines[i].text);
    }
    return out + "\n" + indent + "}";
}

// Builds the whole object before writing it. The commas are part of the literals, so settings, as
// the last member, has none, and a member added after it must bring one.
void PrintJson(const SaveGame& s) {
    std::string achievements = "[";
    for (std::size_t i = 0; i < s.Achievements.size(); ++i)
        achievements += (i ? ", " : "") + JsonString(s.Achievements[i]);
    achievements += "]";
    std::string out = "{\n";
    out += "  \"statistics\": " + JsonObject(StatLines(), "  ") + ",\n";
    out += "  \"highScore\": " + std::to_string(s.highScore) + ",\n";
    out += "  \"achievements\": " + achievements + ",\n";
    out += "  \"team\": {\"index\": " + std::to_string(s.team) + ", \"name\": " + JsonString(TeamName(s.team)) + "},\n";
    out += "  \"unlockedTeams\": " + std::to_string(s.teams) + ",\n";
    std::string teamNames;
    // This list can be longer than the unlockedTeams number above, because it also includes the
    // teams that need no unlock: a count of 2 reaches FIRST_UNLOCKED + 2 slots, up to the end of
    // the track.
    for (const std::string& name : UnlockedTeamNames(s.teams))
        teamNames += (teamNames.empty() ? "" : ", ") + JsonString(name);
    out += "  \"unlockedTeamNames\": [" + teamNames + "],\n";
    out += "  \"league\": {\"index\": " + std::to_string(s.leagueType) +
           ", \"name\": " + JsonString(LeagueName(s.leagueType)) + "},\n";
    out += "  \"tutorialStage\": " + std::to_string(s.tutorialStage) + ",\n";
    out += "  \"settings\": " + JsonObject(SettingLines(s), "  ") + "\n";
    out += "}\n";
    std::fputs(out.c_str(), stdout);
}

void PrintSection(const char* title, const std::vector<Line>& lines) {
    std::printf("%s\n", title);
    // Names are padded to 31 characters so that the values line up; a longer name would push its
    // value to the right, not be cut.
    for (const Line& line : lines) std::printf("  %-31s %s\n", line.name.c_str(), line.text.c_str());
}

std::string Listed(const std::vector<std::string>& names) {
    std::string text;
    // For the terminal only: names pass through TerminalText here, while the JSON output puts them
    // through JsonString instead.
    for (const std::string& name : names) text += (text.empty() ? "" : ", ") + app::TerminalText(name);
    return text.empty() ? "none" : text;
}

void PrintText(const SaveGame& s) {
    PrintSection("Career", LabelledStatLines(false));
    std::printf("\n");
    PrintSection("Series (this game session only; a new session starts it again)", LabelledStatLines(true));
    std::printf("\n");
    std::printf("High score: %d\n", s.highScore);
    std::printf("Achievements: %s\n", Listed(s.Achievements).c_str());
    std::printf("Team: %s\n", TeamName(s.team).c_str());
    std::printf("Unlocked teams: %s\n", Listed(UnlockedTeamNames(s.teams)).c_str());
    std::printf("League: %s\n", LeagueName(s.leagueType).c_str());
    std::printf("Tutorial: %s\n", TutorialText(s.tutorialStage).c_str());
    std::printf("\n");
    PrintSection("Settings", LabelledSettingLines(s));
}

void RunStats() {
    if (!app::ApplyDataDir()) return;
    if (!app::HoldDataFolder()) return app::SetExitCode(1);
    // GameManager is first used here, after the folder has been applied and held, so this order
    // has to stay. The reference avoids copying the save, and both printers take it as const.
    const SaveGame& save = GameManager().saveGame;
    if (g_json) {
        PrintJson(save);
    } else {
        PrintText(save);
    }
}

void SetupStats(CLI::App& root) {
    CLI::App* stats = root.add_subcommand("stats", "Show career and series statistics, achievements and settings");
    app::AddDataDirOption(*stats);
    stats->add_flag("--json", g_json, "Print machine-readable JSON");
    // Called once parsing is done, so g_json already has its value; it lives at file scope because
    // RunStats takes no arguments.
    stats->callback(RunStats);
}

}  // namespace

GRIDIRON_COMMAND(SetupStats);
