/*
 * Builds the boards, prompts, buttons and gaze props of the locker room and the fields as plain
 * objects, then points game components at them to drive them while the scene runs.
 * BuildFieldScreens also builds its tutorial stages, while for the locker room BuildTutorialStages
 * is a separate call. TutorialLines feeds both the written prompts and the spoken clips, which are
 * matched by their place in it. BuildDeviceSetup stands apart and may run many times, so it guards
 * what must be made just once.
 */
#include "content/screens.h"

#include <array>
#include <cstddef>
#include <cstdint>

#include "content/meshes.h"
#include "content/scene_kit.h"
#include "content/sounds.h"
#include "content/speech.h"
#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/quality_settings.h"
#include "engine/render/render_device.h"
#include "engine/render/renderer.h"
#include "engine/render/text_label.h"
#include "engine/render/sprite.h"
#include "engine/xr/xr_device.h"
#include "game/interaction/gaze.h"
#include "game/platform/leaderboard_screens.h"
#include "game/presentation/tutorial_prompts.h"
#include "game/scenes/device_setup.h"
#include "game/scenes/scene_flow.h"

namespace content {
namespace {

using engine::Color;
using engine::Vector3;

constexpr Color kScreenBack{0.03f, 0.04f, 0.08f, 1};
constexpr Color kInk{1, 1, 1, 1};
constexpr Color kDarkInk{0.05f, 0.05f, 0.08f, 1};
constexpr Color kGold{1, 0.85f, 0.3f, 1};
// The boards' heights and the spacing of their lines are multiples of this, but the font sizes are
// not, so a change here needs the text sizes looked at too.
constexpr float kRowHeight = 0.085f;
constexpr float kScreenWidth = 1.1f;

engine::GameObject& Placed(engine::Transform* parent, const std::string& name, const Vector3& position, float yaw,
                           float scale = 1) {
    engine::GameObject& object = *engine::GameObject::Create(name, parent);
    object.transform().SetLocalPosition(position);
    object.transform().SetLocalEulerAngles({0, yaw, 0});
    object.transform().SetLocalScale({scale, scale, scale});
    return object;
}


// A square glow card `size` wide, invisible until a gaze fades it in.
engine::SpriteRenderer& AddGlow(engine::Transform* parent, const Vector3& position, float size, const Color& color) {
    engine::GameObject& object = *engine::GameObject::Create("Look Hint", parent);
    object.transform().SetLocalPosition(position);
    auto& glow = object.AddComponent<engine::SpriteRenderer>();
    auto sprite = std::make_shared<engine::Sprite>();
    sprite->name = "Look Hint";
    // One pixel spans `size` units: a size of 0.12 gives about 8.33 pixels per unit.
    sprite->pixelsPerUnit = 1.0f / size;
    glow.sprite = sprite;
    glow.color = color;
    return glow;
}

// Turns its object while the animator's "lookedAt" is on.
class TurnWhileLookedAt : public engine::Component {
public:
    // A full turn takes four seconds at 90. The step is scaled by the frame's time, so the frame
    // rate does not change that, and when the flag goes off the object stays at the angle it has
    // reached.
    float degreesPerSecond = 90;
    void Update() override {
        auto* animator = GetComponent<engine::Animator>();
        if (!animator || !animator->GetBool(AnimateOnLookAt::LOOKED_AT)) return;
        transform().Rotate({0, degreesPerSecond * engine::Time::deltaTime, 0});
    }
};

// A leaderboard row's words in dark ink on a light row (a white team's colour), light ink on a
// dark one, after the row has taken its colour for the frame.
class RowInk : public engine::Component {
public:
    void LateUpdate() override {
        auto* row = GetComponent<LeaderboardUIElement>();
        auto* board = GetComponent<engine::MeshRenderer>();
        if (!row || !board) return;
        engine::MaterialPtr material = board->sharedMaterial();
        if (!material) return;
        // The row's colour is looked up by name, so only again when the material or its revision changes.
        if (material != inkOf_ || material->revision() != inkRevision_) {
            const Color back = material->color();
            // The weights give the colour's brightness as the eye sees it. White comes to 1 and
            // takes dark ink; the blue a row is built with comes to 0.07 and takes light ink.
            ink_ = 0.2126f * back.r + 0.7152f * back.g + 0.0722f * back.b > 0.5f ? kDarkInk : kInk;
            inkRevision_ = material->revision();
            inkOf_ = std::move(material);
        }
        // Written on every frame with a material, not just when the ink changes, so a label set or
        // recoloured in between still gets it. A row may lack some of the three labels.
        for (engine::TextLabel* words : {row->rankText.get(), row->gamerTagText.get(), row->scoreText.get()})
            if (words) words->color = ink_;
    }

private:
    engine::MaterialPtr inkOf_;
    std::uint32_t inkRevision_ = 0;
    Color ink_ = kInk;
};

// The first call speaks the whole script and keeps the clips in the table's order, so clip i
// belongs to line i; later calls just search. An empty result is not remembered, and the next call
// tries again. The reference returned is to a static, and a stage without a clip gets a null one.
const engine::AudioClipPtr& CoachClip(int stage) {
    static std::vector<engine::AudioClipPtr> clips;
    if (clips.empty()) {
        std::vector<std::string> lines;
        for (const TutorialLine& line : TutorialLines()) lines.push_back(line.line);
        clips = SpokenLines({.name = "en+m7", .wordsPerMinute = 160, .pitch = 35}, lines);
    }
    static const engine::AudioClipPtr none;
    const auto& all = TutorialLines();
    // Both sizes bound the search, so fewer clips than lines gives no clip rather than a read past
    // the end.
    for (std::size_t i = 0; i < all.size() && i < clips.size(); ++i)
        if (all[i].stage == stage) return clips[i];
    return none;
}

}  // namespace

// Stage numbers must stay unique, since CoachClip stops at the first match. The script moves
// between places: stages 8 to 11, 15 and 16 belong to the fields, the others to the locker room.
// Rows that wait for the player's action have a duration of 10, the rest 6 or 7.
const std::vector<TutorialLine>& TutorialLines() {
    static const std::vector<TutorialLine> lines{
        {-1, false, false, 6, "WELCOME TO THE LOCKER ROOM", "Welcome to the locker room, rookie. Let's get you ready."},
        {0, false, false, 7, "THE MODES ARE ON YOUR RIGHT,\nYOUR TEAM ON YOUR LEFT",
         "Look around. The modes are on your right, your team on your left, the whiteboard ahead."},
        {1, false, true, 10, "FLICK A THUMBSTICK TO PICK A PLAY", "Flick a thumbstick to pick a play."},
        {2, false, false, 6, "THAT PLAY IS ON THE WHITEBOARD NOW", "Good. That play is on the whiteboard now."},
        {3, false, true, 10, "GRAB A PLAYER ON THE WHITEBOARD\nAND MOVE HIM", "Grab a player on the whiteboard and move him."},
        {4, false, false, 6, "EVERY RECEIVER RUNS HIS OWN ROUTE", "Nice. Every receiver runs his own route."},
        {5, false, true, 10, "DRAW A ROUTE ON THE WHITEBOARD", "Now draw a route on the whiteboard with the marker."},
        {6, false, false, 6, "YOUR PLAYS GO WITH YOU ONTO THE FIELD", "Your plays go with you onto the field."},
        {7, false, true, 10, "PRESS THE PRACTICE BUTTON", "Press the practice button to try them out."},
        {8, true, false, 7, "THIS IS PRACTICE: NOBODY KEEPS SCORE", "This is practice. Nobody keeps score out here."},
        {9, true, true, 10, "PULL THE TRIGGER FOR A BALL", "Pull the trigger to get a ball, then throw it."},
        {10, true, false, 7, "THROW AS MANY AS YOU LIKE", "Throw as many as you like."},
        {11, true, true, 10, "TAKE YOUR HELMET OFF\nTO GO BACK TO THE LOCKER ROOM",
         "When you are done, take your helmet off to go back to the locker room."},
        {12, false, false, 6, "YOUR SEASON IS WAITING", "Your season is waiting."},
        {13, false, false, 7, "WIN YOUR LEAGUE TO MOVE UP", "Win your league to move up to the next one."},
        {14, false, true, 10, "PUT THE HELMET ON TO START YOUR SEASON", "Put the helmet on to start your season."},
        {15, true, false, 7, "PULL THE TRIGGER TO SNAP THE BALL", "Pull the trigger to snap the ball, then find an open man."},
        {16, true, false, 6, "GOOD LUCK OUT THERE", "That's all I've got. Good luck out there."},
    };
    return lines;
}

const std::vector<std::string>& NotebookPages() {
    static const std::vector<std::string> pages{
        "TIP 1\nFLICK A THUMBSTICK\nTO CHANGE THE PLAY",
        "TIP 2\nTHROW ON THE RUN:\nTHE LEFT STICK MOVES YOU",
        "TIP 3\nA COMPLETION STREAK\nHEATS UP YOUR ARM",
        "TIP 4\nTAKE THE HELMET OFF\nTO LEAVE THE FIELD",
    };
    return pages;
}

// Makes one stage for each line whose `field` matches, under a single root that follows the head.
// TutorialStage sits on the stage object and not on the prompt, so hiding the prompt leaves the
// component on an active object.
void BuildTutorialStages(engine::Transform& head, bool field) {
    engine::GameObject& root = *engine::GameObject::Create("Tutorial");
    auto& follow = root.AddComponent<FollowInFront>();
    follow.target = &head;
    // Nearer than anything the player faces (the locker room's whiteboard and boards stand 0.6 to
    // 0.85 from his eyes), so the prompt is never behind one; small enough to look as large as
    // a 0.9 wide board 1.3 away.
    constexpr float kNear = 0.5f / 1.3f;
    // The factor is about 0.385, so the prompt stands 0.5 ahead and about 0.1 up, and its 0.9 wide
    // board measures about 0.35. Offset and scale must share the factor, or the apparent size
    // would change.
    follow.offset = Vector3{0, 0.25f, 1.3f} * kNear;
    root.transform().SetLocalScale(Vector3{kNear, kNear, kNear});
    for (const TutorialLine& line : TutorialLines()) {
        if (line.field != field) continue;
        engine::GameObject& stage = *engine::GameObject::Create("Tutorial Stage " + std::to_string(line.stage), &root.transform());
        engine::GameObject& prompt = AddBoard(&stage.transform(), "Tutorial Prompt", {0, 0, 0.01f}, {0.9f, 0.16f},
                                              {0.05f, 0.08f, 0.16f, 1});
        AddText(&prompt.transform(), "Tutorial Prompt Text", {0, 0, -0.01f}, line.prompt, 3.2f, kGold);
        prompt.SetActive(false);
        auto& presenter = stage.AddComponent<TutorialStage>();
        presenter.stage = line.stage;
        presenter.repeats = line.repeats;
        presenter.duration = line.duration;
        presenter.soundClip = CoachClip(line.stage);
        presenter.objects.push_back(&prompt);
    }
}

// Lines are counted down from the top: title, header, then the players. With the default 8 rows
// the height is 10 times 0.085, or 0.85; the title's centre is at 0.3825, the header's at 0.2975,
// row 0 at 0.2125 and row 7 at -0.3825.
engine::GameObject& BuildLeaderboardScreen(engine::Transform* parent, const Vector3& position, float yaw, float scale,
                                           int rows) {
    engine::GameObject& screen = Placed(parent, "Leaderboard Screen", position, yaw, scale);
    const float height = kRowHeight * float(rows + 2);
    // Pieces are layered along z, the smaller value being nearer the player: backdrop at 0.02,
    // rows at 0, words at -0.01 and the offline panel at -0.03. Pieces at equal depth would
    // flicker through one another.
    AddBoard(&screen.transform(), "Leaderboard Backdrop", {0, 0, 0.02f}, {kScreenWidth + 0.06f, height + 0.06f}, kScreenBack);
    const float top = height / 2 - kRowHeight / 2;
    AddText(&screen.transform(), "Leaderboard Title", {0, top, -0.01f}, "LEADERBOARD", 5, kGold);
    for (int row = -1; row < rows; ++row) {
        const bool header = row < 0;
        const float y = top - kRowHeight * float(row + 2);
        engine::GameObject& image =
            AddBoard(&screen.transform(), header ? "Leaderboard Header" : "Leaderboard Row " + std::to_string(row),
                     {0, y, 0}, {kScreenWidth, kRowHeight * 0.9f}, {0, 0, 1, 1});
        auto& element = image.AddComponent<LeaderboardUIElement>();
        element.isHeader = header;
        // The header shares index 0 with the first player, so isHeader is what tells them apart.
        element.index = header ? 0 : row;
        auto text = [&](const char* name, float x, const char* shown, engine::TextAlignment align) {
            engine::TextLabel& label = AddText(&image.transform(), name, {x, 0, -0.01f}, shown, 3.4f, kInk);
            label.alignment = align;
            return &label;
        };
        // Ranks start at -0.45 and names at -0.25, while scores end at 0.45, within the board's
        // half width of 0.55. Right-aligned scores keep their last digits in one column.
        element.rankText = text("Rank", -0.45f, header ? "RANK" : "", engine::TextAlignment::Left);
        element.gamerTagText = text("Name", -0.25f, header ? "PLAYER" : "", engine::TextAlignment::Left);
        element.scoreText = text("Score", 0.45f, header ? "SCORE" : "", engine::TextAlignment::Right);
        image.AddComponent<RowInk>();
    }
    // Its top edge is one row below the top of the lines, since it is a row shorter and lowered by
    // half a row, so it covers the header and the players and leaves the title in sight. It is
    // built visible.
    engine::GameObject& offline = AddBoard(&screen.transform(), "Leaderboard Offline", {0, -kRowHeight / 2, -0.03f},
                                           {kScreenWidth + 0.02f, height - kRowHeight}, {0.12f, 0.12f, 0.14f, 1});
    AddText(&offline.transform(), "Offline Title", {0, 0.08f, -0.01f}, "OFFLINE", 6, {1, 0.35f, 0.3f, 1});
    AddText(&offline.transform(), "Offline Text", {0, -0.06f, -0.01f},
            "THE LEADERBOARD APPEARS HERE\nONCE THE ONLINE SERVICE ANSWERS", 2.8f, kInk);
    auto& slideshow = screen.AddComponent<LeaderboardScreenSlideshow>();
    slideshow.offlineScreen = &offline;
    return screen;
}

// The backdrop is two rows taller than the ten lines: 12 times 0.085 is 1.02. The title's centre
// is at 0.425 and the last line's at 0.425 - 0.85 = -0.425, so the words keep the same margin at
// top and bottom.
engine::GameObject& BuildStatsBoard(engine::Transform* parent, const Vector3& position, float yaw) {
    struct Line {
        Stat stat;
        const char* label;
    };
    // The count is part of the type and must match the rows: one row too few would leave an entry
    // with a null label.
    static constexpr std::array<Line, 10> kLines{{
        {Stat::TotalWins, "WINS"},
        {Stat::Championships, "CHAMPIONSHIPS"},
        {Stat::TotalTouchdowns, "TOUCHDOWNS"},
        {Stat::TotalPassTouchdowns, "PASSING TDS"},
        {Stat::TotalCompletions, "COMPLETIONS"},
        {Stat::TotalAttempts, "ATTEMPTS"},
        {Stat::CompletionPercentage, "COMPLETION %"},
        {Stat::TotalPassingYards, "PASSING YARDS"},
        {Stat::TotalInterceptions, "INTERCEPTIONS"},
        {Stat::TotalPasserRating, "PASSER RATING"},
    }};
    // Large enough to read from the middle of the room, five yards off.
    engine::GameObject& board = Placed(parent, "Stats Board", position, yaw, 1.4f);
    const float height = kRowHeight * float(kLines.size() + 2);
    AddBoard(&board.transform(), "Stats Backdrop", {0, 0, 0.02f}, {0.9f, height}, kScreenBack);
    const float top = height / 2 - kRowHeight;
    AddText(&board.transform(), "Stats Title", {0, top, -0.01f}, "CAREER", 6, kGold);
    for (std::size_t i = 0; i < kLines.size(); ++i) {
        const float y = top - kRowHeight * float(i + 1);
        AddText(&board.transform(), "Stat Label", {-0.38f, y, -0.01f}, kLines[i].label, 5, kInk).alignment =
            engine::TextAlignment::Left;
        engine::TextLabel& value = AddText(&board.transform(), std::string("Stat ") + StatName(kLines[i].stat),
                                           {0.38f, y, -0.01f}, "", 5, kGold);
        value.alignment = engine::TextAlignment::Right;
        auto& shown = value.gameObject().AddComponent<StatDisplayer>();
        shown.displayedStat = kLines[i].stat;
        shown.activeUpdates = true;
    }
    return board;
}

// The pieces do not depend on one another, but the helmet is found by name and has to exist
// already. Without one its glow and hum are left out and the rest is still built. `head` is used
// for the trophy alone.
void BuildLockerRoomScreens(engine::Transform* room, engine::Transform& head) {
    // On the side walls, turned to the player at the centre.
    // High enough to be seen over the team board.
    BuildLeaderboardScreen(room, {-2.3f, 2.15f, 2.2f}, -45, 1.35f);
    BuildStatsBoard(room, {2.95f, 1.55f, 4.5f}, 33);

    // Below the knob board, in reach.
    engine::GameObject& restart = AddButton(room, "Tutorial Button", {-0.3f, 1.02f, 0.55f}, {0.16f, 0.05f, 0.03f},
                                            {0.75f, 0.55f, 0.1f, 1});
    auto& button = restart.AddComponent<TutorialRestart>();
    button.highlight = &restart.transform();
    button.label = &AddText(&restart.transform(), "Tutorial Button Text", {0, 0.055f, 0}, "", 2.2f, kInk);

    // Below it, the two headset quality set-ups, for a player whose headset was taken for the other
    // generation.
    const struct {
        const char* name;
        const char* label;
        float y;
        bool second;
    } kQuality[] = {{"Quest Quality Button", "QUEST QUALITY", 0.92f, false},
                    {"Quest2 Quality Button", "QUEST 2 QUALITY", 0.82f, true}};
    for (const auto& q : kQuality) {
        engine::GameObject& quality =
            AddButton(room, q.name, {-0.3f, q.y, 0.55f}, {0.12f, 0.04f, 0.03f}, {0.3f, 0.45f, 0.75f, 1});
        if (q.second)
            quality.AddComponent<SetQualityQuest2>().highlight = &quality.transform();
        else
            quality.AddComponent<SetQualityQuest1>().highlight = &quality.transform();
        AddText(&quality.transform(), std::string(q.name) + " Text", {0, 0.045f, 0}, q.label, 2.0f, kInk);
    }

    // The notebook lies on a lectern below the mode board.
    AddMeshPart(room, "Notebook Lectern", BoxMesh({0.05f, 0.95f, 0.05f}), SolidMaterial("Stand", {0.15f, 0.15f, 0.17f, 1}),
                {{0.3f, 0.47f, 0.52f}});
    engine::GameObject& notebook =
        AddButton(room, "Notebook", {0.3f, 1.0f, 0.5f}, {0.2f, 0.1f, 0.02f}, {0.55f, 0.3f, 0.12f, 1});
    auto& tips = notebook.AddComponent<NotebookTips>();
    tips.highlight = &notebook.transform();
    engine::GameObject& pages = *engine::GameObject::Create("Tip Pages", &notebook.transform());
    // The pages lie on top of one another, so they start hidden. NotebookTips gets their container
    // and not a list, so nothing but pages should be put under it.
    for (const std::string& page : NotebookPages()) {
        engine::TextLabel& text = AddText(&pages.transform(), "Tip Page", {0, 0, -0.015f}, page, 1.6f, kInk);
        text.gameObject().SetActive(false);
    }
    tips.tipsContainer = &pages.transform();

    // The helmet glows and hums while looked at: the season starts there.
    if (engine::GameObject* helmet = engine::Find("Helmet")) {
        auto& look = helmet->AddComponent<OnLookingAt>();
        look.lookingAtVisual = &AddGlow(&helmet->transform(), {0, 0.22f, 0}, 0.12f, {1, 0.9f, 0.4f, 1});
        auto& hum = helmet->AddComponent<engine::AudioSource>();
        hum.clip = StartChimeClip();
        hum.loop = true;
        hum.playOnAwake = false;
        look.lookingAtAudio = &hum;
    }
    // The trophy on the lockers turns while looked at.
    engine::GameObject& trophy = AddMeshPart(room, "Trophy", CylinderMesh(0.07f, 0.3f), SolidMaterial("Trophy", kGold),
                                             {{-3.4f, 2.25f, 1.2f}});
    // The animator is the link between the two components below: AnimateOnLookAt is given it, and
    // TurnWhileLookedAt finds it on its own object and reads the flag, so it must stay on the
    // trophy itself.
    auto& animator = trophy.AddComponent<engine::Animator>();
    auto& look = trophy.AddComponent<AnimateOnLookAt>();
    look.animator = &animator;
    look.head = &head;
    trophy.AddComponent<TurnWhileLookedAt>();
}

// At a scale of 9 the backdrop's 1.16 by 0.91 becomes 10.44 by 8.19. The glow, 1.3 square before
// scaling and behind the backdrop at 0.05, shows as a rim round it.
void BuildFieldScreens(engine::Transform& head) {
    // Beside the big screen, over the far end zone.
    engine::GameObject& screen = BuildLeaderboardScreen(nullptr, {-24, 10, 122}, 0, 9);
    auto& look = screen.AddComponent<OnLookingAt>();
    look.lookingAtVisualThreshhold = 0.97f;
    look.lookingAtVisual = &AddGlow(&screen.transform(), {0, 0, 0.05f}, 1.3f, {1, 0.9f, 0.4f, 1});
    BuildTutorialStages(head, true);
}

// Runs before the builder of each registered scene. The quality level is set on the first call
// alone, so one picked later survives a scene change. The set-up object is made anew each time,
// and the developer aids are looked for by name before they are made.
void BuildDeviceSetup() {
    // The headsets' two levels draw the world at a lower resolution and leave out some decoration.
    // A run starts at the desktop's, which keeps everything: a window or a sim loses nothing unless
    // the player picks a headset's level.
    if (engine::QualitySettings::names().empty()) {
        engine::QualitySettings::names() = {"Quest", "Quest2", "Desktop"};
        engine::QualitySettings::SetQualityLevel(QUALITY_DESKTOP);
    }
    engine::GameObject& setup = *engine::GameObject::Create("Device Setup");
    setup.AddComponent<SetPlatform>();
    setup.AddComponent<FoveatedRendering>();
    // The physics step keeps pace with a headset's display. A window, a headless run (the sim
    // included) and a replay keep the engine's step, or the recorded one: the same on every machine.
    const engine::RenderDevice* device = engine::RenderDevice::Current();
    if (engine::xr::XrDevice::Get().info().refreshRate > 0 && device && device->drawsPixels())
        setup.AddComponent<XRDeviceTimeStep>();

    // The developer aids, on keys only the window has, made once for the whole run: a slow motion
    // begun just before a scene change ends in the next scene, on the step it replaced.
    if (engine::Find("Developer Aids")) return;
    // Past the return above, code runs once for the whole run, so what a scene needs afresh
    // belongs before it.
    engine::GameObject& aids = *engine::GameObject::Create("Developer Aids");
    // Keeps the object through scene changes, which is what lets the search by name find it in the
    // next scene.
    aids.AddComponent<Persistent>();
    auto& slowMotion = aids.AddComponent<SloMo>();
    slowMotion.button = engine::xr::SLOW_MOTION_BUTTON;
    slowMotion.timeManager = &aids.AddComponent<TimeManager>();
    auto& whoosh = aids.AddComponent<engine::AudioSource>();
    whoosh.clip = StartChimeClip();
    whoosh.playOnAwake = false;
    slowMotion.audioSource = &whoosh;
    aids.AddComponent<ScreenShot>().button = engine::xr::SCREENSHOT_BUTTON;
}

}  // namespace content
