/*
 * Parses the command line and decides how the program runs. Subcommand setups are collected during
 * static initialisation, and Run applies them to a fresh parser; a subcommand does its work in its
 * callback during the parse and leaves its result in a shared exit code. Without a subcommand, Run
 * prepares the data folder, checks the playbook and then picks a replay, rendered frames, a
 * window, a headless run or a bot season. That last choice calls Run again with arguments built
 * here. The shared helpers for options and terminal text are defined here too.
 */
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "app/command_registry.h"
#include "app/scene_choice.h"
#include "app/sim/bot_quarterback.h"
#include "app/sim/run_record.h"
#include "app/window_run.h"
#include "content/scenes.h"
#include "content/store_catalog.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/text_case.h"
#include "engine/core/random.h"
#include "engine/io/folders.h"
#include "engine/runtime/headless_runtime.h"
#include "game/modes/conference.h"
#include "game/plays/playbook.h"
#include "game/scenes/scene_loader.h"

namespace app {
namespace {

// A local static is built on first use. Registrations in other source files may run before this
// file's globals are constructed, so a plain global vector could be pushed to too early.
std::vector<CommandSetup>& Registry() {
    static std::vector<CommandSetup> setups;
    return setups;
}

// Each --data-dir option, on the root and on the subcommands, writes to this one string.
std::string g_dataDir;
// About 95 days at 72 frames a second: enough for any run, and well inside an int.
constexpr long long kMaxFrames = 600'000'000;
// Returned by Run only after a subcommand; the other paths return their own codes.
int g_exitCode = 0;

// A variable that is set but empty counts as no display.
bool HasDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wayland && *wayland);
}

// A broken installation shows at start-up, not in the middle of the first play.
bool ResourcesReadable() {
    try {
        // Only PlaysResourceError becomes a false result; any other exception passes on to the
        // caller.
        Playbook().Load();
    } catch (const PlaysResourceError&) {
        // The playbook has said what is missing, once.
        return false;
    }
    return true;
}

int RunHeadless(const WindowRun& options) {
    // Seeded before the runtime and the scenes exist, so whatever they draw already follows the
    // seed.
    engine::Random::InitState(options.seed);
    // Declared before runtime so that it is destroyed after it, and so outlives the clock it
    // wraps.
    std::unique_ptr<RunRecording> recording;
    if (!options.record.empty()) recording = std::make_unique<RunRecording>(options.record, options.seed);
    std::unique_ptr<engine::Clock> clock = std::make_unique<engine::HeadlessClock>();
    // The wrapping must happen here, since the next line gives the clock away to the runtime.
    if (recording) clock = recording->WrapClock(std::move(clock));
    engine::HeadlessRuntime runtime(content::StoreCatalog(), std::move(clock));
    engine::Engine& engine = runtime.engine();
    content::RegisterScenes(engine.scenes());
    const std::string start = SceneStart(options.scene.empty() ? engine.scenes().startScene : options.scene);
    if (recording) recording->Start(engine, runtime.xr(), start);
    if (!BeginRun(engine, start)) return 1;
    engine.RunFrames(options.frames);
    std::printf("frames=%d time=%.3fs objects=%zu scene=%s\n", engine::Time::frameCount,
                static_cast<double>(engine::Time::time), engine.ObjectCount(),
                engine.scenes().activeSceneName().c_str());
    // Without a recording the result is 0; a recording that cannot be finished turns a completed
    // run into exit code 1.
    return recording && !recording->Finish() ? 1 : 0;
}

}  // namespace

// Only stores the function. It is called later, once for each parser Run builds.
CommandRegistration::CommandRegistration(CommandSetup setup) { Registry().push_back(setup); }

std::string TerminalText(const std::string& text) {
    std::string shown;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Plain char may be signed, and then the bytes of an accented letter would be negative and
        // pass for control characters below 0x20.
        const auto c = static_cast<unsigned char>(text[i]);
        // C1 controls, U+0080 to U+009F, are two bytes in UTF-8.
        const bool c1 = c == 0xC2 && i + 1 < text.size() && (static_cast<unsigned char>(text[i + 1]) & 0xE0) == 0x80;
        if (c < 0x20 || c == 0x7F || c1) {
            shown += '?';
            // Skips the second byte of the pair, which would otherwise be left as a stray
            // continuation byte.
            if (c1) ++i;
        } else {
            shown += text[i];
        }
    }
    return shown;
}

void AddDataDirOption(CLI::App& command) {
    command.add_option("--data-dir", g_dataDir, "Folder for the save game, plays and local store");
}

bool ApplyDataDir() {
    // The override must be set before the check below, so that the check looks at the folder that
    // will be used.
    if (!g_dataDir.empty()) engine::io::SetDataFolderOverride(g_dataDir);
    std::string why;
    if (engine::io::DataFolderUsable(why)) return true;
    std::fprintf(stderr, "gridiron: the data folder cannot be used: %s\n", why.c_str());
    SetExitCode(1);
    return false;
}

bool DataDirGiven() { return !g_dataDir.empty(); }

void AddTeamOption(CLI::App& command, int& team) {
    // Builds "0 name, 1 name" and so on, used in both the help text and the error. The validator
    // holds a copy because it runs after this function has returned.
    std::string names;
    for (int i = 0; i < ConferenceRecord::TEAM_COUNT; ++i)
        names += (i ? ", " : "") + std::to_string(i) + " " + Conference().teams[static_cast<std::size_t>(i)].name;
    command
        .add_option("--team", team, "The player's team, by name or number: " + names + " (default: the save game's)")
        ->transform(CLI::Validator(
            [names](std::string& text) {
                for (int i = 0; i < ConferenceRecord::TEAM_COUNT; ++i) {
                    const std::string& name = Conference().teams[static_cast<std::size_t>(i)].name;
                    // A name or a number is accepted and rewritten as the plain number, which
                    // CLI11 then converts to int for team. An empty string returned means
                    // accepted; any other text is the error shown. "01" does not match team 1,
                    // since the digits are compared as text.
                    if (text == std::to_string(i) || engine::Lowercase(text) == engine::Lowercase(name)) {
                        text = std::to_string(i);
                        return std::string();
                    }
                }
                return "no team " + TerminalText(text) + "; the teams are " + names;
            },
            "TEAM"));
}

void AddBotOption(CLI::App& command, BotSkill& skill) {
    constexpr BotSkill skills[] = {BotSkill::Novice, BotSkill::Good, BotSkill::Expert};
    command.add_option("--bot", skill, "How practised the bot quarterback is: novice, good or expert (default good)")
        ->transform(CLI::Validator(
            [skills](std::string& text) {
                for (const BotSkill s : skills) {
                    // Only the typed text is lowercased, so this relies on BotSkillName giving
                    // lower case. The match is replaced by the enum's number, the form CLI11
                    // converts into a BotSkill.
                    if (engine::Lowercase(text) == BotSkillName(s)) {
                        text = std::to_string(static_cast<int>(s));
                        return std::string();
                    }
                }
                return "no bot " + TerminalText(text) + "; the bots are novice, good and expert";
            },
            "novice|good|expert"));
}

void SetExitCode(int code) { g_exitCode = code; }

int Run(int argc, char** argv) {
    // The OpenXR loader's own error lines stay out of the terminal (a machine without a headset is
    // the usual case); the game logs what matters once. XR_LOADER_DEBUG set by hand still holds.
    ::setenv("XR_LOADER_DEBUG", "none", 0);
    CLI::App cli{"Gridiron: American football as the quarterback"};
    cli.set_version_flag("--version", std::string("gridiron ") + GRIDIRON_VERSION);
    AddDataDirOption(cli);
    bool headless = false;
    WindowRun options;
    // Ten seconds at 72 frames a second, used when --frames is not given.
    options.frames = 720;
    cli.add_flag("--headless", headless, "Run without a window (the default without a display)");
    CLI::Option* frames =
        cli.add_option("--frames", options.frames,
                       "Run this many frames, then stop with a one-line summary: in the window when there is a "
                       "display, else headless (from the title unless --scene names another); with --screenshot "
                       "or --stats, the frames rendered first")
            ->check(CLI::Validator(
                [](const std::string& text) {
                    try {
                        std::size_t used = 0;
                        const long long n = std::stoll(text, &used);
                        // stoll stops at the first character that is not a digit: "72x" gives 72
                        // with used at 2 of 3 characters, and is refused. Empty or oversized input
                        // throws, and ends at the same message through the catch.
                        if (used == text.size() && n >= 0 && n <= kMaxFrames) return std::string();
                    } catch (const std::exception&) {
                    }
                    return "a whole number from 0 to " + std::to_string(kMaxFrames) + " (got " +
                           TerminalText(text) + ")";
                },
                "0.." + std::to_string(kMaxFrames)));
    cli.add_option("--seed", options.seed, "Seed of the random source");
    cli.add_option("--scene", options.scene,
                   "Scene to start in, in any letter case (default: the title)");
    cli.add_option("--screenshot", options.screenshot, "Render --frames frames in a hidden window, then write a PNG");
    cli.add_flag("--fireworks", options.fireworks, "With --screenshot or --stats: a fireworks show over the scene");
    cli.add_flag("--stats", options.stats,
                 "Render --frames frames and print frames a second, draw calls and triangles");
    std::string replay;
    bool xr = false;
    cli.add_flag("--xr", xr,
                 "Play on the headset through OpenXR (fails without one; by default it is used when there)");
    cli.add_option("--record", options.record, "Record the run (seed, build, every frame's VR input) to this file");
    cli.add_option("--replay", replay,
                   "Play a recorded run again (headless with --headless) and check it comes out the same");
    // Must come before the parse, or the subcommands would be unknown words.
    for (CommandSetup setup : Registry()) setup(cli);
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // CLI11 also throws for --help and --version; exit prints the fitting text and gives 0 for
        // those, non-zero for real errors.
        return cli.exit(e);
    }
    if (!cli.get_subcommands().empty()) return g_exitCode;  // a subcommand ran in its callback
    // Tells a typed "--frames 720" from the default of the same value, which decides further down
    // between a short headless run and a season.
    options.framesGiven = frames->count() > 0;
    // A replay plays in a folder of its own.
    if (replay.empty() && (!ApplyDataDir() || !HoldDataFolder())) return 1;
    if (!ResourcesReadable()) return 1;
    // Comes before the scene check, so --scene plays no part in a replay.
    if (!replay.empty()) return ReplayRun(replay, !headless && HasDisplay());
    if (!options.scene.empty()) {
        const std::optional<std::string> scene = SceneNamed(options.scene);
        if (!scene) {
            ReportUnknownScene(options.scene);
            return 1;
        }
        // From here on the scene has the spelling SceneNamed gave, not the letter case typed.
        options.scene = *scene;
    }
    options.headset = xr ? Headset::Required : Headset::Auto;
    // Taken before the display test, so these options never fall back to a headless run.
    if (!options.screenshot.empty() || options.stats) return RenderFrames(options);
    if (!headless && HasDisplay()) {
        int exitCode = 0;
        // False means no window run took place: exitCode is then ignored and control goes on to
        // the headless choices below.
        if (PlayInWindow(options, exitCode)) return exitCode;
    } else if (xr) {
        std::fprintf(stderr, "gridiron: --xr: the headset needs a display to draw with\n");
        return 1;
    } else {
        engine::Log::Info(headless ? "Playing headless: --headless" : "Playing headless: no display");
    }
    if (options.framesGiven || !options.scene.empty()) return RunHeadless(options);
    // Without a window the game is the bot's: a league season through every scene, round by round.
    std::vector<std::string> args{"gridiron", "sim", "season", "--seed",
                                  std::to_string(options.seed == 0 ? 1 : options.seed)};
    if (!g_dataDir.empty()) {
        args.push_back("--data-dir");
        args.push_back(g_dataDir);
    }
    if (!options.record.empty()) {
        args.push_back("--record");
        args.push_back(options.record);
    }
    // These pointers lead into the strings of args, so args must be complete by now and stay
    // unchanged until Run returns; a later push_back could move the strings.
    std::vector<char*> argvSim;
    for (std::string& arg : args) argvSim.push_back(arg.data());
    // The nested call goes no deeper: "sim" is a subcommand, so it returns g_exitCode right after
    // its parse.
    return Run(static_cast<int>(argvSim.size()), argvSim.data());
}

}  // namespace app

int main(int argc, char** argv) { return app::Run(argc, argv); }
