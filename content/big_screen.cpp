#include "content/big_screen.h"

#include <string>
#include <utility>

#include "content/meshes.h"
#include "content/stadium.h"
#include "content/textures.h"
#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/render/text_label.h"
#include "game/modes/conference.h"
#include "game/presentation/jumbotron.h"
#include "game/presentation/screen_decor.h"

namespace content {
namespace {

using engine::Color;
using engine::Vector3;

// The big screen's feed is a broadcast's rate, a third of the game's frames: the second view of the
// whole stadium then costs a third as much.
class FeedRate : public engine::Component {
public:
    int everyNth = 3;

    void LateUpdate() override {
        if (auto* camera = GetComponent<engine::Camera>()) camera->SetEnabled(engine::Time::frameCount % everyNth == 0);
    }
};

// A camera at `start` looking at `target`.
engine::GameObject& AddFollowCamera(const std::string& name, const Vector3& start, engine::Transform* target) {
    engine::GameObject& object = *engine::GameObject::Create(name);
    object.transform().SetPosition(start);
    if (target) object.transform().LookAt(target->position());
    auto& camera = object.AddComponent<engine::Camera>();
    camera.fieldOfView = 40;
    camera.backgroundColor = {0.45f, 0.6f, 0.85f, 1};
    return object;
}

// One panel of the banner: a word or two in the panel's colour.
engine::Ref<engine::GameObject> AddPanel(engine::Transform* banner, const std::string& text, const Color& color) {
    engine::GameObject& panel = *engine::GameObject::Create("Panel " + text, banner);
    auto& label = panel.AddComponent<engine::TextLabel>();
    label.text = text;
    label.fontSize = BigScreenStrips().bannerFontSize;
    label.color = color;
    panel.SetActive(false);
    return engine::Ref<engine::GameObject>(&panel);
}

// A strip of repeating words for a ticker to scroll.
engine::TexturePtr TickerTexture(const std::string& text, const Color& ink, const Color& ground) {
    const int scale = 2;
    const int width = std::max(256, TextWidth(text, scale) + 24);
    auto texture = std::make_shared<engine::Texture>("Ticker " + text, width, 20);
    texture->Fill(ground);
    PaintText(*texture, 12, 3, text, scale, ink);
    texture->Apply();
    return texture;
}

void BuildLiveCamera(JumboTron& jumbo, engine::Transform* ball) {
    // From high over the player's sideline, following the ball at a dozen yards; a small target
    // keeps the second view of the stadium cheap.
    engine::GameObject& eye = AddFollowCamera("JumboCam", {34, 16, 40}, ball);
    auto picture = std::make_shared<engine::Texture>("JumboCam", 384, 128);
    picture->repeat = false;
    auto& camera = *eye.GetComponent<engine::Camera>();
    camera.targetTexture = picture;
    camera.depth = -2;
    auto& follow = eye.AddComponent<JumboCam>();
    if (ball) follow.trackTarget = ball;
    eye.AddComponent<FeedRate>();
    jumbo.jumboCam = &eye;
    // The board's main screen shows it.
    if (engine::GameObject* screen = jumbo.jumboCamScreen.get()) {
        if (auto* renderer = screen->GetComponent<engine::MeshRenderer>()) {
            auto material = std::make_shared<engine::Material>("JumboCam Screen");
            material->SetMainTexture(picture);
            renderer->SetSharedMaterial(material);
        }
    }
}

void BuildEventPanels(engine::Transform& board) {
    engine::GameObject& banner = *engine::GameObject::Create("Event Panels", &board);
    banner.transform().SetLocalPosition({0, BigScreenStrips().bannerY, -0.3f});
    auto& events = banner.AddComponent<JumboEvents>();
    engine::Transform* b = &banner.transform();
    const Color gold{1, 0.8f, 0.2f, 1}, white{1, 1, 1, 1}, red{1, 0.3f, 0.25f, 1}, green{0.4f, 1, 0.4f, 1};
    const ConferenceRecord& league = Conference();
    events.defaultAnim = AddPanel(b, league.userTeam().name + " vs " + league.opponent().name, white);
    events.touchdownAnim = AddPanel(b, "TOUCHDOWN!", gold);
    events.safetyAnim = AddPanel(b, "SAFETY", red);
    events.interceptionAnim = AddPanel(b, "INTERCEPTED", red);
    events.turnOverAnim = AddPanel(b, "TURNOVER", red);
    events.fourthDownAnim = AddPanel(b, "FOURTH DOWN", gold);
    events.sackAnim = AddPanel(b, "SACKED", red);
    events.incompleteAnim = AddPanel(b, "INCOMPLETE", white);
    events.hotStreakAnim = AddPanel(b, "HOT STREAK!", gold);
    events.firstDownAnim = AddPanel(b, "FIRST DOWN", green);
    events.completionAnim = AddPanel(b, "COMPLETE", green);
    events.youLoseAnim = AddPanel(b, "YOU LOSE", red);
    events.youWinAnim = AddPanel(b, "YOU WIN!", gold);
    events.bonusAnim = AddPanel(b, "BONUS ROUND", gold);
}

// One ticker carries every line: a TickerRandomizer's draw as the field starts would take a number
// from the match's seeded random source and change every match played with a seed.
void BuildTicker(engine::Transform& board) {
    const ConferenceRecord& league = Conference();
    const std::string line = "WELCOME TO THE GAME    " + league.userTeam().name + " VS " + league.opponent().name +
                             "    ROUND " + std::to_string(league.round + 1) + " OF THE SEASON    GO " +
                             league.userTeam().name + "    MAKE SOME NOISE    DEFENSE    DEFENSE    ";
    auto material = std::make_shared<engine::Material>("Ticker");
    material->SetMainTexture(TickerTexture(line, {1, 0.85f, 0.2f, 1}, {0.02f, 0.02f, 0.05f, 1}));
    material->SetColor("_EmissionColor", {0.5f, 0.5f, 0.5f, 1});
    // The strip shows a third of the line on 22 yards of it, and keeps the letters' shape on a longer one.
    const BoardStrips strips = BigScreenStrips();
    material->SetTextureScale("_MainTex", {0.35f * strips.tickerWidth / 22, 1});
    engine::GameObject& ticker = AddMeshPart(&board, "Ticker", BoxMesh({strips.tickerWidth, 0.8f, 0.04f}), material,
                                             {{0, strips.tickerY, -0.3f}});
    ticker.AddComponent<TvTicker>().speed = 0.02f;
}

// The spectator's view: the whole play from behind the passer, up high. It starts off; the
// spectator-camera button swaps it with the player's own eyes.
void BuildTvCamera(engine::Transform* ball) {
    engine::GameObject* eyes = engine::FindWithTag("MainCamera");
    engine::GameObject& tv = AddFollowCamera("TvCamera", {0, 12, -10}, ball);
    auto& camera = *tv.GetComponent<engine::Camera>();
    camera.fieldOfView = 55;
    camera.depth = 1;
    auto& follow = tv.AddComponent<TvCamera>();
    follow.zoomDist = 20;
    follow.startEnabled = false;
    if (ball) follow.trackTarget = ball;
    if (eyes) follow.qbCam = eyes;
}

}  // namespace

void BuildBigScreenPictures() {
    engine::GameObject* board = engine::Find("JumboTron");
    auto* jumbo = board ? board->GetComponent<JumboTron>() : nullptr;
    if (!jumbo) return;
    engine::GameObject* ball = engine::FindWithTag("Football");
    engine::Transform* target = ball ? &ball->transform() : nullptr;
    BuildLiveCamera(*jumbo, target);
    BuildEventPanels(board->transform());
    BuildTicker(board->transform());
    BuildTvCamera(target);
}

}  // namespace content
