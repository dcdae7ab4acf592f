/*
 * Checks how crowd cards end up in the stands, first in a full stadium scene and then in a tiny
 * scene built by hand. The stadium test steps frames until the merge count reaches four, then adds
 * up materials and vertices under the objects tagged Crowd. The slope test drops one card over a
 * tilted box and one over nothing, and compares where they come to rest with plain trigonometry.
 */
#include <gtest/gtest.h>

#include <set>

#include "content/field_scene.h"
#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/render/renderer.h"
#include "game/core/game_manager.h"
#include "game/presentation/crowd.h"
#include "tests/support/scene_fixture.h"

namespace {

using CrowdFieldTest = testing_support::SceneTest;

TEST_F(CrowdFieldTest, TheStandsFillWithThousandsOfCardsMergedIntoTwoMeshesASection) {
    GameManager().NewGame();
    ASSERT_NO_FATAL_FAILURE(LoadScene(content::FieldSceneName({content::StadiumKind::Home, 3, LeagueType::Bot})));
    engine::GameObject* randomizer = engine::Find("Crowd Randomizer");
    ASSERT_NE(randomizer, nullptr);
    const int authored = CrowdStatics().unplacedCrowds;
    EXPECT_GT(authored, 1000) << "the first frame registered the cards";
    ASSERT_TRUE(StepUntil([] { return CrowdCombiner::MergedCrowds() >= 4; }, 72 * 3));
    Step();
    const auto sections = engine::FindObjectsWithTag("Crowd");
    ASSERT_EQ(sections.size(), 4u);
    std::size_t vertices = 0;
    for (engine::GameObject* section : sections) {
        // A set, so renderers that share a material count once.
        std::set<std::string> materials;
        for (const auto* renderer : section->GetComponentsInChildren<engine::MeshRenderer>()) {
            materials.insert(renderer->sharedMaterial()->name);
            vertices += renderer->GetComponent<engine::MeshFilter>()->sharedMesh->vertices.size();
        }
        EXPECT_EQ(materials, (std::set<std::string>{"Crowd", "Crowd Sib"})) << section->name;
    }
    // The sum runs over all four sections: 1000 authored cards, doubled, at 4 vertices each give
    // the floor of 8000.
    EXPECT_GE(vertices, std::size_t(2000 * 4)) << "thousands of cards, two for each authored one";
    EXPECT_EQ(randomizer->transform().childCount(), 0);
    EXPECT_TRUE(Errors().empty()) << Errors().front();
}

TEST_F(CrowdFieldTest, APlacementHelperKeepsACardOnTheSlopeFacingDownIt) {
    RegisterScene("Slope", [] {
        engine::GameObject& stand = *engine::GameObject::Create("stand");
        stand.transform().SetEulerAngles({-30, 0, 0});  // rising towards +z
        stand.AddComponent<engine::BoxCollider>().SetSize({20, 0.2f, 20});
        engine::GameObject& card = *engine::GameObject::Create("card");
        card.transform().SetPosition({1, 3, 2});
        card.AddComponent<CrowdPlacementHelper>();
        engine::GameObject& stray = *engine::GameObject::Create("stray");
        stray.transform().SetPosition({60, 3, 0});  // nothing under it
        stray.AddComponent<CrowdPlacementHelper>();
    });
    ASSERT_NO_FATAL_FAILURE(LoadScene("Slope"));
    Step();
    engine::GameObject* card = engine::Find("card");
    const engine::Vector3 at = card->transform().position();
    // Height of the tilted top face at the card's z of 2: the centre plane is at 1.155, and half
    // the 0.2 thickness measured vertically adds 0.115, so the card should rest near 2.07.
    const float surface = std::tan(glm::radians(30.0f)) * 2 + 0.1f / std::cos(glm::radians(30.0f));
    EXPECT_NEAR(at.y, surface + 0.8f, 0.02f) << "0.8 above the stand";
    EXPECT_LT(card->transform().forward().z, -0.9f) << "faces down the slope";
    // No vertical part in the facing, so the card stands upright instead of leaning with the
    // slope.
    EXPECT_NEAR(card->transform().forward().y, 0, 1e-4f);
    const engine::Vector3 settled = card->transform().position();
    Step(3);
    // Compared without a tolerance, so even a tiny drift per frame would fail.
    EXPECT_EQ(card->transform().position(), settled) << "a card that has not moved is left alone";
    // The stand reaches only 10 to each side, so at x 60 the card must keep its starting position.
    EXPECT_EQ(engine::Find("stray")->transform().position(), (engine::Vector3{60, 3, 0}));
}

}  // namespace
