/*
 * Builds the flag pole, its cloth and a small animator graph in code. The graph rests in "Idle"
 * until the "win" trigger enters the state of that name, which PropMotion is given as the cue to
 * swing the cloth's transform; the spelling must match in all these places.
 */
#include "content/team_flag.h"

#include <memory>

#include "content/ambient_props.h"
#include "content/meshes.h"
#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/core/engine.h"
#include "game/modes/award.h"

namespace content {

void BuildTeamFlag(const engine::Color& team) {
    engine::GameObject& pole = *engine::GameObject::Create("Team Flag");
    pole.transform().SetPosition({0, 0, 114});
    AddMeshPart(&pole.transform(), "Pole", CylinderMesh(0.08f, 9), SolidMaterial("Flag Pole", {0.8f, 0.8f, 0.82f, 1}),
                {{0, 4.5f, 0}});
    // The cloth turns about the pole, so a wave swings it from side to side.
    engine::GameObject& cloth = *engine::GameObject::Create("Team Flag Cloth", &pole.transform());
    cloth.transform().SetLocalPosition({0, 7.8f, 0});
    // Three yards wide and centred at 1.55, the cloth runs from 0.05 to 3.05, so it hangs to one
    // side of its turning axis.
    AddMeshPart(&cloth.transform(), "Cloth", BoxMesh({3, 1.8f, 0.04f}), SolidMaterial("Team Flag", team),
                {{1.55f, 0, 0}});

    auto graph = std::make_shared<engine::AnimatorController>();
    graph->name = "Team Flag";
    graph->parameters = {{"win", engine::AnimatorParameterType::Trigger, 0}};
    engine::AnimatorLayer layer;
    layer.name = "Base";
    layer.states = {{"Idle", 1, 1, true}, {"win", 2.5f, 1, false}};
    // The empty source lets "win" start from whichever other state is current; -1 means no exit
    // time. The way back has no conditions and waits for normalized time 1.
    layer.transitions = {{"", "win", {{"win", engine::AnimatorConditionMode::If, 0}}, -1}, {"win", "Idle", {}, 1}};
    graph->layers.push_back(std::move(layer));
    pole.AddComponent<engine::Animator>().SetController(graph);
    auto& wave = pole.AddComponent<PropMotion>();
    wave.part = &cloth.transform();
    wave.moves = {{.state = "win", .axis = {0, 1, 0}, .swing = 35, .cycles = 4}};
    pole.AddComponent<OnWin>();
}

}  // namespace content
