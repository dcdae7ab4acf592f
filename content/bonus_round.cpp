/*
 * Makes the objects of the bonus round, the fireworks and the pop-up panels, in two ways.
 * RegisterBonusPrefabs ties names to builder functions that make a fresh object on request, while
 * BuildBonusTargets and BuildFireworksAndPopUps place fixed objects at once. The two meet in the
 * name constants: targets, launchers and pop-up systems hold only a prefab's name, so registration
 * has to come before anything spawns by it. The targets start inactive under the round's
 * transform, waiting to be woken. ClearFieldForBonusTime works on players already on the field, so
 * it must follow their creation.
 */
#include "content/bonus_round.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "content/logos.h"
#include "content/meshes.h"
#include "content/player_model.h"
#include "content/scene_kit.h"
#include "content/stadium.h"
#include "content/synth.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/particle_system.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "game/ai/player_ai.h"
#include "game/bonus/bonus_rings.h"
#include "game/lockerroom/team_display.h"
#include "game/modes/award.h"
#include "game/modes/bonus_round.h"
#include "game/modes/conference.h"
#include "game/presentation/fireworks.h"
#include "game/presentation/pop_up_system.h"
#include "game/interaction/pickupable.h"
#include "game/play/football.h"

namespace content {
namespace {

using engine::Color;
using engine::Vector3;
using namespace synth;

// A prefab's name is used both to register its builder and in the component that spawns it; the
// shared constant keeps the two ends equal.
constexpr const char* BONUS_BALL = "BonusFootball";
constexpr const char* BONUS_RECEIVER = "BonusPlayer";
constexpr const char* PLUS_ONE = "PlusOne";
constexpr const char* PLUS_TWO = "PlusTwo";
constexpr const char* PLUS_FIVE = "PlusFive";
constexpr const char* PLUS_SEVEN = "PlusSeven";
constexpr const char* UNLOCK_PANEL = "PopUpPanel";
constexpr const char* POINT_PANEL = "PointPopupPanel";
// A name here pairs with the colour at the same index below, and BuildFirework relies on that. A
// new firework needs an entry in both arrays.
constexpr std::array<const char*, 3> FIREWORKS{"FireworkRed", "FireworkGold", "FireworkBlue"};
constexpr std::array<Color, 3> FIREWORK_COLORS{Color{1, 0.25f, 0.2f, 1}, Color{1, 0.85f, 0.3f, 1},
                                               Color{0.35f, 0.6f, 1, 1}};

// A ring's opening: the trigger a ball passes through. Thin, so only a ball through the hole counts.
constexpr float RING_RADIUS = 1.1f;
// Also places the ring's inner band, whose circle has a radius of 1.1 - 0.09 = 1.01.
constexpr float RING_TUBE = 0.09f;

// The clip is set up on the first call and then shared by the bonus balls, the receivers and the
// rings.
engine::AudioClipPtr RingClip() {
    // The length given to LazyClip and the one the generator works out are the same expression,
    // half a second of samples, and must change together.
    static const engine::AudioClipPtr clip = LazyClip("Ring Hit", static_cast<int>(0.5f * kRate), [] {
        const int frames = static_cast<int>(0.5f * kRate);
        std::vector<float> samples(static_cast<std::size_t>(frames));
        for (int i = 0; i < frames; ++i) {
            const float t = float(i) / kRate;
            // Two sines a fifth apart, 1320 and 1980 Hz, share one decay. Their sum stays within
            // 0.3 * 1.5 = 0.45, and at the end the decay is exp(-3.5), about 0.03, so the tone
            // fades out before it is cut.
            samples[static_cast<std::size_t>(i)] =
                0.3f * std::exp(-t * 7) * (std::sin(kTwoPi * 1320 * t) + 0.5f * std::sin(kTwoPi * 1980 * t));
        }
        return samples;
    });
    return clip;
}

engine::AudioClipPtr BoomClip() {
    static const engine::AudioClipPtr clip = LazyClip("Firework Burst", static_cast<int>(1.2f * kRate), [] {
        const int frames = static_cast<int>(1.2f * kRate);
        std::vector<float> samples(static_cast<std::size_t>(frames));
        // The noise starts from a fixed value, so the burst sounds the same in every run.
        Noise noise{97u};
        LowPass low{LowPassFactor(400)};
        for (int i = 0; i < frames; ++i) {
            const float t = float(i) / kRate;
            // The filter carries its state from sample to sample, so the noise has to pass through
            // it in order. After 1.2 seconds the decay is exp(-4.8), below 0.01.
            samples[static_cast<std::size_t>(i)] = 1.6f * std::exp(-t * 4) * low(noise.White());
        }
        return samples;
    });
    return clip;
}

// `minDistance` is set by how far a sound should carry: 2 for a ball, 6 for the receiver, 8 for a
// ring, 40 for a firework. The clip may be null when the owner keeps its sounds elsewhere, as the
// firework does.
engine::AudioSource& AddSound(engine::GameObject& object, engine::AudioClipPtr clip, float minDistance) {
    auto& source = object.AddComponent<engine::AudioSource>();
    source.clip = std::move(clip);
    source.spatialBlend = 1;
    source.minDistance = minDistance;
    return source;
}

// A line of text floating where a target was hit; it rises out of the way and goes.
engine::GameObject* BuildPointText(const std::string& name, const std::string& text, const Color& color) {
    engine::GameObject& popup = *engine::GameObject::Create(name);
    // The text hangs 0.4 above the root, so the popup can be spawned right at the hit without
    // covering it.
    AddText(&popup.transform(), "Text", {0, 0.4f, 0}, text, 12, color);
    popup.AddComponent<PanelTimer>().lifetime = 1;
    return &popup;
}

engine::GameObject* BuildBonusBall() {
    engine::GameObject& ball = *engine::GameObject::Create("BonusFootball(Clone)");
    // Shares the match ball's tag, so a lookup by that tag, such as the one in
    // ClearFieldForBonusTime, can find a bonus ball too.
    ball.tag = "Football";
    ball.layer = layers::Ball;
    engine::GameObject& model = AddFootballBody(ball, "Bonus Leather", {0.55f, 0.3f, 0.1f, 1});
    auto& football = ball.AddComponent<Football>();
    football.isBonusBall = true;
    football.model = &model;
    // One source serves both impacts and catches, so a change to its clip or range is heard in
    // both.
    football.impactAudioSource = &AddSound(ball, RingClip(), 2);
    football.catchAudioSource = football.impactAudioSource;
    // A bonus ball is made in the hand or by the launcher and goes when it lands: it has no home to
    // drift back to.
    ball.AddComponent<Pickupable>().resets = false;
    return &ball;
}

engine::GameObject* BuildBonusReceiver() {
    engine::GameObject& body = *engine::GameObject::Create("BonusPlayer(Clone)");
    // Tagged as a player, the bonus ball sticks to him as it does to a catcher.
    body.tag = "Player";
    auto& rb = body.AddComponent<engine::Rigidbody>();
    rb.SetMass(90);
    rb.SetUseGravity(false);
    // With gravity off and his height and rotation frozen, he slides upright over the field at the
    // height he was placed; a hit can push him but not tip or lift him.
    rb.SetConstraints(engine::RigidbodyConstraints::FreezeRotation | engine::RigidbodyConstraints::FreezePositionY);
    auto& capsule = body.AddComponent<engine::CapsuleCollider>();
    capsule.SetRadius(0.45f);
    capsule.SetHeight(1.9f);
    // A height of 1.9 centred at 1.05 spans 0.1 to 2.0, which keeps the capsule clear of the
    // ground at his feet.
    capsule.SetCenter({0, 1.05f, 0});
    PlayerLook look;
    look.jersey = look.helmet = {1, 0.8f, 0.15f, 1};
    look.trim = {0.1f, 0.1f, 0.1f, 1};
    look.number = 7;
    BuildPlayerModel(body.transform(), look);
    auto& receiver = body.AddComponent<BonusPlayer>();
    receiver.plusSevenPrefab = PLUS_SEVEN;
    AddSound(body, RingClip(), 6);
    return &body;
}

engine::GameObject* BuildFirework(std::size_t colorIndex) {
    // `colorIndex` must be below the arrays' size of 3; the registering loop keeps it so.
    const Color color = FIREWORK_COLORS[colorIndex];
    engine::GameObject& rocket = *engine::GameObject::Create(std::string(FIREWORKS[colorIndex]) + "(Clone)");
    auto& rb = rocket.AddComponent<engine::Rigidbody>();
    rb.SetMass(0.2f);
    // Without collisions the rocket flies through stands, players and balls and neither is stopped
    // by them nor knocks them about.
    rb.SetDetectCollisions(false);
    AddMeshPart(&rocket.transform(), "Rocket", CylinderMesh(0.12f, 0.8f), SolidMaterial("Rocket", color));
    auto& firework = rocket.AddComponent<Firework>();
    auto& trail = rocket.AddComponent<engine::ParticleSystem>();
    trail.loop = true;
    trail.duration = 0.6f;
    trail.playOnAwake = true;
    trail.startColor = {1, 0.9f, 0.6f, 1};
    trail.startSize = 0.5f;
    trail.startSpeed = 1.5f;
    firework.trail = &trail;
    // The burst gets a child of its own because the rocket's own particle system is the looping
    // trail. The firework holds both, so one can end as the other begins.
    engine::GameObject& burst = *engine::GameObject::Create("Explosion", &rocket.transform());
    auto& explosion = burst.AddComponent<engine::ParticleSystem>();
    explosion.duration = 1.5f;
    explosion.startColor = color;
    // A burst wide enough to read from across the stadium.
    explosion.startSize = 1.6f;
    explosion.startSpeed = 14;
    firework.explosion = &explosion;
    // The source starts without a clip; the sounds to pick from are in `explosionSounds`, here
    // just one.
    firework.explosionAudioSource = &AddSound(rocket, nullptr, 40);
    firework.explosionSounds = {BoomClip()};
    // A list of one, so a draw from it can only give the colour the burst already has.
    firework.colors = {color};
    return &rocket;
}

// The unlock panel: the team's badge, the title and the line under it.
engine::GameObject* BuildUnlockPanel() {
    engine::GameObject& panel = *engine::GameObject::Create("PopUpPanel(Clone)");
    // Read from -z, the back at z 0.01 lies just behind the texts and the icon at 0 and does not
    // cover them.
    AddBoard(&panel.transform(), "Back", {0, 0, 0.01f}, {0.5f, 0.2f}, {0.05f, 0.08f, 0.15f, 0.9f});
    auto& message = panel.AddComponent<PopUpMessage>();
    engine::GameObject& icon = *engine::GameObject::Create("Icon", &panel.transform());
    // The icon is 0.14 wide about x -0.17, so it spans -0.24 to -0.10, just inside the back's left
    // edge at -0.25.
    icon.transform().SetLocalPosition({-0.17f, 0, 0});
    icon.transform().SetLocalScale({0.14f, 0.14f, 1});
    message.icon = &icon.AddComponent<engine::Image>();
    // Title and description start empty; PopUpMessage gets pointers to both labels so they can be
    // filled for the unlock at hand.
    message.title = &AddText(&panel.transform(), "Title", {0.06f, 0.04f, 0}, "", 2.2f, {1, 0.9f, 0.3f, 1});
    message.description = &AddText(&panel.transform(), "Description", {0.06f, -0.05f, 0}, "", 1.4f);
    panel.AddComponent<PanelTimer>().lifetime = 3;
    return &panel;
}

engine::GameObject* BuildPointPanel() {
    engine::GameObject& panel = *engine::GameObject::Create("PointPopupPanel(Clone)");
    AddBoard(&panel.transform(), "Back", {0, 0, 0.01f}, {0.5f, 0.22f}, {0.1f, 0.05f, 0.02f, 0.9f});
    auto& popup = panel.AddComponent<PointPopup>();
    popup.text = &AddText(&panel.transform(), "Text", {0, 0, 0}, "", 2.2f, {1, 0.85f, 0.2f, 1});
    panel.AddComponent<PanelTimer>().lifetime = 3.3f;
    return &panel;
}

// The teams' badges by logo index: each team's own logo, as the locker room shows it.
std::vector<engine::SpritePtr> TeamIcons() {
    // The sprites are registered first because the requests below ask for them by name.
    RegisterLogoSprites();
    std::vector<engine::SpritePtr> icons;
    const auto& teams = Conference().teams;
    for (std::size_t number = 0; number < teams.size(); ++number) {
        const int logo = teams[number].logo;
        if (logo < 0) continue;
        // Grows the list just far enough for this logo. If team 2 comes first with logo 5, the
        // list gets six slots and slot 5 takes the sprite named by team number 2. Slots that no
        // team claims stay null, and if two teams share a logo the later one's sprite stays.
        if (icons.size() <= static_cast<std::size_t>(logo)) icons.resize(static_cast<std::size_t>(logo) + 1);
        icons[static_cast<std::size_t>(logo)] =
            SpriteRequest(std::string(UpdateLogo::LOGOS) + "/" + std::to_string(number)).sprite();
    }
    return icons;
}

// `index` goes only into the name, counted from 1; the ring is given no place here.
void BuildRing(engine::Transform& round, int index) {
    engine::GameObject& ring = *engine::GameObject::Create("Bonus Ring " + std::to_string(index + 1), &round);
    auto& body = ring.AddComponent<engine::Rigidbody>();
    // Kinematic, so gravity and passing balls leave the ring where it is put, while code can still
    // move it.
    body.SetIsKinematic(true);
    auto& opening = ring.AddComponent<engine::BoxCollider>();
    opening.SetIsTrigger(true);
    opening.SetSize({2 * RING_RADIUS, 2 * RING_RADIUS, 0.1f});
    const auto normal = SolidMaterial("Ring", {0.9f, 0.9f, 0.95f, 1});
    const auto hot = SolidMaterial("Ring Hot", {1, 0.35f, 0.05f, 1});
    // One mesh in two parts, 0 the main ring and 1 a band half as thick on its inner edge, so a
    // single renderer can show a different material on either.
    const engine::MeshPtr mesh = AssembleMesh("Bonus Ring",
                                              {{TorusMesh(RING_RADIUS, RING_TUBE), 0, {}},
                                               {TorusMesh(RING_RADIUS - RING_TUBE, RING_TUBE / 2), 1, {}}},
                                              2);
    // Both parts start in the normal material. BonusRing gets the pair to switch between, normal
    // at index 0 and hot at 1, so the order in `materials` matters.
    engine::GameObject& model = AddAssembly(&ring.transform(), "Ring Model", mesh, {normal, normal});
    auto& target = ring.AddComponent<BonusRing>();
    target.reciever = BONUS_RECEIVER;
    target.plusOnePrefab = PLUS_ONE;
    target.plusTwoPrefab = PLUS_TWO;
    target.materials = {normal, hot};
    target.ringMesh = model.GetComponent<engine::Renderer>();
    AddSound(ring, RingClip(), 8);
    ring.SetActive(false);
}

void BuildGoldRing(engine::Transform& round) {
    engine::GameObject& ring = *engine::GameObject::Create("Gold Ring", &round);
    auto& body = ring.AddComponent<engine::Rigidbody>();
    body.SetIsKinematic(true);
    auto& opening = ring.AddComponent<engine::BoxCollider>();
    opening.SetIsTrigger(true);
    opening.SetSize({2 * RING_RADIUS, 2 * RING_RADIUS, 0.1f});
    engine::GameObject& gold = AddMeshPart(&ring.transform(), "Gold", TorusMesh(RING_RADIUS, RING_TUBE * 1.4f),
                                           SolidMaterial("Gold Ring", {1, 0.78f, 0.15f, 1}));
    // The gold mesh is off separately from the ring: waking the ring brings back the trigger and
    // its component, but the gold stays unseen until it is switched on as well.
    gold.SetActive(false);
    auto& target = ring.AddComponent<BonusRingGold>();
    target.gold = &gold;
    target.reciever = BONUS_RECEIVER;
    target.plusFivePrefab = PLUS_FIVE;
    AddSound(ring, RingClip(), 8);
    ring.SetActive(false);
}

// The testing launcher: its launch point rides with the ball spot, behind it at head height, its
// up axis pointing downfield and up.
void BuildBallLauncher(engine::Transform& round) {
    engine::GameObject& stand = *engine::GameObject::Create("Ball Launcher", &round);
    engine::GameObject* spot = engine::Find("Ball Spot");
    // The spot is looked up once, here, so it has to exist already for the point to ride with it;
    // without one the point hangs on the stand.
    engine::GameObject& point = *engine::GameObject::Create("Launch Point", spot ? &spot->transform() : &stand.transform());
    point.transform().SetLocalPosition({0, 1.8f, -2});
    // Turning 55 degrees about x tips the up axis to about (0, 0.57, 0.82), a launch 35 degrees
    // above level.
    point.transform().SetLocalRotation(engine::math::Euler(55, 0, 0));
    auto& launcher = stand.AddComponent<BallLauncher>();
    launcher.projectile1 = BONUS_BALL;
    launcher.projectile2 = BONUS_BALL;
    launcher.launcher = &point.transform();
    // Switches off the launcher along with the stand; a launch point hung on the ball spot is not
    // under the stand and stays active.
    stand.SetActive(false);
}

// Behind the far end zone's goal line, to the left of the posts, facing the passer.
void BuildRingCounter(engine::Transform& round) {
    engine::GameObject& board = AddBoard(&round, "Ring Counter", {-9, 4, 105}, {7, 3.2f}, {0.05f, 0.05f, 0.1f, 0.85f});
    auto& counter = board.AddComponent<RingCounter>();
    engine::Transform* b = &board.transform();
    const std::array<const char*, 4> labels{"RINGS", "BEST STREAK", "HITS/MIN", "BEST HITS/MIN"};
    // Lines half a yard tall: the passer reads them from nearly thirty yards.
    constexpr float TEXT_SIZE = 48;
    std::array<engine::TextLabel*, 4> values{};
    for (std::size_t i = 0; i < labels.size(); ++i) {
        const float y = 1.05f - 0.7f * float(i);
        AddText(b, std::string(labels[i]) + " Label", {-1.3f, y, -0.05f}, labels[i], TEXT_SIZE);
        // The two counts start at 0, the two rates blank.
        values[i] = &AddText(b, std::string(labels[i]) + " Value", {2.3f, y, -0.05f}, i < 2 ? "0" : "", TEXT_SIZE);
    }
    // The order of `labels` decides which value label goes to which counter, so reordering the
    // labels means changing these indices too.
    counter.ringsHitCounter = values[0];
    counter.streakCounter = values[1];
    counter.hitsPerMinuteCounter = values[2];
    counter.highestHPMDisplay = values[3];
    board.SetActive(false);
}

// Every team's logo on a board beside the far posts, facing the passer; the round shows the
// player's own.
void BuildTeamLogos(engine::Transform& round) {
    engine::GameObject& holder = *engine::GameObject::Create("Bonus Team Logos", &round);
    // Asleep until the round shows it, so it picks the team as the round begins.
    holder.SetActive(false);
    auto& select = holder.AddComponent<BonusTeamSelect>();
    select.offense = true;
    const std::vector<engine::MaterialPtr> logos = LogoMaterials(true);
    for (std::size_t team = 0; team < logos.size(); ++team) {
        // Beyond every ring, right of the posts: the practice board stands on their left.
        PartPose pose;
        pose.position = {9, 4, 108};
        // The logos are stacked in one place, so only one should be active at a time. The list
        // keeps the order of LogoMaterials, so an index in it is an index there.
        select.teams.push_back(&AddMeshPart(&holder.transform(), "Bonus Team Logo " + std::to_string(team),
                                            BoxMesh({3.2f, 3.2f, 0.05f}), logos[team], pose));
    }
}

}  // namespace

// Gives a ball its body, collider and visible shape, and returns the model for the caller to keep,
// as BuildBonusBall does for its Football.
engine::GameObject& AddFootballBody(engine::GameObject& ball, const std::string& leatherName,
                                    const engine::Color& leather) {
    auto& rb = ball.AddComponent<engine::Rigidbody>();
    rb.SetMass(0.45f);
    // Kinematic from the start, so the ball stays where it is put until something releases it to
    // physics.
    rb.SetIsKinematic(true);
    auto& capsule = ball.AddComponent<engine::CapsuleCollider>();
    capsule.SetAxis(engine::CapsuleAxis::Z);
    capsule.SetRadius(0.095f);
    capsule.SetHeight(0.31f);
    capsule.SetMaterial({0.5f, 0.5f, 0.3f});
    // The sphere is one unit across, so the scale is the ball's size: 0.19 wide and 0.31 long, the
    // same as the capsule's 2 * 0.095 and 0.31. Change both together, or the ball will bounce off
    // something other than what is seen.
    engine::GameObject& model = AddMeshPart(&ball.transform(), "Ball Model", SphereMesh(0.5f),
                                            SolidMaterial(leatherName, leather), {{0, 0, 0}, {0, 0, 0}, {0.19f, 0.19f, 0.31f}});
    // A child of the scaled model, so its numbers are fractions of the ball: y 0.5 is the top of
    // the leather, and a length of 0.35 comes to 0.35 * 0.31, about 0.11.
    AddMeshPart(&model.transform(), "Laces", BoxMesh({0.05f, 0.02f, 0.35f}), SolidMaterial("Laces", {1, 1, 1, 1}),
                {{0, 0.5f, 0}});
    return model;
}

// Hands over builders only; an object is made when its name is asked for. The strings must be the
// ones the components hold.
void RegisterBonusPrefabs() {
    engine::RegisterPrefab(BONUS_BALL, [] { return BuildBonusBall(); });
    engine::RegisterPrefab(BONUS_RECEIVER, [] { return BuildBonusReceiver(); });
    engine::RegisterPrefab(PLUS_ONE, [] { return BuildPointText("+1", "+1", {1, 1, 1, 1}); });
    engine::RegisterPrefab(PLUS_TWO, [] { return BuildPointText("+2", "+2", {1, 0.5f, 0.1f, 1}); });
    engine::RegisterPrefab(PLUS_FIVE, [] { return BuildPointText("+5", "+5", {1, 0.8f, 0.15f, 1}); });
    engine::RegisterPrefab(PLUS_SEVEN, [] { return BuildPointText("+7", "+7", {0.4f, 1, 0.4f, 1}); });
    engine::RegisterPrefab(UNLOCK_PANEL, [] { return BuildUnlockPanel(); });
    engine::RegisterPrefab(POINT_PANEL, [] { return BuildPointPanel(); });
    // `i` is captured by value because the builder runs after the loop has ended.
    for (std::size_t i = 0; i < FIREWORKS.size(); ++i) engine::RegisterPrefab(FIREWORKS[i], [i] { return BuildFirework(i); });
}

// The launcher looks for the ball spot while it is built, so that has to stand first. `practice`
// adds the counter board and changes nothing else.
void BuildBonusTargets(engine::Transform& round, bool practice) {
    for (int i = 0; i < 3; ++i) BuildRing(round, i);
    BuildGoldRing(round);
    BuildBallLauncher(round);
    BuildTeamLogos(round);
    if (practice) BuildRingCounter(round);
}

void ClearFieldForBonusTime(bool keepKickingUnit) {
    for (engine::GameObject* body : engine::FindObjectsWithTag("Player")) {
        const PlayerAI* player = body->GetComponent<PlayerAI>();
        // Bodies tagged as players but without a PlayerAI, such as a bonus receiver, are passed
        // over. When the kicking unit is kept the offense is passed over too, so only the defense
        // gets the toggle.
        if (!player || (keepKickingUnit && player->isOffense)) continue;
        body->AddComponent<BonusTimeToggle>();
    }
    if (!keepKickingUnit) return;
    // Reached only when the kicking unit is kept. The holder is made even when there is no ball,
    // and then gets null.
    engine::GameObject* ball = engine::FindWithTag("Football");
    engine::GameObject::Create("Kicking Unit")->AddComponent<KickingUnitHolds>().ball =
        ball ? ball->GetComponent<Football>() : nullptr;
}

void BuildFireworksAndPopUps() {
    engine::GameObject& launchers = *engine::GameObject::Create("Fireworks");
    const std::vector<std::string> rockets(FIREWORKS.begin(), FIREWORKS.end());
    // Behind both end zones, at the corners of the stands.
    int n = 0;
    // Numbers the launchers from 1: 1 and 2 at z -16, 3 and 4 at z 116, the one at x -30 first in
    // both pairs.
    for (const float z : {-16.0f, 116.0f}) {
        for (const float x : {-30.0f, 30.0f}) {
            engine::GameObject& launcher =
                *engine::GameObject::Create("Firework Launcher " + std::to_string(++n), &launchers.transform());
            launcher.transform().SetPosition({x, 1, z});
            launcher.AddComponent<FireworkLauncher>().fireworkPrefabs = rockets;
        }
    }
    engine::GameObject& show = *engine::GameObject::Create("Fireworks Show", &launchers.transform());
    show.AddComponent<FireworksShow>();
    // The show goes up for the award ceremony only.
    launchers.AddComponent<AwardToggle>().target = &show;

    // The head is looked up once, so the rig has to exist by now. Without a head both pop-up
    // objects are still made, but they do not follow the view.
    engine::GameObject* head = engine::FindWithTag("Head");
    engine::GameObject& unlocks = *engine::GameObject::Create("PopUp System");
    auto& system = unlocks.AddComponent<PopUpSystem>();
    system.popUpPreab = UNLOCK_PANEL;
    // The unlock's icon is the team's logo index, the team's number.
    system.icons = TeamIcons();
    engine::GameObject& bonus = *engine::GameObject::Create("Bonus Point Popup");
    bonus.AddComponent<BonusPointPopup>().popupPrefab = POINT_PANEL;
    if (head) {
        unlocks.AddComponent<FollowInFront>().target = &head->transform();
        // Both objects keep 1.1 ahead of the head but at different heights. Centred on these
        // offsets, an unlock panel 0.2 tall spans 0.15 to 0.35 and a point panel 0.22 tall spans
        // -0.21 to 0.01, so the two can show together without overlapping.
        unlocks.GetComponent<FollowInFront>()->offset = {0, 0.25f, 1.1f};
        bonus.AddComponent<FollowInFront>().target = &head->transform();
        bonus.GetComponent<FollowInFront>()->offset = {0, -0.1f, 1.1f};
    }
}

}  // namespace content
