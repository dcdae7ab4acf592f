#include "content/stadium.h"

#include "content/crowd.h"
#include "content/meshes.h"
#include "content/textures.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite.h"
#include "engine/render/text_label.h"
#include "game/core/game_manager.h"
#include "game/modes/award.h"
#include "game/modes/conference.h"
#include "game/presentation/jumbotron.h"
#include "game/presentation/score_panel.h"
#include "game/presentation/team_colors.h"

namespace content {
namespace {

using engine::Color;
using engine::Vector3;

// Twice this is 53.326, the width FieldTexture paints, so the two have to change together or the
// markings no longer fit the field mesh.
constexpr float kHalfWidth = 26.663f;

// The collider takes the same size as the mesh, so what is seen is what is hit.
engine::GameObject& AddSolidBox(engine::Transform* parent, const std::string& name, const Vector3& size,
                                const Vector3& position, const Color& color) {
    engine::GameObject& box = AddMeshPart(parent, name, BoxMesh(size), SolidMaterial(name, color), {position});
    box.AddComponent<engine::BoxCollider>().SetSize(size);
    box.tag = "Stadium";
    box.layer = layers::Stadium;
    return box;
}

// The post's origin lies on the ground below the crossbar. `facing` is the sign of the direction
// away from the field: at z = -10 with -1 the base stands at z = -11.5, behind the end line, and
// the neck reaches forward from it to the crossbar.
void BuildGoalPost(engine::Transform* root, float z, float facing) {
    const auto yellow = SolidMaterial("Goal Post", {0.95f, 0.85f, 0.1f, 1});
    engine::GameObject& post = *engine::GameObject::Create("Goal Post", root);
    post.transform().SetPosition({0, 0, z});
    engine::Transform* p = &post.transform();
    // In yards: the bar is 10 feet up and the uprights are 18.5 feet apart (2 * 3.083 yards).
    const float crossbar = 3.333f, halfSpan = 3.083f, upright = 10.0f;
    AddMeshPart(p, "Base", CylinderMesh(0.12f, crossbar), yellow, {{0, crossbar / 2, facing * 1.5f}});
    AddMeshPart(p, "Neck", BoxMesh({0.2f, 0.2f, 1.5f}), yellow, {{0, crossbar, facing * 0.75f}});
    // The cylinder stands along y, as the base shows, so a quarter turn about z lays it across the
    // field.
    AddMeshPart(p, "Crossbar", CylinderMesh(0.08f, 2 * halfSpan), yellow, {{0, crossbar, 0}, {0, 0, 90}});
    for (const float side : {-1.0f, 1.0f}) {
        AddMeshPart(p, "Upright", CylinderMesh(0.06f, upright), yellow, {{side * halfSpan, crossbar + upright / 2, 0}});
    }
}

// Tiered stands along one side: `count` rows of seats rising away from the field.
void BuildStands(engine::Transform* root, const std::string& name, const Vector3& start, const Vector3& along,
                 const Vector3& away, float length, int rows, const Color& color) {
    // Each row sits 1.2 further out and 1 higher than the one before it.
    const Vector3 step = away * 1.2f + Vector3{0, 1.0f, 0};
    for (int row = 0; row < rows; ++row) {
        const Vector3 centre = start + step * float(row) + Vector3{0, 0.5f, 0};
        // `away` may point to negative x or z, so absolute values keep the box size positive. The
        // height grows by one a row, which makes each row a solid block down to the ground instead
        // of a floating step.
        const Vector3 size = glm::abs(along) * length + glm::abs(away) * 1.2f + Vector3{0, 1.0f + float(row), 0};
        // Lowering the centre by half the extra height keeps the bottom at the start's level: row
        // 4 is 5 high with its centre at 4.5 - 2 = 2.5, so it spans 0 to 5.
        const Vector3 position = centre - Vector3{0, float(row) * 0.5f, 0};
        // Even rows are drawn at 80% brightness, so neighbouring rows can be told apart.
        const Color shade{color.r * (0.8f + 0.2f * float(row % 2)), color.g * (0.8f + 0.2f * float(row % 2)),
                          color.b * (0.8f + 0.2f * float(row % 2)), 1};
        AddSolidBox(root, name + " Row " + std::to_string(row), size, position, shade);
    }
}

// The seat rows of the stands BuildStands raises, for the crowd: each row's top, along its middle.
std::vector<CrowdRow> StandCrowdRows(int sideRows) {
    std::vector<CrowdRow> rows;
    for (int row = 0; row < sideRows; ++row) {
        const float top = 1.0f + float(row), out = 34.5f + 1.2f * float(row);
        for (const float side : {-1.0f, 1.0f}) {
            rows.push_back({{side * out, top, -14}, {side * out, top, 114}, {-side, 0, 0}});
        }
        if (row < sideRows / 2) {
            const float z = -21.5f - 1.2f * float(row);
            rows.push_back({{-32, top, z}, {32, top, z}, {0, 0, 1}});
        }
    }
    return rows;
}

// The label belongs to the new object; callers keep only its address, which is good for as long as
// that object lives.
engine::TextLabel& AddLabel(engine::Transform* parent, const std::string& name, const Vector3& position, float size) {
    engine::GameObject& object = *engine::GameObject::Create(name, parent);
    object.transform().SetLocalPosition(position);
    auto& label = object.AddComponent<engine::TextLabel>();
    label.fontSize = size;
    return label;
}

// Dark ink on a light team colour, light ink on a dark one.
Color InkOn(const Color& background) {
    // Green weighs most and blue least, as the eye sees them. The default home blue (0.1, 0.2,
    // 0.6) comes to about 0.22 and gets white ink; the goal post yellow would come to about 0.79
    // and get dark ink.
    const float luminance = 0.299f * background.r + 0.587f * background.g + 0.114f * background.b;
    return luminance > 0.55f ? Color{0.08f, 0.08f, 0.1f, 1} : Color{1, 1, 1, 1};
}

engine::Image& AddBackground(engine::Transform* parent, const std::string& name, const Vector3& position,
                             const Vector3& scale) {
    engine::GameObject& object = *engine::GameObject::Create(name, parent);
    object.transform().SetLocalPosition(position);
    object.transform().SetLocalScale(scale);
    return object.AddComponent<engine::Image>();
}

// The board is read from the passer's spot at the far end, well over a hundred yards off: every
// line on it stands at least 1.6 yards tall, the scores and the clock about twice that. Under the live
// picture, a score row (each team's name over its score, the quarter and the clock between them),
// then the down and the play clock, then the season's total and record.
struct BoardLayout {
    static constexpr float kWidth = 32, kHeight = 24, kCentreY = 20.5f;
    static constexpr Vector3 kLiveSize{24, 8, 0.05f};
    static constexpr float kLiveY = 5.4f;
    static constexpr float kTeamX = 10.5f, kTeamWidth = 10.5f, kDownX = -9.5f;
    static constexpr float kNameY = -0.1f, kScoreY = -3.2f, kDownY = -7.3f, kSeasonY = -9.9f;
    // Each team's colour is two strips, one behind the name and one behind the score, each centred
    // on its text: cards are drawn farthest first by the depth of their middle, so a text off its
    // card's middle would count as behind it once the view tilts (looking up at the board, or
    // down from the TV camera) and the card would be drawn over it.
    static constexpr float kNameStripHeight = 2.2f, kScoreStripHeight = 4.0f;
    static constexpr float kNameSize = 160, kScoreSize = 360, kClockSize = 320, kDownSize = 220, kSeasonSize = 160;
    static constexpr float kBannerY = 10.7f, kTickerY = -11.35f;
};

void BuildScoreBoard(engine::Transform* root) {
    using L = BoardLayout;
    const Color frame{0.12f, 0.12f, 0.14f, 1};
    engine::GameObject& screen = *engine::GameObject::Create("JumboTron", root);
    // Unturned, the board's front (local -z, where its text reads left to right) looks down the
    // field from behind the far end zone; the frame stands behind the screens.
    screen.transform().SetPosition({0, L::kCentreY, 125});
    engine::Transform* s = &screen.transform();
    AddMeshPart(s, "Frame", BoxMesh({L::kWidth, L::kHeight, 0.6f}), SolidMaterial("Screen Frame", frame),
                {{0, 0, 0.35f}});
    const float pillar = L::kCentreY - L::kHeight / 2 + 1;
    AddMeshPart(s, "Pillar", BoxMesh({1.5f, pillar, 1.5f}), SolidMaterial("Screen Frame", frame),
                {{0, -L::kCentreY + pillar / 2, 0.35f}});
    auto& jumbo = screen.AddComponent<JumboTron>();

    engine::GameObject& live = AddMeshPart(s, "Live Screen", BoxMesh(L::kLiveSize),
                                           SolidMaterial("Live Screen", {0.05f, 0.05f, 0.08f, 1}), {{0, L::kLiveY, 0}});
    jumbo.jumboCamScreen = &live;
    engine::GameObject& breakEffect =
        AddMeshPart(s, "Break Effect", BoxMesh({L::kWidth - 1, L::kHeight - 1, 0.02f}),
                    SolidMaterial("Break Effect", {1, 0.4f, 0.1f, 1}), {{0, 0, -0.15f}});
    breakEffect.SetActive(false);
    jumbo.breakEffect = &breakEffect;
    // In the ceremony the place reached fills the screen in the player's colours.
    engine::GameObject& overlayObject = *engine::GameObject::Create("Award Overlay", s);
    overlayObject.transform().SetLocalPosition({0, 0, -0.6f});
    auto& overlay = overlayObject.AddComponent<AwardOverlay>();
    overlay.background = &AddBackground(&overlayObject.transform(), "Award Background", {0, 0, 0},
                                        {L::kWidth - 2, L::kHeight - 2, 1});
    overlay.text = &AddLabel(&overlayObject.transform(), "Award Text", {0, 0, -0.2f}, 300);
    overlayObject.SetActive(false);
    jumbo.awardOverlay = &overlayObject;

    // Layers of the board stand a fifth of a yard apart: from midfield, a hundred yards off, the
    // depth buffer cannot tell much closer ones apart and they would flicker through each other.
    engine::GameObject& panelObject = *engine::GameObject::Create("ScorePanel", s);
    panelObject.transform().SetLocalPosition({0, 0, -0.3f});
    engine::Transform* p = &panelObject.transform();
    auto& panel = panelObject.AddComponent<ScorePanel>();
    jumbo.underAwardOverlay = &panelObject;
    panel.scoreboard = true;
    panel.lerpClockTime = true;
    // The team colours are unit cards scaled to each strip: the panel colours the score's as it
    // starts, the name's takes the same colour here.
    const Color primary = GameManager().primaryColor();
    const Team& opponent = Conference().opponent();
    const Color colourO = primary, colourD = ColorDiff(opponent.color, primary) ? opponent.color : opponent.color2;
    panel.backgroundO = &AddBackground(p, "Background O", {-L::kTeamX, L::kScoreY, 0}, {L::kTeamWidth, L::kScoreStripHeight, 1});
    panel.backgroundD = &AddBackground(p, "Background D", {L::kTeamX, L::kScoreY, 0}, {L::kTeamWidth, L::kScoreStripHeight, 1});
    AddBackground(p, "Name Background O", {-L::kTeamX, L::kNameY, 0}, {L::kTeamWidth, L::kNameStripHeight, 1}).color = colourO;
    AddBackground(p, "Name Background D", {L::kTeamX, L::kNameY, 0}, {L::kTeamWidth, L::kNameStripHeight, 1}).color = colourD;
    panel.nameO = &AddLabel(p, "Name O", {-L::kTeamX, L::kNameY, -0.2f}, L::kNameSize);
    panel.nameD = &AddLabel(p, "Name D", {L::kTeamX, L::kNameY, -0.2f}, L::kNameSize);
    panel.scoreO = &AddLabel(p, "Score O", {-L::kTeamX, L::kScoreY, -0.2f}, L::kScoreSize);
    panel.scoreD = &AddLabel(p, "Score D", {L::kTeamX, L::kScoreY, -0.2f}, L::kScoreSize);
    panel.round = &AddLabel(p, "Round", {0, L::kNameY, -0.2f}, L::kNameSize);
    panel.clock = &AddLabel(p, "Clock", {0, L::kScoreY, -0.2f}, L::kClockSize);
    panel.downAndDist = &AddLabel(p, "Down And Distance", {L::kDownX, L::kDownY, -0.2f}, L::kDownSize);
    panel.playClock = &AddLabel(p, "Play Clock", {L::kTeamX, L::kDownY, -0.2f}, L::kDownSize);
    panel.total = &AddLabel(p, "Total", {-L::kTeamX, L::kSeasonY, -0.2f}, L::kSeasonSize);
    panel.record = &AddLabel(p, "Record", {L::kTeamX, L::kSeasonY, -0.2f}, L::kSeasonSize);
    // The clock and the play clock in the board's amber, the down in white.
    panel.clock->color = panel.playClock->color = {1, 0.78f, 0.2f, 1};
    // The names and scores stand on the team colours the panel gives its backgrounds as it starts.
    const Color inkO = InkOn(colourO);
    const Color inkD = InkOn(colourD);
    panel.nameO->color = panel.scoreO->color = inkO;
    panel.nameD->color = panel.scoreD->color = inkD;
}

}  // namespace

BoardStrips BigScreenStrips() {
    using L = BoardLayout;
    return {L::kBannerY, L::kNameSize, L::kTickerY, L::kWidth - 2};
}

void SetFieldLayerCollisions() {
    engine::Physics::IgnoreLayerCollision(layers::Ground, layers::Ball);
    // A handoff reach feels for the passer's hand and nothing else.
    for (int layer = 0; layer < engine::kLayerCount; ++layer) {
        if (layer != layers::Hand) engine::Physics::IgnoreLayerCollision(layers::Trigger, layer);
    }
    engine::Physics::IgnoreLayerCollision(layers::Player, layers::Player);
    engine::Physics::IgnoreLayerCollision(layers::Opponent, layers::Opponent);
    engine::Physics::IgnoreLayerCollision(layers::Player, layers::Opponent);
    engine::Physics::IgnoreLayerCollision(layers::Quarterback, layers::Ball);
    engine::Physics::IgnoreLayerCollision(layers::Quarterback, layers::Player);
    for (int layer = 0; layer < engine::kLayerCount; ++layer) {
        if (layer != layers::Ground) engine::Physics::IgnoreLayerCollision(layers::QuarterbackBody, layer);
    }
    for (const int layer : {layers::Default, layers::Ball, layers::Player, layers::Opponent, layers::Quarterback,
                            layers::QuarterbackBody, layers::Trigger}) {
        engine::Physics::IgnoreLayerCollision(layers::Helmet, layer);
    }
}

void BuildStadium(const StadiumLook& look) {
    SetFieldLayerCollisions();
    engine::GameObject& stadium = *engine::GameObject::Create("Stadium");
    engine::Transform* root = &stadium.transform();

    engine::GameObject& ground = *engine::GameObject::Create("Ground", root);
    ground.transform().SetPosition({0, -0.5f, 50});
    ground.layer = layers::Ground;
    ground.AddComponent<engine::BoxCollider>().SetSize({120, 1, 200});
    AddMeshPart(&ground.transform(), "Surround", PlaneMesh(100, 190),
                SolidMaterial("Surround", {0.18f, 0.42f, 0.16f, 1}), {{0, 0.49f, 0}});

    auto fieldMaterial = std::make_shared<engine::Material>("Field " + look.homeName);
    fieldMaterial->SetMainTexture(FieldTexture(look.homeName, look.homeColor, look.homeColor2));
    AddMeshPart(root, "Field", PlaneMesh(2 * kHalfWidth, 120), fieldMaterial, {{0, 0.01f, 50}});

    BuildGoalPost(root, -10, -1);
    BuildGoalPost(root, 110, 1);

    Color standColor{0.35f, 0.35f, 0.4f, 1};
    if (look.kind == StadiumKind::Home) standColor = look.homeColor;
    if (look.kind == StadiumKind::BonusStadium1) standColor = {0.2f, 0.5f, 0.6f, 1};
    if (look.kind == StadiumKind::BonusStadium2) standColor = {0.5f, 0.25f, 0.55f, 1};
    if (look.kind == StadiumKind::ChampBowl) standColor = {0.75f, 0.6f, 0.15f, 1};
    const int rows = look.kind == StadiumKind::ChampBowl ? 14 : 10;
    const Color wall{0.25f, 0.25f, 0.28f, 1};
    for (const float side : {-1.0f, 1.0f}) {
        AddSolidBox(root, "Wall", {0.4f, 1.2f, 140}, {side * 33, 0.6f, 50}, wall);
        BuildStands(root, side < 0 ? "West Stand" : "East Stand", {side * 34.5f, 0, 50}, {0, 0, 1}, {side, 0, 0}, 130,
                    rows, standColor);
    }
    AddSolidBox(root, "Wall", {66, 1.2f, 0.4f}, {0, 0.6f, -20}, wall);
    AddSolidBox(root, "Wall", {66, 1.2f, 0.4f}, {0, 0.6f, 120}, wall);
    BuildStands(root, "South Stand", {0, 0, -21.5f}, {1, 0, 0}, {0, 0, -1}, 66, rows / 2, standColor);
    BuildCrowd(root, StandCrowdRows(rows));
    BuildScoreBoard(root);
}

}  // namespace content
