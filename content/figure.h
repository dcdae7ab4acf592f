#pragma once
// People built in code as one skinned mesh each: every solid follows a bone of one skeleton, so a
// body that bends at the elbows and knees is still one draw. Its colours are swatches of one small
// texture of the figure's own, with the jersey number painted beside them.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "content/meshes.h"
#include "engine/render/texture.h"

namespace content {

// The parts that move, each hung from the one before it in the skeleton (see `Skeleton`).
enum class Bone : std::uint8_t {
    Pelvis,
    Chest,
    Head,
    LeftUpperArm,
    LeftForearm,
    RightUpperArm,
    RightForearm,
    LeftThigh,
    LeftShin,
    RightThigh,
    RightShin,
};
inline constexpr int kBones = 11;

// Cells of a figure's texture: a colour each, and the number patch beside them.
enum class Swatch : std::int32_t {
    Jersey,
    Trim,
    Pants,
    Helmet,
    Skin,
    Mask,
    Glove,
    Shoe,
    Mark,  // the first of the extra colours (league marks, a cap)
    Number = 16,
};
inline constexpr int kSwatches = 16;

// One solid of a figure: its shape, the bone it follows, its colour cell, where it sits standing.
struct FigurePiece {
    engine::MeshPtr mesh;
    Bone bone = Bone::Chest;
    int swatch = 0;  // a Swatch, or Swatch::Mark + n
    PartPose pose;
};

// A colour or a length as text, for the keys shared meshes and textures go by.
std::string KeyOf(const engine::Color& color);
std::string KeyOf(float length);

// The pieces merged into one mesh whose vertices carry their piece's bone, their uv on its swatch
// (the number patch's spread over the number). Shared by key: `pieces` is asked only for a new one.
engine::MeshPtr FigureMesh(const std::string& key, const std::function<std::vector<FigurePiece>()>& pieces);

// The figure's texture: `colors` in the swatches in order, and `number` in `ink` on `cloth` (no
// number below 0).
engine::TexturePtr FigureTexture(const std::string& name, const std::vector<engine::Color>& colors, int number,
                                 const engine::Color& ink, const engine::Color& cloth);
// The colour a figure's texture holds in one swatch.
engine::Color SwatchColor(const engine::Texture& texture, int swatch);

// Joint angles in degrees. Index 0 is the left side, 1 the right. A positive angle bends as a
// person does: shoulders and hips swing the limb forward, `raise` lifts an arm out sideways,
// elbows bring the forearm forward and up, knees take the shin back; `lean` tips the chest forward
// at the waist, `nod` the head forward, `twist` turns the chest to its right. `lift` raises the
// figure off the ground (a hop).
struct Joints {
    float lean = 0, twist = 0, nod = 0, lift = 0;
    float shoulder[2] = {0, 0};
    float raise[2] = {0, 0};
    float elbow[2] = {0, 0};
    float hip[2] = {0, 0};
    float knee[2] = {0, 0};
};
inline constexpr int kLeft = 0, kRight = 1;

Joints Blend(const Joints& from, const Joints& to, float t);

// The bones of one side's arm and leg.
struct Limbs {
    Bone upperArm, forearm, thigh, shin;
};
Limbs LimbsOf(int side);

// Where a figure's joints are standing straight with the arms hanging, in the figure's space
// (feet on y = 0, facing +z), and its limbs' lengths.
struct Skeleton {
    engine::Vector3 pivot[kBones];
    float upperArm = 0, forearm = 0, thigh = 0;  // forearm: elbow to the middle of the hand
};
// A person `height` tall whose shoulders and hips are `bulk` times the usual width apart.
Skeleton PersonSkeleton(float height, float bulk);

// The bone matrices of `joints`. Standing (`grounded`), the figure is lowered or raised so its
// lower foot is on the ground, then lifted by `joints.lift`.
void PoseBones(const Skeleton& skeleton, const Joints& joints, bool grounded, std::vector<engine::Matrix4x4>& bones);

// Bends one arm (shoulder, raise, elbow) so its hand reaches `target`, a point in the figure's
// space while it stands straight; as near as the arm's length allows.
void ReachFor(const Skeleton& skeleton, int side, const engine::Vector3& target, Joints& joints);

}  // namespace content
