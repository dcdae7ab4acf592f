#include "content/helmets.h"

#include "content/meshes.h"
#include "content/stadium.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "game/core/game_manager.h"
#include "game/interaction/pickupable.h"
#include "game/lockerroom/helmet.h"

namespace content {
namespace {

using engine::Vector3;

constexpr float kShellRadius = 0.14f;

// The shell in the team's colour with a stripe over the crown and a face mask of three bars, one
// merged mesh.
engine::GameObject& AddHelmetModel(engine::Transform& parent) {
    const auto& gm = GameManager();
    enum Slot { kShell, kStripe, kMask, kSlots };
    std::vector<MeshPiece> pieces{
        {SphereMesh(kShellRadius), kShell, {}},
        {BoxMesh({0.035f, 0.02f, 0.27f}), kStripe, {{0, kShellRadius - 0.005f, 0}}},
    };
    for (int bar = 0; bar < 3; ++bar) {
        pieces.push_back({BoxMesh({0.2f, 0.015f, 0.015f}), kMask, {{0, -0.02f - 0.04f * float(bar), kShellRadius}}});
    }
    return AddAssembly(&parent, "Helmet Model", AssembleMesh("Helmet", pieces, kSlots),
                       {SolidMaterial("Helmet Shell", gm.primaryColor()), SolidMaterial("Helmet Stripe", gm.secondaryColor()),
                        SolidMaterial("Face Mask", {0.55f, 0.55f, 0.58f, 1})});
}

// The helmet's inside as the wearer sees it: the brim at the top edge of the view and the face
// mask's bar at the bottom, just in front of the eyes. Both sit above and below the steepest line a
// 70 degree view takes in, so a window's view stays clear; a headset's wider view catches their edges.
engine::GameObject& AddHelmetInside(engine::GameObject& head) {
    engine::Camera* camera = head.GetComponentInChildren<engine::Camera>(true);
    engine::Transform& eye = camera ? camera->transform() : head.transform();
    engine::GameObject& inside = *engine::GameObject::Create("Helmet Overlay", &eye);
    const auto padding = SolidMaterial("Helmet Padding", {0.08f, 0.08f, 0.09f, 1});
    AddMeshPart(&inside.transform(), "Brim", BoxMesh({0.4f, 0.03f, 0.08f}), padding, {{0, 0.125f, 0.08f}});
    AddMeshPart(&inside.transform(), "Mask Bar", BoxMesh({0.4f, 0.012f, 0.012f}),
                SolidMaterial("Face Mask", {0.55f, 0.55f, 0.58f, 1}), {{0, -0.1f, 0.1f}});
    return inside;
}

// A grabbable helmet body: solid enough to rest where it is put, light enough to carry.
engine::GameObject& AddHelmetBody(const char* name, int layer) {
    engine::GameObject& helmet = *engine::GameObject::Create(name);
    helmet.layer = layer;
    auto& rb = helmet.AddComponent<engine::Rigidbody>();
    rb.SetMass(1.5f);
    helmet.AddComponent<engine::SphereCollider>().SetRadius(kShellRadius);
    return helmet;
}

}  // namespace

engine::GameObject& BuildLockerRoomHelmet(engine::GameObject& head, const Vector3& stand) {
    if (!head.GetComponent<engine::SphereCollider>()) {
        auto& skull = head.AddComponent<engine::SphereCollider>();
        skull.SetRadius(0.1f);
        skull.SetIsTrigger(true);
    }
    // The locker room keeps the default layer: a field's collision matrix lasts beyond its scene, and
    // the helmet's layer there ignores the default one its stand is on.
    engine::GameObject& helmet = AddHelmetBody("Helmet", layers::Default);
    // Its face mask towards the player in the middle of the room; worn, it turns with the head.
    helmet.transform().SetPositionAndRotation(stand, engine::math::Euler(0, 180, 0));
    // The trigger that feels for the head; the sphere is what it rests on.
    auto& opening = helmet.AddComponent<engine::CapsuleCollider>();
    opening.SetIsTrigger(true);
    opening.SetRadius(kShellRadius);
    opening.SetHeight(0.35f);
    helmet.AddComponent<Pickupable>();
    auto& wear = helmet.AddComponent<HelmetLockerRoom>();
    wear.helmet = &AddHelmetModel(helmet.transform());
    engine::GameObject& inside = AddHelmetInside(head);
    inside.SetActive(false);
    wear.helmetOverlay = &inside;
    return helmet;
}

engine::GameObject& BuildFieldHelmet(engine::GameObject& head) {
    engine::GameObject& helmet = AddHelmetBody("Field Helmet", layers::Helmet);
    // Worn from the start: on the head, out of the physics' way, the inside showing.
    helmet.transform().SetParent(&head.transform(), false);
    auto* rb = helmet.GetComponent<engine::Rigidbody>();
    rb->SetIsKinematic(true);
    rb->SetConstraints(engine::RigidbodyConstraints::FreezeAll);
    // Before the Pickupable: let go near the head, the helmet goes on before its release throws it.
    auto& wear = helmet.AddComponent<HelmetField>();
    // Taken off and dropped it lies where it fell; the field does not bring it back.
    helmet.AddComponent<Pickupable>().resets = false;
    wear.head = &head.transform();
    engine::GameObject& model = AddHelmetModel(helmet.transform());
    model.SetActive(false);
    wear.helmetObject = &model;
    wear.helmetOverlay = &AddHelmetInside(head);
    return helmet;
}

}  // namespace content
