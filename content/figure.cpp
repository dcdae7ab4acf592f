/*
 * Turns a list of solids into one skinned figure and works out the bone matrices that pose it.
 * FigureMesh bakes the pieces in their standing places, ties each vertex to a bone and points its
 * uv at a cell that FigureTexture paints; both follow the layout of SwatchTexel, so the two must
 * change together. PersonSkeleton gives the standing joints, ReachFor and Blend produce joint
 * angles, and PoseBones combines the two into matrices. Those matrices move vertices from the
 * standing pose, so the pieces have to be laid out around the same skeleton that is posed.
 */
#include "content/figure.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <numbers>

#include "content/textures.h"

namespace content {
namespace {

using engine::Matrix4x4;
using engine::Vector2;
using engine::Vector3;

// The texture: the number patch on the left half, four by four swatches of 8 texels on the right.
constexpr int kTextureWidth = 64, kTextureHeight = 32, kSwatchTexels = 8;

// Cells run along the rows of the grid, which starts where the square number patch ends, at x =
// 32. Swatch 5 is column 1 of row 1, so its corner is (40, 8). Only 0 to 15 fall inside the
// texture.
Vector2 SwatchTexel(int swatch) {
    return {float(kTextureHeight + (swatch % 4) * kSwatchTexels), float((swatch / 4) * kSwatchTexels)};
}

// The middle of a swatch, where every vertex painted with it samples: one colour however filtered.
Vector2 SwatchUv(int swatch) {
    // For swatch 5 the middle is (44, 12), which becomes u = 44/64 = 0.6875 and v = 1 - 12/32 =
    // 0.625.
    const Vector2 texel = SwatchTexel(swatch) + float(kSwatchTexels) / 2;
    // Rows run top first; v runs up.
    return {texel.x / kTextureWidth, 1 - texel.y / kTextureHeight};
}

Matrix4x4 Translate(const Vector3& v) { return glm::translate(Matrix4x4(1.0f), v); }
Matrix4x4 Turn(float degrees, const Vector3& axis) { return glm::mat4_cast(engine::math::AngleAxis(degrees, axis)); }

int Index(Bone bone) { return int(bone); }

}  // namespace

// Channels are cut down to whole steps of 255 (0.5 gives 127), so colours less than a step apart
// can share a key. Alpha joins the key only below 1.
std::string KeyOf(const engine::Color& c) {
    return std::to_string(int(c.r * 255)) + "," + std::to_string(int(c.g * 255)) + "," +
           std::to_string(int(c.b * 255)) + (c.a < 1 ? "," + std::to_string(int(c.a * 255)) : "");
}

// Rounded to thousandths: 0.165 gives "165", and lengths that round alike share a key.
std::string KeyOf(float length) { return std::to_string(int(std::lround(length * 1000))); }

// The key has to cover everything that shapes the pieces: a second figure with other pieces under
// the same key would be given the first one's mesh.
engine::MeshPtr FigureMesh(const std::string& key, const std::function<std::vector<FigurePiece>()>& pieces) {
    return SharedMesh("figure:" + key, [&](engine::Mesh& mesh) {
        std::vector<uint32_t> triangles;
        for (const FigurePiece& piece : pieces()) {
            if (!piece.mesh) continue;
            const engine::Mesh& part = *piece.mesh;
            // Read from the right: the piece is scaled along its own axes, then turned, then moved
            // into place.
            const Matrix4x4 place = Translate(piece.pose.position) *
                                    glm::mat4_cast(engine::math::Euler(piece.pose.euler)) *
                                    glm::scale(Matrix4x4(1.0f), piece.pose.scale);
            // With uneven scale a normal stays square to its surface only through the inverse
            // transpose. A scale of 0 on an axis has no inverse, so flat pieces need a small
            // thickness instead.
            const glm::mat3 turnNormal = glm::transpose(glm::inverse(glm::mat3(place)));
            // A part's indices count from its own first vertex, so they are shifted by the
            // vertices already merged: after 24 of them, index 3 becomes 27.
            const auto first = uint32_t(mesh.vertices.size());
            const bool number = piece.swatch == int(Swatch::Number);
            const Vector2 flat = number ? Vector2{0, 0} : SwatchUv(piece.swatch);
            for (size_t i = 0; i < part.vertices.size(); ++i) {
                mesh.vertices.push_back(Vector3(place * engine::Vector4(part.vertices[i], 1)));
                const Vector3 n = i < part.normals.size() ? part.normals[i] : Vector3{0, 1, 0};
                mesh.normals.push_back(glm::normalize(turnNormal * n));
                const Vector2 uv = i < part.uv.size() ? part.uv[i] : Vector2{0, 0};
                // The number patch fills the left half of the texture at full height, so only u is
                // halved.
                mesh.uv.push_back(number ? Vector2{uv.x * 0.5f, uv.y} : flat);
                // One bone per vertex with no weights: a piece stays rigid, and a limb bends only
                // where two pieces meet.
                mesh.boneIndices.push_back(uint8_t(piece.bone));
            }
            for (const uint32_t index : part.triangles()) triangles.push_back(first + index);
        }
        mesh.SetTriangles(std::move(triangles));
    });
}

engine::TexturePtr FigureTexture(const std::string& name, const std::vector<engine::Color>& colors, int number,
                                 const engine::Color& ink, const engine::Color& cloth) {
    auto texture = std::make_shared<engine::Texture>(name, kTextureWidth, kTextureHeight);
    // Without wrapping, filtering at the outer edge does not mix in the colour of the opposite
    // edge.
    texture->repeat = false;
    texture->FillRect(0, 0, kTextureHeight, kTextureHeight, cloth);
    if (number >= 0) {
        // Row by row as bytes: the same texels as reading and writing each one as a colour.
        const engine::TexturePtr patch = NumberTexture(number, ink, cloth);
        // Four bytes a texel. A patch smaller than 32 leaves the cloth colour showing around it,
        // and a larger one is cropped so that it never runs into the swatches.
        const std::size_t rowBytes = std::size_t(std::min(patch->width(), kTextureHeight)) * 4;
        for (int y = 0; y < std::min(patch->height(), kTextureHeight); ++y) {
            std::copy_n(patch->pixels().begin() + std::ptrdiff_t(std::size_t(y) * std::size_t(patch->width()) * 4),
                        rowBytes, texture->pixels().begin() + std::ptrdiff_t(std::size_t(y) * kTextureWidth * 4));
        }
    }
    // Colours past the sixteenth are dropped, as they would land outside the grid.
    for (int s = 0; s < std::min(int(colors.size()), kSwatches); ++s) {
        const Vector2 at = SwatchTexel(s);
        texture->FillRect(int(at.x), int(at.y), kSwatchTexels, kSwatchTexels, colors[size_t(s)]);
    }
    texture->Apply();
    return texture;
}

engine::Color SwatchColor(const engine::Texture& texture, int swatch) {
    const Vector2 at = SwatchTexel(swatch) + float(kSwatchTexels) / 2;
    return texture.GetPixel(int(at.x), int(at.y));
}

Joints Blend(const Joints& from, const Joints& to, float t) {
    // Clamped, so a t that overshoots holds the end pose instead of bending joints past it. From 0
    // to 40 degrees, t = 0.25 gives 10.
    t = std::clamp(t, 0.0f, 1.0f);
    auto mix = [t](float a, float b) { return a + (b - a) * t; };
    Joints out;
    out.lean = mix(from.lean, to.lean);
    out.twist = mix(from.twist, to.twist);
    out.nod = mix(from.nod, to.nod);
    out.lift = mix(from.lift, to.lift);
    for (int side : {kLeft, kRight}) {
        out.shoulder[side] = mix(from.shoulder[side], to.shoulder[side]);
        out.raise[side] = mix(from.raise[side], to.raise[side]);
        out.elbow[side] = mix(from.elbow[side], to.elbow[side]);
        out.hip[side] = mix(from.hip[side], to.hip[side]);
        out.knee[side] = mix(from.knee[side], to.knee[side]);
    }
    return out;
}

Limbs LimbsOf(int side) {
    if (side == kLeft) return {Bone::LeftUpperArm, Bone::LeftForearm, Bone::LeftThigh, Bone::LeftShin};
    return {Bone::RightUpperArm, Bone::RightForearm, Bone::RightThigh, Bone::RightShin};
}

Skeleton PersonSkeleton(float h, float w) {
    Skeleton s;
    // At a height of 1.8 the hip is at 0.846 and the knee, one thigh of 0.414 lower, at 0.432; the
    // shoulder is at 1.341 and the elbow at 1.044.
    const float hip = 0.47f * h, shoulder = 0.745f * h;
    s.upperArm = 0.165f * h;
    s.forearm = 0.165f * h;
    s.thigh = 0.23f * h;
    s.pivot[Index(Bone::Pelvis)] = {0, hip, 0};
    s.pivot[Index(Bone::Chest)] = {0, 0.53f * h, 0};
    s.pivot[Index(Bone::Head)] = {0, 0.79f * h, 0};
    for (const float side : {-1.0f, 1.0f}) {
        const Limbs limbs = LimbsOf(side < 0 ? kLeft : kRight);
        // Height does not enter the sideways offsets; only `w` spreads the shoulders and hips.
        const Vector3 shoulderAt{side * 0.35f * w, shoulder, 0};
        const Vector3 hipAt{side * 0.12f * w, hip, 0};
        s.pivot[Index(limbs.upperArm)] = shoulderAt;
        s.pivot[Index(limbs.forearm)] = shoulderAt - Vector3{0, s.upperArm, 0};
        s.pivot[Index(limbs.thigh)] = hipAt;
        s.pivot[Index(limbs.shin)] = hipAt - Vector3{0, s.thigh, 0};
    }
    return s;
}

void ReachFor(const Skeleton& s, int side, const Vector3& target, Joints& j) {
    const Vector3 shoulder = s.pivot[Index(LimbsOf(side).upperArm)];
    const float a = s.upperArm, b = s.forearm;
    const Vector3 to = target - shoulder;
    // Kept just short of a straight arm and just above a fully folded one, so the triangle below
    // always has three real sides and no division by a zero length follows.
    const float reach = std::clamp(glm::length(to), std::abs(a - b) + 1e-3f, a + b - 1e-3f);
    // A target right at the shoulder has no direction to normalize, so the arm is taken to hang
    // down.
    const Vector3 d = glm::length(to) > 1e-4f ? glm::normalize(to) : Vector3{0, -1, 0};
    constexpr float kDegrees = 180 / std::numbers::pi_v<float>;
    // The elbow closes the triangle of upper arm, forearm and reach; the hand then lies `bend`
    // ahead of the upper arm's line, in the plane the shoulder swings it in.
    const float elbow = std::acos(std::clamp((a * a + b * b - reach * reach) / (2 * a * b), -1.0f, 1.0f));
    const float e = std::numbers::pi_v<float> - elbow;
    const float bend = std::atan2(b * std::sin(e), a + b * std::cos(e));
    // Swung forward by `forward` and raised sideways by `out`, the hanging arm points along d.
    const float forward = std::asin(std::clamp(d.z, -1.0f, 1.0f));
    const float out = std::atan2(d.x, -d.y);
    j.elbow[side] = e * kDegrees;
    // The shoulder swings back by `bend` to make up for the forearm coming forward. With both
    // lengths 0.3 and the target 0.424 straight below, the elbow bends 90 degrees, `bend` is 45
    // and the shoulder gets -45, which puts the hand under the shoulder.
    j.shoulder[side] = (forward - bend) * kDegrees;
    j.raise[side] = (side == kLeft ? -out : out) * kDegrees;
}

void PoseBones(const Skeleton& s, const Joints& j, bool grounded, std::vector<Matrix4x4>& bones) {
    // Each joint's frame: its parent's, moved to where the joint sits, turned by its angles.
    Matrix4x4 frame[kBones];
    auto at = [&](Bone bone) -> Matrix4x4& { return frame[Index(bone)]; };
    auto offset = [&](Bone bone, Bone parent) { return Translate(s.pivot[Index(bone)] - s.pivot[Index(parent)]); };
    at(Bone::Pelvis) = Translate(s.pivot[Index(Bone::Pelvis)]);
    // The lean happens inside the twist, so a turned chest leans the way it faces. Head and arms
    // hang from this frame and follow it; the legs hang from the pelvis and do not.
    at(Bone::Chest) = at(Bone::Pelvis) * offset(Bone::Chest, Bone::Pelvis) * Turn(j.twist, engine::math::kUp) *
                      Turn(j.lean, engine::math::kRight);
    at(Bone::Head) = at(Bone::Chest) * offset(Bone::Head, Bone::Chest) * Turn(j.nod, engine::math::kRight);
    for (const int side : {kLeft, kRight}) {
        const auto [upper, fore, thigh, shin] = LimbsOf(side);
        // An arm is raised away from the body: towards −x on the left, +x on the right.
        const float out = side == kLeft ? -1.0f : 1.0f;
        // The forward swing is applied first and the sideways raise second. ReachFor solves its
        // angles for this order, so swapping the turns would make the hand miss its target.
        at(upper) = at(Bone::Chest) * offset(upper, Bone::Chest) * Turn(out * j.raise[side], engine::math::kForward) *
                    Turn(-j.shoulder[side], engine::math::kRight);
        at(fore) = at(upper) * offset(fore, upper) * Turn(-j.elbow[side], engine::math::kRight);
        at(thigh) = at(Bone::Pelvis) * offset(thigh, Bone::Pelvis) * Turn(-j.hip[side], engine::math::kRight);
        at(shin) = at(thigh) * offset(shin, thigh) * Turn(j.knee[side], engine::math::kRight);
    }
    bones.resize(kBones);
    // Takes a standing vertex back to its joint before the joint's frame places it. With all
    // angles at 0 the two cancel and the mesh stays as built.
    for (int b = 0; b < kBones; ++b) bones[size_t(b)] = frame[b] * Translate(-s.pivot[b]);
    float rise = j.lift;
    if (grounded) {
        // The heel and the toe of each foot, standing on y = 0 in the mesh.
        float lowest = 1e9f;
        for (const int side : {kLeft, kRight}) {
            const Bone shin = LimbsOf(side).shin;
            const Vector3 ankle = s.pivot[Index(shin)];
            for (const float toe : {-0.05f, 0.2f}) {
                const Vector3 sole{ankle.x, 0, toe};
                lowest = std::min(lowest, (bones[size_t(Index(shin))] * engine::Vector4(sole, 1)).y);
            }
        }
        // If bent knees leave the lowest sole point at 0.05, the body drops by 0.05; a lift of 0.1
        // then leaves a rise of 0.05.
        rise -= lowest;
    }
    if (rise != 0) {
        const Matrix4x4 up = Translate({0, rise, 0});
        // Multiplied from the left, so the shift is straight up in the figure's space whatever way
        // a bone is turned.
        for (Matrix4x4& b : bones) b = up * b;
    }
}

}  // namespace content
