/*
 * Builds the ceremony's podium, cups, badge, banners and labels in one pass, then hands them to
 * components that choose what to show. BuildAwardCeremony places a stage object and the helpers
 * hang their parts under it in its local space, so moving the stage moves the whole set. The
 * variants for rounds 0 to 7 are made up front and stored in lists whose index is the round, so
 * the order of those loops matters. A toggle outside the stage switches the stage as a whole.
 */
#include "content/award_ceremony.h"

#include <string>

#include "content/meshes.h"
#include "content/textures.h"
#include "engine/render/sprite.h"
#include "engine/render/text_label.h"
#include "game/modes/award.h"

namespace content {
namespace {

using engine::Color;
using engine::Vector3;

// Gold also colours the badge's digits, the banners' stars and the headline, so a change here
// reaches beyond the cups.
constexpr Color kGold{0.95f, 0.75f, 0.2f, 1};
constexpr Color kSilver{0.78f, 0.8f, 0.84f, 1};
constexpr Color kBronze{0.72f, 0.45f, 0.2f, 1};

// Returns the new label so the caller can either set a fixed text on it or reach its object and
// add a component that drives it.
engine::TextLabel& AddText(engine::Transform* parent, const std::string& name, const Vector3& position, float size,
                           const Color& color) {
    engine::GameObject& object = *engine::GameObject::Create(name, parent);
    // Unturned, text reads from -z: from the player's place, looking down the field.
    object.transform().SetLocalPosition(position);
    auto& label = object.AddComponent<engine::TextLabel>();
    label.fontSize = size;
    label.color = color;
    return label;
}

// A cup on a plinth; the higher the place, the bigger and brighter.
engine::GameObject& AddCup(engine::Transform* parent, const std::string& name, const Vector3& position, float size,
                           const Color& color) {
    engine::GameObject& cup = *engine::GameObject::Create(name, parent);
    cup.transform().SetLocalPosition(position);
    const auto metal = SolidMaterial(name + " Metal", color);
    // The parts scale with `size` from an origin at the plinth's base: 0.25 tall and centred at
    // 0.125, the plinth stands exactly on the origin, so a bigger cup grows upwards and does not
    // sink into the podium.
    AddMeshPart(&cup.transform(), "Plinth", BoxMesh({0.5f * size, 0.25f * size, 0.5f * size}),
                SolidMaterial("Plinth", {0.15f, 0.12f, 0.1f, 1}), {{0, 0.125f * size, 0}});
    AddMeshPart(&cup.transform(), "Stem", CylinderMesh(0.06f * size, 0.5f * size), metal, {{0, 0.5f * size, 0}});
    AddMeshPart(&cup.transform(), "Bowl", SphereMesh(0.3f * size), metal,
                {{0, 1.0f * size, 0}, {0, 0, 0}, {1, 0.8f, 1}});
    // `side` mirrors the handle. Its centre at 0.32 lies just outside the bowl's radius of 0.3, so
    // part of the ring is buried in the bowl and the two look joined.
    for (const float side : {-1.0f, 1.0f}) {
        AddMeshPart(&cup.transform(), "Handle", TorusMesh(0.12f * size, 0.025f * size), metal,
                    {{side * 0.32f * size, 1.0f * size, 0}, {0, 0, 90}});
    }
    return cup;
}

// The trophy of each place reached, index by round: a loss in round r or the seventh win (7).
void AddPlaceTrophies(engine::Transform* stage) {
    auto& setTrophy = stage->gameObject().AddComponent<SetTrophy>();
    for (int round = 0; round <= 7; ++round) {
        // Rounds 5, 6 and 7 get bronze, silver and gold, lower ones plain grey. The size runs from
        // 0.8 for round 0 to 0.8 + 0.15 * 7 = 1.85 for round 7.
        const Color color = round == 7 ? kGold : round == 6 ? kSilver : round == 5 ? kBronze : Color{0.5f, 0.5f, 0.55f, 1};
        const float size = 0.8f + 0.15f * float(round);
        // Height 1 is the podium's top. The eight cups share this one spot, so they start hidden
        // and only one should be switched on at a time.
        engine::GameObject& cup = AddCup(stage, "Place Trophy " + std::to_string(round), {0, 1, -0.5f}, size, color);
        cup.SetActive(false);
        setTrophy.trophies.push_back(&cup);
    }
}

// The shelf of the season's achievement trophies: each stands only once it is earned.
void AddAchievementTrophies(engine::Transform* stage) {
    struct Earned {
        const char* achievement;
        Color color;
    };
    const Earned earned[] = {{"FullRoster", {0.5f, 0.5f, 0.55f, 1}},
                             {"ThirdPlace", kBronze},
                             {"RunnerUp", kSilver},
                             {"Champion", kGold}};
    // Four holders two apart, at x -3, -1, 1 and 3, are centred on the podium's width of 8 and
    // stand behind the place trophy.
    float x = -3;
    for (const Earned& e : earned) {
        engine::GameObject& holder = *engine::GameObject::Create(std::string(e.achievement) + " Trophy", stage);
        holder.transform().SetLocalPosition({x, 1, 1.5f});
        // The component sits on the holder and not on the cup it is given, so hiding the cup does
        // not switch off the component or the label.
        auto& trophy = holder.AddComponent<Trophy>();
        trophy.achievement = e.achievement;
        trophy.trophy = &AddCup(&holder.transform(), e.achievement, {0, 0.5f, 0}, 0.6f, e.color);
        AddText(&holder.transform(), "Label", {0, 0.25f, -0.35f}, 14, {1, 1, 1, 1}).text = e.achievement;
        x += 2;
    }
}

// The round reached as a gold number on a badge on the podium's front, one picture a round.
void AddRoundBadge(engine::Transform* stage) {
    engine::GameObject& badge = *engine::GameObject::Create("Round Number", stage);
    // The podium's front face is at z 0.5 - 4 / 2 = -1.5, so -1.52 keeps the badge just in front
    // of it.
    badge.transform().SetLocalPosition({0, 0.5f, -1.52f});
    badge.transform().SetLocalScale({0.8f, 0.8f, 1});
    badge.AddComponent<engine::Image>();
    auto& number = badge.AddComponent<SetRoundNumber>();
    constexpr int kSize = 32, kScale = 3;
    for (int round = 0; round <= 7; ++round) {
        const std::string digit = std::to_string(round);
        auto texture = std::make_shared<engine::Texture>("Round Number " + digit, kSize, kSize);
        texture->Fill({0.08f, 0.1f, 0.25f, 1});
        // Centres the digit both ways. A glyph is 7 rows high, so at scale 3 it takes 21 of the 32
        // pixels and starts at (32 - 21) / 2 = 5.
        PaintText(*texture, (kSize - TextWidth(digit, kScale)) / 2, (kSize - 7 * kScale) / 2, digit, kScale, kGold);
        texture->Apply();
        auto sprite = std::make_shared<engine::Sprite>();
        sprite->name = "Round " + digit;
        sprite->texture = texture;
        number.roundNumbers.push_back(sprite);
    }
}

// Over the stage a banner of the place reached: a star for every win on it.
void AddPlaceBanners(engine::Transform* stage) {
    engine::GameObject& banners = *engine::GameObject::Create("Place Banners", stage);
    banners.SetActive(false);  // the banners are all there before the round picks one
    auto& byRound = banners.AddComponent<ActivateByRound>();
    const auto cloth = SolidMaterial("Place Banner", {0.08f, 0.1f, 0.3f, 1});
    const auto star = SolidMaterial("Place Star", kGold);
    for (int round = 0; round <= 7; ++round) {
        engine::GameObject& banner =
            *engine::GameObject::Create("Place Banner " + std::to_string(round), &banners.transform());
        banner.transform().SetLocalPosition({0, 6, 0.2f});
        AddMeshPart(&banner.transform(), "Cloth", BoxMesh({7.5f, 1, 0.05f}), cloth);
        for (int win = 0; win < round; ++win) {
            // Spreads the stars evenly about the middle: three wins give offsets of -0.85, 0 and
            // 0.85, two give -0.425 and 0.425, and round 0 leaves the cloth bare. Seven stars
            // reach 2.55 to a side, inside the cloth's 3.75. The small negative z brings them out
            // in front of the cloth.
            AddMeshPart(&banner.transform(), "Star", BoxMesh({0.5f, 0.5f, 0.08f}), star,
                        {{0.85f * (float(win) - float(round - 1) / 2), 0, -0.03f}, {0, 0, 45}});
        }
        byRound.objectsByRound.push_back(&banner);
    }
    banners.SetActive(true);
}

}  // namespace

void BuildAwardCeremony() {
    engine::GameObject& stage = *engine::GameObject::Create("Award Ceremony");
    stage.transform().SetPosition({0, 0, 24});
    // Shown for the ceremony only; the toggle stays out of what it hides, so it can show it again.
    engine::GameObject::Create("Award Ceremony Toggle")->AddComponent<AwardToggle>().target = &stage;
    engine::Transform* s = &stage.transform();
    AddMeshPart(s, "Podium", BoxMesh({8, 1, 4}), SolidMaterial("Podium", {0.12f, 0.14f, 0.35f, 1}),
                {{0, 0.5f, 0.5f}});
    AddPlaceTrophies(s);
    AddAchievementTrophies(s);
    AddRoundBadge(s);
    AddPlaceBanners(s);

    // The headline, the win count and the high score get no text here; that is left to the
    // component on the label's own object. The captions are fixed.
    AddText(s, "Victory Text", {0, 4.2f, 0}, 90, kGold).gameObject().AddComponent<SetVictoryText>();
    AddText(s, "Wins Label", {-2.5f, 3.2f, 0}, 30, {1, 1, 1, 1}).text = "WINS";
    AddText(s, "Win Counter", {-2.5f, 2.6f, 0}, 60, {1, 1, 1, 1}).gameObject().AddComponent<WinCounter>();
    AddText(s, "High Score Label", {2.5f, 3.2f, 0}, 30, {1, 1, 1, 1}).text = "HIGH SCORE";
    AddText(s, "High Score", {2.5f, 2.6f, 0}, 60, {1, 1, 1, 1}).gameObject().AddComponent<HighScorePlaque>();
}

}  // namespace content
