/*
 * Tests how the stands are filled and coloured. A randomizer deals its cards out to the sections
 * tagged as crowd, a limited number a frame, and gives each one a twin in a second material;
 * combiners then merge each section into one mesh per material and remove the cards over later
 * frames. Progress is kept in shared counters, which the tests read between steps to follow work
 * spread over several frames. The material dressing tests cover a separate routine that picks team
 * colours and logos under a cap on how many run at once.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/render/renderer.h"
#include "game/core/game_manager.h"
#include "game/modes/conference.h"
#include "game/presentation/crowd.h"
#include "game/presentation/set_material_properties.h"
#include "tests/game/game_fixture.h"

namespace {

// A card one unit wide and high with its base at y = 0. The top corners come first, then the
// bottom ones, the same order CardUv uses for its coordinates. All coordinates start at zero, so
// any picture seen on a card later was put there by the randomizer.
engine::MeshPtr Card() {
    auto mesh = std::make_shared<engine::Mesh>("card");
    mesh->vertices = {{0.5f, 1, 0}, {-0.5f, 1, 0}, {0.5f, 0, 0}, {-0.5f, 0, 0}};
    mesh->uv.assign(4, {0, 0});
    mesh->SetTriangles({2, 0, 3, 3, 0, 1});
    return mesh;
}

// The two materials are made anew for each test and compared by pointer, which is how a twin is
// told from its original.
class CrowdTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        cardMaterial = std::make_shared<engine::Material>("card");
        sibMaterial = std::make_shared<engine::Material>("sib");
    }

    // The randomizer is never handed these sections, so the tag is what marks them as places for
    // cards. They have to exist before the step in which cards are placed.
    std::vector<engine::GameObject*> AddSections(int count, bool combiners) {
        std::vector<engine::GameObject*> sections;
        for (int i = 0; i < count; ++i) {
            engine::GameObject& section = *engine::GameObject::Create("section " + std::to_string(i));
            section.tag = "Crowd";
            if (combiners) section.AddComponent<CrowdCombiner>();
            sections.push_back(&section);
        }
        return sections;
    }

    CrowdRandomizer& AddRandomizer(int cards) {
        engine::GameObject& holder = *engine::GameObject::Create("randomizer");
        auto& randomizer = holder.AddComponent<CrowdRandomizer>();
        randomizer.sibMaterial = sibMaterial;
        for (int i = 0; i < cards; ++i) {
            engine::GameObject& card = *engine::GameObject::Create("card", &holder.transform());
            // The holder stays at the origin, so this is also the world position. The height of 2
            // lets later checks tell world coordinates from the card's own 0 to 1.
            card.transform().SetPosition({float(i), 2, 40});
            card.AddComponent<engine::MeshFilter>().sharedMesh = Card();
            card.AddComponent<engine::MeshRenderer>().SetSharedMaterial(cardMaterial);
        }
        return randomizer;
    }

    static int CardsUnder(const std::vector<engine::GameObject*>& sections) {
        int cards = 0;
        for (const engine::GameObject* section : sections) cards += section->transform().childCount();
        return cards;
    }

    engine::MaterialPtr cardMaterial, sibMaterial;
};

TEST_F(CrowdTest, ACardShowsItsColumnsOfTheStripWrappingPastTheEnd) {
    struct Case {
        int k, width, max;
        float left, right;
    };
    // Columns are counted from k over the strip's max. With k = 20 and width 7 the right edge is
    // 27/24, beyond 1, and is left that way for the texture to repeat rather than being folded
    // back. With k = 23 and width 1 it ends exactly at 1.
    for (const Case c : {Case{0, 7, 24, 0, 7 / 24.0f}, Case{20, 7, 24, 20 / 24.0f, 27 / 24.0f},
                         Case{23, 1, 24, 23 / 24.0f, 1}}) {
        const auto uv = CrowdRandomizer::CardUv(c.k, c.width, c.max);
        ASSERT_EQ(uv.size(), 4u);
        EXPECT_EQ(uv[0], (engine::Vector2{c.left, 1})) << c.k;
        EXPECT_EQ(uv[1], (engine::Vector2{c.right, 1})) << c.k;
        EXPECT_EQ(uv[2], (engine::Vector2{c.left, 0})) << c.k;
        EXPECT_EQ(uv[3], (engine::Vector2{c.right, 0})) << c.k;
    }
}

TEST_F(CrowdTest, PlacesTwoHundredCardsAFrameEachWithATwinOfTheOtherMaterial) {
    const auto sections = AddSections(4, false);
    AddRandomizer(450);
    Step();  // the first step registers all, places 200 and waits
    EXPECT_EQ(CrowdStatics().unplacedCrowds, 250);
    // Each placed card brings its twin, so 200 placements put 400 objects in the sections; 450
    // cards end as 900.
    EXPECT_EQ(CardsUnder(sections), 400);
    Step();
    EXPECT_EQ(CrowdStatics().unplacedCrowds, 50);
    Step();
    EXPECT_EQ(CrowdStatics().unplacedCrowds, 0);
    EXPECT_EQ(CardsUnder(sections), 900);
    // Originals are moved out of the randomizer instead of copied, leaving it empty.
    EXPECT_EQ(engine::Find("randomizer")->transform().childCount(), 0);

    std::set<float> lefts;
    int twins = 0;
    for (const engine::GameObject* section : sections) {
        for (int i = 0; i < section->transform().childCount(); ++i) {
            const engine::GameObject& card = section->transform().GetChild(i)->gameObject();
            const auto& mesh = *card.GetComponent<engine::MeshFilter>()->sharedMesh;
            EXPECT_NE(&mesh, Card().get());
            lefts.insert(mesh.uv[0].x);
            // Whatever column a card starts at, it shows 7 of the 24, so the width is fixed and
            // only the left edge varies.
            EXPECT_NEAR(mesh.uv[1].x - mesh.uv[0].x, 7 / 24.0f, 1e-6f);
            if (card.GetComponent<engine::MeshRenderer>()->sharedMaterial() == sibMaterial) ++twins;
            EXPECT_NEAR(card.transform().position().y, 2, 1e-5f) << "cards keep their place in the stands";
        }
    }
    EXPECT_EQ(twins, 450);
    EXPECT_GT(lefts.size(), 20u) << "the pictures are drawn from the whole strip";
}

// With no cards the count of unplaced ones must still settle at 0, and empty sections must still
// count as merged; otherwise anything waiting for all four would wait forever.
TEST_F(CrowdTest, ARandomizerWithoutChildrenAddsNothingAndTheCombinersGoOn) {
    AddSections(4, true);
    AddRandomizer(0);
    Step();
    EXPECT_EQ(CrowdStatics().unplacedCrowds, 0);
    Step(20);
    EXPECT_EQ(CrowdCombiner::MergedCrowds(), 4);
}

TEST_F(CrowdTest, HomeGamesUseTheAlternateMaterialsWhenSet) {
    struct Case {
        int round;  // even rounds are at home
        bool alternates;
        std::string card, twin;
    };
    for (const Case& c : {Case{0, true, "home", "home sib"}, Case{1, true, "card", "sib"},
                          Case{0, false, "card", "sib"}}) {
        Conference().round = c.round;
        const auto sections = AddSections(1, false);
        CrowdRandomizer& randomizer = AddRandomizer(1);
        // The alternates are set before the first step, because that step already places the only
        // card. Round 1 has them too but keeps the usual materials, as it is played away.
        if (c.alternates) {
            randomizer.homeAlternate = std::make_shared<engine::Material>("home");
            randomizer.homeSibAlternate = std::make_shared<engine::Material>("home sib");
        }
        Step();
        std::multiset<std::string> names;
        for (int i = 0; i < sections[0]->transform().childCount(); ++i) {
            names.insert(sections[0]->transform().GetChild(i)->gameObject().GetComponent<engine::MeshRenderer>()->sharedMaterial()->name);
        }
        EXPECT_EQ(names, (std::multiset<std::string>{c.card, c.twin})) << c.round << c.alternates;
        // A section left over would still carry the crowd tag in the next case and could take its
        // card, leaving the new section short.
        engine::DestroyImmediate(sections[0]);
        engine::DestroyImmediate(&randomizer.gameObject());
    }
}

TEST_F(CrowdTest, EachSectionMergesIntoOneMeshPerMaterialThenBurnsItsCards) {
    const auto sections = AddSections(4, true);
    AddRandomizer(1000);
    int frames = 0;
    // Placing 1000 cards at 200 a frame takes five frames, so no section may be merged after the
    // first. The limit of 200 frames turns a stuck merge into a failed assertion instead of an
    // endless loop.
    while (CrowdCombiner::MergedCrowds() < 4 && frames < 200) {
        Step();
        ++frames;
        if (frames == 1) {
            EXPECT_EQ(CrowdCombiner::MergedCrowds(), 0);
        }
    }
    ASSERT_EQ(CrowdCombiner::MergedCrowds(), 4);
    // From the combiners' next frame the cards go, at most BURNS_PER_FRAME of a section a frame,
    // and the combiners after them.
    auto children = [&] {
        int count = 0;
        for (const engine::GameObject* section : sections) count += section->transform().childCount();
        return count;
    };
    int burning = 0;
    // A combiner removes itself once its cards are gone, so its absence marks the end. Only the
    // first section is watched here; the loop further down checks the others.
    while (sections[0]->GetComponent<CrowdCombiner>() && burning < 100) {
        const int before = children();
        Step();
        ++burning;
        ASSERT_LE(before - children(), 4 * CrowdCombiner::BURNS_PER_FRAME);
    }
    // The 1000 cards and their twins make 2000 objects, and four sections each remove at most
    // BURNS_PER_FRAME of them a frame, so finishing sooner would mean the limit was broken.
    EXPECT_GE(burning, 2000 / (4 * CrowdCombiner::BURNS_PER_FRAME));
    int vertices = 0;
    for (const engine::GameObject* section : sections) {
        EXPECT_EQ(section->GetComponent<CrowdCombiner>(), nullptr);
        std::set<const engine::Material*> materials;
        for (int i = 0; i < section->transform().childCount(); ++i) {
            const engine::GameObject& merged = section->transform().GetChild(i)->gameObject();
            const auto* renderer = merged.GetComponent<engine::MeshRenderer>();
            EXPECT_TRUE(materials.insert(renderer->sharedMaterial().get()).second) << "one object per material";
            EXPECT_EQ(merged.name, renderer->sharedMaterial()->name);
            EXPECT_FALSE(renderer->castShadows);
            EXPECT_TRUE(renderer->receiveShadows);
            const auto& mesh = *merged.GetComponent<engine::MeshFilter>()->sharedMesh;
            EXPECT_EQ(mesh.subMeshCount(), 1);
            vertices += int(mesh.vertices.size());
            // Cards stand at y = 2 and are 1 high, so merged corners lie at 2 or 3. Corners left
            // in card space would lie at 0 or 1 and fail.
            for (const engine::Vector3& v : mesh.vertices) ASSERT_NEAR(v.y, v.y > 2.5f ? 3 : 2, 1e-4f) << "world space";
        }
        EXPECT_EQ(materials.size(), 2u);
    }
    // Four corners for each of the 2000 cards: none was lost or merged twice.
    EXPECT_EQ(vertices, 2000 * 4);
    // The merged objects must not take on the tag, or they would be counted as sections.
    EXPECT_EQ(engine::FindObjectsWithTag("Crowd").size(), 4u);
}

// Red against blue differs by hue. Within one hue, a drop in strength from 1 to 0.8 is still the
// same colour while a drop to 0.4 is not, and alpha plays no part.
TEST_F(CrowdTest, ColourDifferenceTellsHueOrClearStrengthApart) {
    struct Case {
        engine::Color a, b;
        bool different;
    };
    for (const Case& c : {Case{{1, 0, 0, 1}, {1, 0, 0, 1}, false}, Case{{1, 0, 0, 1}, {0.4f, 0, 0, 1}, true},
                          Case{{1, 0, 0, 1}, {0.8f, 0, 0, 1}, false}, Case{{1, 0, 0, 1}, {0, 0, 1, 1}, true},
                          Case{{1, 0, 0, 1}, {1, 0, 0, 0.5f}, false}}) {
        EXPECT_EQ(SetMaterialProperties::ColorDiff(c.a, c.b), c.different)
            << c.a.r << "," << c.a.b << " vs " << c.b.r << "," << c.b.b << "," << c.b.a;
    }
}

TEST_F(CrowdTest, MaterialsTakeTheSideTheirSettingsAndTheMatchCallFor) {
    GameManager().SetPrimaryColor({0.9f, 0.9f, 0.9f, 1});
    GameManager().SetSecondaryColor({0.3f, 0.2f, 0.4f, 1});
    GameManager().saveGame.team = 2;
    std::vector<engine::TexturePtr> textures;
    for (int i = 0; i < ConferenceRecord::TEAM_COUNT; ++i) {
        textures.push_back(std::make_shared<engine::Texture>("logo " + std::to_string(i), 1, 1));
    }
    struct Case {
        int round;  // 0 at home, 1 away
        bool offense;
        PlayState state;
        bool playersColours, playersTexture;
    };
    // Colour and texture don't follow the same rule. At home the offense setting switches the
    // colour to the opponent's but leaves the player's logo; away, the setting decides both.
    for (const Case& c : {Case{0, false, PlayState::Start, true, true}, Case{1, false, PlayState::Start, false, false},
                          Case{0, true, PlayState::Start, false, true}, Case{1, true, PlayState::Start, true, true},
                          Case{1, false, PlayState::Award, true, true}}) {  // the ceremony counts as at home
        Conference().round = c.round;
        GameManager().state = c.state;
        engine::GameObject& holder = *engine::GameObject::Create("dressing");
        auto& dress = holder.AddComponent<SetMaterialProperties>();
        dress.material = std::make_shared<engine::Material>("stand");
        dress.offense = c.offense;
        dress.textures = textures;
        Step();  // starts the routine
        EXPECT_EQ(MaterialDressingStatics().currentSetCount, 1);
        Step();  // dresses
        EXPECT_EQ(MaterialDressingStatics().currentSetCount, 0);
        const engine::Color expected = c.playersColours ? GameManager().primaryColor() : Conference().opponent().color;
        EXPECT_EQ(dress.material->color(), expected) << c.round << c.offense << int(c.state);
        // Each texture sits at its team's index, and the saved team is 2, so comparing pointers
        // shows whose logo was chosen.
        const int texture = c.playersTexture ? 2 : Conference().oppIndex();
        EXPECT_EQ(dress.material->mainTexture(), textures[std::size_t(texture)]) << c.round << c.offense;
        engine::DestroyImmediate(&holder);
    }
}

// Forty dressings compete for MAX_CONCURRENT places, so some have to wait for a later frame.
TEST_F(CrowdTest, AtMostThirtyDressingsRunAtOnceAndAGoneOneGivesItsPlaceBack) {
    std::vector<engine::GameObject*> holders;
    for (int i = 0; i < 40; ++i) {
        holders.push_back(engine::GameObject::Create("dressing"));
        holders.back()->AddComponent<SetMaterialProperties>().material = std::make_shared<engine::Material>("m");
    }
    Step();
    EXPECT_EQ(MaterialDressingStatics().currentSetCount, SetMaterialProperties::MAX_CONCURRENT);
    for (int i = 0; i < 5; ++i) engine::DestroyImmediate(holders[std::size_t(i)]);
    // The count drops at once, with no step in between, so destroying a running dressing returns
    // its place itself. Without that, the places would be lost and waiting dressings could stall.
    EXPECT_EQ(MaterialDressingStatics().currentSetCount, SetMaterialProperties::MAX_CONCURRENT - 5);
    Step(4);
    EXPECT_EQ(MaterialDressingStatics().currentSetCount, 0);
    int dressed = 0;
    // The first five pointers refer to destroyed objects, so counting starts at 5. All 35 others
    // get dressed, including those that had to wait.
    for (std::size_t i = 5; i < holders.size(); ++i) dressed += holders[i]->GetComponent<SetMaterialProperties>()->hasBeenSet;
    EXPECT_EQ(dressed, 35);
}

TEST_F(CrowdTest, AScheduledUpdateDressesTheMaterialAgain) {
    Conference().round = 1;  // away: the home side is the opponent
    auto& dress = engine::GameObject::Create("dressing")->AddComponent<SetMaterialProperties>();
    dress.material = std::make_shared<engine::Material>("stand");
    Step(3);
    EXPECT_EQ(dress.material->color(), Conference().opponent().color);
    // The award ceremony counts as at home, so the player's colour would now be the right one, yet
    // the material keeps the old one until an update is scheduled.
    GameManager().state = PlayState::Award;
    Step(3);
    EXPECT_EQ(dress.material->color(), Conference().opponent().color) << "dressed once until asked again";
    dress.ScheduleColorUpdate();
    Step(3);
    EXPECT_EQ(dress.material->color(), GameManager().primaryColor());
}

}  // namespace
