// gridiron plays: the playbook as the game would use it, for people or (--json) for tools.
#include <fmt/format.h>

#include <cmath>
#include <cstdio>
#include <exception>
#include <string>

#include "app/command_registry.h"
#include "engine/io/xml.h"
#include "game/core/save_game.h"
#include "game/plays/play_diagram.h"
#include "game/plays/playbook.h"

namespace {

// Prints the playbook as diagrams or as JSON, together with the play the save file has selected.
// The callback points the program at the data folder, holds it, loads the playbook and only then
// reads the selection, so both come from the same folder. Either formatter builds the whole output
// as one string, which is written once. The text shows just the selectable plays and mirrors the
// selected one if the save says so; the JSON lists every play as stored and gives the mirroring as
// a flag.
struct Selection {
    int play = 0;
    bool mirrored = false;
};

// Read straight from the save file: starting the match record would reset an unfinished tutorial
// and write the file, which a command that only prints must not do.
Selection ReadSelection() {
    // Starts as a default SaveGame, which stands if there is no file, if Load returns no value or
    // if it throws.
    SaveGame save;
    try {
        if (SaveGame::FileExists()) {
            if (std::optional<SaveGame> loaded = SaveGame::Load()) save = *loaded;
        }
    } catch (const std::exception&) {
        // An unreadable save shows the selection the game would start with: the defaults.
    }
    return Selection{save.selectedPlay, save.playFlipped};
}

// JSON has no NaN or infinity, so such a coordinate becomes null and the output still parses.
std::string JsonNumber(float value) { return std::isfinite(value) ? engine::io::FloatText(value) : "null"; }

std::string JsonPoint(const FieldPoint& point) {
    return fmt::format("{{\"x\": {}, \"y\": {}}}", JsonNumber(point.storedX()), JsonNumber(point.y));
}

std::string PlaybookJson(const Plays& plays, const Selection& selection) {
    std::string out = fmt::format("{{\n  \"selectedPlay\": {},\n  \"mirrored\": {},\n  \"plays\": [", selection.play,
                                  selection.mirrored ? "true" : "false");
    for (int n = 0; n < plays.Count(); ++n) {
        const PlayControl control = PlayControlFor(n);
        out += fmt::format("{}\n    {{\n      \"number\": {},\n", n == 0 ? "" : ",", n);
        // Plays past the selectable ones have no hand or direction key, so a reader of the JSON
        // must treat both as optional.
        if (n < PlaybookRecord::SELECTABLE_PLAYS) {
            out +=
                fmt::format("      \"hand\": \"{}\",\n      \"direction\": \"{}\",\n", control.hand, control.direction);
        }
        out += "      \"assignments\": [";
        const Play& play = plays[n];
        for (int i = 0; i < play.Count(); ++i) {
            const Assignment& assignment = play[i];
            std::string route;
            for (size_t w = 0; w < assignment.route.size(); ++w) {
                route += (w == 0 ? "" : ", ") + JsonPoint(assignment.route[w]);
            }
            out += fmt::format("{}\n        {{\"player\": {}, \"type\": \"{}\", \"start\": {}, \"route\": [{}]}}",
                               i == 0 ? "" : ",", i, AssignmentTypeName(assignment.type), JsonPoint(assignment.start),
                               route);
        }
        out += "\n      ]\n    }";
    }
    out += "\n  ]\n}\n";
    return out;
}

std::string PlaybookText(const Plays& plays, const Selection& selection) {
    std::string out =
        "Players: 0 and 6 tight ends, 1-5 the line, 7-9 wide receivers; Q the passer; o the ball on the\n"
        "line of scrimmage (dashes); dots are routes, an arrowhead ends each. Up is down the field.\n";
    // Bounded by both counts, so a playbook with fewer plays than the selectable number is not
    // read past its end.
    for (int n = 0; n < PlaybookRecord::SELECTABLE_PLAYS && n < plays.Count(); ++n) {
        const PlayControl control = PlayControlFor(n);
        const bool selected = n == selection.play;
        // The flip belongs to the selection alone: the other plays are drawn unmirrored even when
        // playFlipped is set.
        const bool mirrored = selected && selection.mirrored;
        out += fmt::format("\nPlay {}: {} thumbstick {}{}\n", n, control.hand, control.direction,
                           selected ? (mirrored ? "  (selected, mirrored)" : "  (selected)") : "");
        out += PlayDiagram(plays[n], mirrored);
    }
    return out;
}

void SetupPlays(CLI::App& root) {
    CLI::App* command = root.add_subcommand("plays", "Show the playbook: each play's control, formation and routes");
    app::AddDataDirOption(*command);
    // Static so that it outlives SetupPlays: the flag is written during parsing, and the callback,
    // which captures nothing, reads it afterwards.
    static bool json = false;
    command->add_flag("--json", json, "Every play's assignments as stored (unmirrored), and the selection");
    command->callback([] {
        if (!app::ApplyDataDir()) return;
        if (!app::HoldDataFolder()) return app::SetExitCode(1);
        try {
            Playbook().Load();
        } catch (const PlaysResourceError&) {
            // The playbook has said what is missing, once.
            app::SetExitCode(1);
            return;
        }
        const Plays& plays = Playbook().plays();
        const Selection selection = ReadSelection();
        const std::string text = json ? PlaybookJson(plays, selection) : PlaybookText(plays, selection);
        std::fwrite(text.data(), 1, text.size(), stdout);
    });
}

}  // namespace

GRIDIRON_COMMAND(SetupPlays);
