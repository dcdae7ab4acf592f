#include "content/award_ceremony.h"

#include <string>

#include "content/meshes.h"
#include "engine/render/text_label.h"
#include "game/modes/award.h"

namespace content {
namespace {

using engine::Color;
using engine::Vector3;

constexpr Color kGold{0.95f, 0.75f, 0.2f, 1};
constexpr Color kSilver{0.78f, 0.8f, 0.84f, 1};
constexpr Color kBronze{0.72f, 0.45f, 0.2f, 1};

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
    AddMeshPart(&cup.transform(), "Plinth", BoxMesh({0.5f * size, 0.25f * size, 0.5f * size}),
                SolidMaterial("Plinth", {0.15f, 0.12f, 0.1f, 1}), {{0, 0.125f * size, 0}});
    AddMeshPart(&cup.transform(), "Stem", CylinderMesh(0.06f * size, 0.5f * size), metal, {{0, 0.5f * size, 0}});
    AddMeshPart(&cup.transform(), "Bowl", SphereMesh(0.3f * size), metal,
                {{0, 1.0f * size, 0}, {0, 0, 0}, {1, 0.8f, 1}});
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
        const Color color = round == 7 ? kGold : round == 6 ? kSilver : round == 5 ? kBronze : Color{0.5f, 0.5f, 0.55f, 1};
        const float size = 0.8f + 0.15f * float(round);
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
    float x = -3;
    for (const Earned& e : earned) {
        engine::GameObject& holder = *engine::GameObject::Create(std::string(e.achievement) + " Trophy", stage);
        holder.transform().SetLocalPosition({x, 1, 1.5f});
        auto& trophy = holder.AddComponent<Trophy>();
        trophy.achievement = e.achievement;
        trophy.trophy = &AddCup(&holder.transform(), e.achievement, {0, 0.5f, 0}, 0.6f, e.color);
        AddText(&holder.transform(), "Label", {0, 0.25f, -0.35f}, 14, {1, 1, 1, 1}).text = e.achievement;
        x += 2;
    }
}

}  // namespace

void BuildAwardCeremony() {
    engine::GameObject& stage = *engine::GameObject::Create("Award Ceremony");
    stage.transform().SetPosition({0, 0, 24});
    stage.AddComponent<AwardToggle>();
    engine::Transform* s = &stage.transform();
    AddMeshPart(s, "Podium", BoxMesh({8, 1, 4}), SolidMaterial("Podium", {0.12f, 0.14f, 0.35f, 1}),
                {{0, 0.5f, 0.5f}});
    AddPlaceTrophies(s);
    AddAchievementTrophies(s);

    AddText(s, "Victory Text", {0, 4.2f, 0}, 90, kGold).gameObject().AddComponent<SetVictoryText>();
    AddText(s, "Wins Label", {-2.5f, 3.2f, 0}, 30, {1, 1, 1, 1}).text = "WINS";
    AddText(s, "Win Counter", {-2.5f, 2.6f, 0}, 60, {1, 1, 1, 1}).gameObject().AddComponent<WinCounter>();
    AddText(s, "High Score Label", {2.5f, 3.2f, 0}, 30, {1, 1, 1, 1}).text = "HIGH SCORE";
    AddText(s, "High Score", {2.5f, 2.6f, 0}, 60, {1, 1, 1, 1}).gameObject().AddComponent<HighScorePlaque>();
}

}  // namespace content
