/*
 * Draws small scenes with the OpenGL render device into a hidden 320 by 180 window and checks the
 * captured pictures and the draw statistics. The fixture opens display, window, device and
 * scripted headset in that order and releases them in reverse; without a window its tests are
 * skipped. A test places a camera and some objects, calls Shot to step the engine and load the
 * saved picture, then measures what share of a region has a given colour. Statistics describe the
 * latest frame, so they are read right after the shot they belong to. The font tests at the end
 * work on a font alone and need no window.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <glm/gtc/matrix_transform.hpp>
#include <memory>
#include <string>

#include "engine/core/time.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/gl/font.h"
#include "engine/render/gl/render_device.h"
#include "engine/render/gl/window.h"
#include "engine/render/particle_system.h"
#include "engine/render/quality_settings.h"
#include "engine/render/renderer.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "engine/render/sprite.h"
#include "engine/render/text_label.h"
#include "engine/xr/scripted_xr.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/picture.h"
#include "tests/support/virtual_display.h"

namespace {

using namespace engine;
using testing_support::Picture;
using testing_support::Rgb;
using testing_support::Share;

// Builds a cube of side 1 around the origin from 24 vertices and 12 triangles. The faces share no
// vertices, because a corner needs a different normal on each of the three faces that meet there.
MeshPtr Box() {
    auto mesh = std::make_shared<Mesh>("Box");
    const Vector3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    std::vector<uint32_t> triangles;
    for (const Vector3& n : normals) {
        // The first edge direction must be perpendicular to the normal. With the y axis for the
        // top and bottom faces too, the cross product below would be zero and those faces would
        // collapse into lines.
        const Vector3 u = std::abs(n.y) > 0.5f ? Vector3(1, 0, 0) : Vector3(0, 1, 0);
        // With v = n x u, u x v gives n back, so the same corner order winds all six faces the
        // same way as seen from outside.
        const Vector3 v = glm::cross(n, u);
        // Taken before the four corners are pushed, so it is the index of this face's first
        // vertex: 0, 4, 8 and so on up to 20.
        const uint32_t base = uint32_t(mesh->vertices.size());
        for (const Vector2 c : {Vector2(-1, -1), Vector2(1, -1), Vector2(1, 1), Vector2(-1, 1)}) {
            // For n = (0, 0, 1), u is (0, 1, 0) and v is (-1, 0, 0), so corner (-1, -1) lands at
            // (0.5, -0.5, 0.5).
            mesh->vertices.push_back((n + u * c.x + v * c.y) * 0.5f);
            mesh->normals.push_back(n);
            // Maps corners from -1..1 to texture coordinates 0..1, so a face shows the whole
            // texture once.
            mesh->uv.push_back((c + 1.0f) * 0.5f);
        }
        triangles.insert(triangles.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    mesh->SetTriangles(triangles);
    return mesh;
}

// A flat square of side 1 in the object's x-y plane, facing -z, without normals of its own.
MeshPtr Card() {
    auto mesh = std::make_shared<Mesh>("Card");
    mesh->vertices = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}};
    mesh->uv = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // The winding makes the edges' cross product point to -z, the same outward rule Box follows.
    // Reversing it would hide the card from the cameras here, which stand on the -z side.
    mesh->SetTriangles({0, 2, 1, 0, 3, 2});
    return mesh;
}

MaterialPtr Unlit(Color c) {
    auto m = std::make_shared<Material>("Flat");
    // Emission alone shows the colour whatever the light: black base, the colour emitted.
    m->SetColor(Color{0, 0, 0, 1});
    m->SetColor("_EmissionColor", c);
    return m;
}

// Mesh and material are held by pointer, so two objects given the same one share it: a later
// change to the material recolours both. The returned reference lets a test move, edit or destroy
// the object.
GameObject& Draw(const char* name, MeshPtr mesh, MaterialPtr material, Vector3 at, Vector3 scale = {1, 1, 1}) {
    GameObject& o = *GameObject::Create(name);
    o.transform().SetPosition(at);
    o.transform().SetLocalScale(scale);
    o.AddComponent<MeshFilter>().sharedMesh = std::move(mesh);
    o.AddComponent<MeshRenderer>().SetSharedMaterial(std::move(material));
    return o;
}

// The position is set before LookAt, because the direction is worked out from where the object
// stands at that moment.
Camera& MainCamera(Vector3 at, Vector3 lookAt, Color background) {
    GameObject& o = *GameObject::Create("Main Camera");
    o.tag = "MainCamera";
    o.transform().SetPosition(at);
    o.transform().LookAt(lookAt);
    Camera& c = o.AddComponent<Camera>();
    c.backgroundColor = background;
    return c;
}

// Channels run from 0 to 255. Both red and green must be high and blue low, so pure red, pure blue
// and white all fail.
bool Yellowish(Rgb c) { return c.r > 150 && c.g > 150 && c.b < 90; }
// Leaves a few steps above zero for rounding instead of asking for exact black.
bool Black(Rgb c) { return c.r < 12 && c.g < 12 && c.b < 12; }

class GlRenderTest : public testing_support::EngineTest {
protected:
    // Order matters: the display has to be in place before the window opens, the device is built
    // on the window, and the engine must know the device before a test steps a frame.
    void SetUp() override {
        EngineTest::SetUp();
        std::string why;
        const std::string display = testing_support::TestDisplay(why);
        // Held for the whole test, not just for opening the window. With no display found, the
        // reason stays in `why` and the window is still tried.
        if (!display.empty()) displayScope_ = std::make_unique<testing_support::DisplayScope>(display);
        std::string error;
        gl::WindowSettings settings;
        settings.width = 320;
        settings.height = 180;
        settings.hidden = true;
        settings.vsync = false;
        window_ = gl::Window::Open(settings, error);
        // Without a display SDL may still find an off-screen driver; only without both is there
        // nothing to test.
        if (!window_) GTEST_SKIP() << error << (why.empty() ? "" : "; " + why);
        // Reached only with a window. After a skip the test body does not run but TearDown does,
        // with device_ and xr_ still null, which reset() accepts.
        device_ = std::make_unique<gl::GlRenderDevice>(*window_);
        engine().AddSystem(*device_);
        xr_ = std::make_unique<xr::ScriptedXr>();
        xr_->Install(engine());
    }

    // Releases things in the reverse of the order SetUp made them, so the device goes before the
    // window it draws to and the window before its display.
    void TearDown() override {
        // Quality settings are static and outlive the fixture. Without this, the names and level
        // set by one test would change the render scale of the next.
        QualitySettings::ResetForTesting();
        xr_.reset();
        device_.reset();
        window_.reset();
        displayScope_.reset();
        EngineTest::TearDown();
    }

    // Runs `frames` frames through the loop and returns what the screen showed in the last one.
    Picture Shot(int frames = 1, int superSize = 1) {
        // All frames but the last run without a capture; with the default of one frame this steps
        // zero times.
        Step(frames - 1);
        const std::string path = (dataDir() / "shot.png").string();
        // The capture is asked for before the step, since it is that step's frame which gets
        // saved. The file name is reused, so a shot replaces the previous file, while pictures
        // already loaded stay valid for comparison.
        ScreenCapture::CaptureScreenshot(path, superSize);
        Step();
        return testing_support::LoadPicture(path);
    }

    gl::GlRenderDevice& device() { return *device_; }
    xr::ScriptedXr& headset() { return *xr_; }

private:
    // Declared in the order they are made, so plain destruction of the fixture would also release
    // them in reverse.
    std::unique_ptr<testing_support::DisplayScope> displayScope_;
    std::unique_ptr<gl::Window> window_;
    std::unique_ptr<gl::GlRenderDevice> device_;
    std::unique_ptr<xr::ScriptedXr> xr_;
};

// Ground, two coloured players and the sky, seen from behind and above.
void BuildPitch() {
    MainCamera({0, 3, -8}, {0, 0.5f, 0}, Color{0.8f, 0.8f, 0.85f, 1});
    auto grass = std::make_shared<Material>("Grass");
    grass->SetColor(Color{0.15f, 0.6f, 0.15f, 1});
    // A box 1 high centred at y = -0.5 has its top at y = 0. It spans z from -80 to 120, so it
    // also lies under the camera and fills the bottom of the picture.
    Draw("Ground", Box(), grass, {0, -0.5f, 20}, {200, 1, 200});
    auto red = std::make_shared<Material>("Red");
    red->SetColor(Color{0.9f, 0.1f, 0.1f, 1});
    auto blue = std::make_shared<Material>("Blue");
    blue->SetColor(Color{0.1f, 0.15f, 0.9f, 1});
    // Height 2 centred at y = 1 makes the players stand exactly on the ground, from y = 0 to 2.
    Draw("Home", Box(), red, {-2, 1, 0}, {1, 2, 1});
    Draw("Away", Box(), blue, {2, 1, 0}, {1, 2, 1});
}

TEST_F(GlRenderTest, DrawsTheGroundThePlayersAndTheSkyInTheirColours) {
    BuildPitch();
    const Picture shot = Shot(2);
    ASSERT_EQ(shot.width, 320);
    ASSERT_EQ(shot.height, 180);
    // The region is given as left, top, right, bottom in fractions of the picture with y going
    // down, so 0.8 to 1 is the lowest fifth.
    EXPECT_GT(Share(shot, testing_support::Greenish, 0, 0.8, 1, 1), 0.9) << "ground";
    // The background 0.8, 0.8, 0.85 times 255 gives 204, 204, 217; the 12 is the tolerance.
    EXPECT_GT(Share(shot, testing_support::Near({204, 204, 217}, 12), 0, 0, 1, 0.15), 0.9) << "sky";
    // Left-handed: +x is on the right of a camera looking along +z.
    EXPECT_GT(Share(shot, testing_support::Reddish, 0, 0, 0.5, 1), 0.01) << "home player on the left";
    EXPECT_EQ(Share(shot, testing_support::Reddish, 0.5, 0, 1, 1), 0.0);
    EXPECT_GT(Share(shot, testing_support::Bluish, 0.5, 0.2, 1, 1), 0.01) << "away player on the right";
    EXPECT_GT(device().lastFrameStats().drawCalls, 0);
}

// The same card is photographed twice from the same place and only its normals change, so a
// difference in brightness can come from the lighting alone.
TEST_F(GlRenderTest, SunLightsFacesTurnedToItBrighterThanOthers) {
    MainCamera({0, 0, -5}, {0, 0, 0}, Color{0, 0, 0, 1});
    auto white = std::make_shared<Material>("White");
    GameObject& card = Draw("Card", Card(), white, {0, 0, 0}, {4, 4, 4});
    // Card brings no normals, so one is given to each of its four vertices, here pointing back at
    // the camera.
    card.GetComponent<MeshFilter>()->sharedMesh->normals.assign(4, Vector3(0, 0, -1));
    const Rgb facingCamera = Shot().At(160, 90);
    card.GetComponent<MeshFilter>()->sharedMesh->normals.assign(4, Vector3(0, 1, 0));
    // The mesh has been drawn already, so an edit made in place has to be announced before the
    // next frame can show it.
    card.GetComponent<MeshFilter>()->sharedMesh->MarkChanged();
    const Rgb facingUp = Shot().At(160, 90);
    EXPECT_GT(facingUp.g, facingCamera.g + 40) << "the sun is overhead, the ambient term alone lights the front";
    EXPECT_GT(facingCamera.g, 60) << "ambient light";
}

TEST_F(GlRenderTest, DrawCallsAndTrianglesCountWhatWasDrawn) {
    MainCamera({0, 2, -6}, {0, 0, 0}, Color{0, 0, 0, 1});
    const MaterialPtr one = Unlit({1, 0, 0, 1});
    // The boxes have side 0.5 and stand 1 apart. At 12 triangles each they make 36, the number
    // expected with and without batching, since merging saves draws and not triangles.
    for (int i = 0; i < 3; ++i) Draw("Box", Box(), one, {float(i) - 1, 0, 0}, {0.5f, 0.5f, 0.5f});
    device().SetBatching(false);
    Shot();
    EXPECT_EQ(device().lastFrameStats().drawCalls, 3);
    EXPECT_EQ(device().lastFrameStats().triangles, 36);
    device().SetBatching(true);
    Shot();
    EXPECT_EQ(device().lastFrameStats().drawCalls, 1) << "small meshes of one material share a draw";
    EXPECT_EQ(device().lastFrameStats().triangles, 36);

    // The same boxes merged into one mesh are one draw too.
    for (GameObject* o : FindObjectsWithTag("Untagged"))
        if (o->name == "Box") DestroyImmediate(o);
    // The offsets go into the vertices through each part's matrix, so one object at the origin
    // replaces three. These boxes keep side 1, but the triangle count is still 3 x 12 = 36.
    std::vector<CombineInstance> parts;
    for (int i = 0; i < 3; ++i)
        parts.push_back({Box(), 0, glm::translate(Matrix4x4(1.0f), Vector3(float(i) - 1, 0, 0))});
    auto merged = std::make_shared<Mesh>("Merged");
    merged->CombineMeshes(parts);
    Draw("Merged", merged, one, {0, 0, 0});
    const Picture shot = Shot();
    EXPECT_EQ(device().lastFrameStats().drawCalls, 1);
    EXPECT_EQ(device().lastFrameStats().triangles, 36);
    EXPECT_GT(Share(shot, testing_support::Reddish), 0.02);
}

// Share of pixels whose colours differ by more than a rounding step in some channel.
double Differing(const Picture& a, const Picture& b) {
    // Pictures of different sizes, or with no width, count as wholly different. This also keeps
    // the loop from reading outside b and the division below from dividing by zero.
    if (a.width != b.width || a.height != b.height || a.width == 0) return 1.0;
    int differing = 0;
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            const Rgb p = a.At(x, y), q = b.At(x, y);
            // A channel may be off by up to 3 of 255 without counting; one channel off by 4 is
            // enough to count the pixel.
            if (std::abs(p.r - q.r) > 3 || std::abs(p.g - q.g) > 3 || std::abs(p.b - q.b) > 3) ++differing;
        }
    }
    return double(differing) / double(a.width * a.height);
}

// Sets no emission, unlike Unlit, so the result depends on the normals. Comparing pictures of such
// materials therefore also catches normals that a merge turned wrongly.
MaterialPtr Lit(const char* name, Color c, TexturePtr texture = nullptr) {
    auto m = std::make_shared<Material>(name);
    m->SetColor(c);
    m->SetMainTexture(std::move(texture));
    return m;
}

// Small meshes sharing a texture and an emission are merged into one draw, which must look as the
// meshes drawn one by one: turned, stretched, mirrored, bent by bones, vertex-coloured, with
// texture offsets and see-through texels.
TEST_F(GlRenderTest, MergedSmallMeshesLookAsTheyDoDrawnOneByOne) {
    MainCamera({0, 2.5f, -8}, {0, 0.5f, 0}, Color{0.1f, 0.1f, 0.3f, 1});
    GameObject& turned = Draw("Turned", Box(), Lit("Red", {0.9f, 0.2f, 0.1f, 1}), {-3, 0.8f, 0}, {1, 2, 0.5f});
    turned.transform().SetRotation(math::Euler(0, 30, 0));
    // A scale of -1 in x reverses the winding of the triangles. A merge that moves the vertices
    // without allowing for this would show the box's back faces.
    GameObject& mirrored = Draw("Mirrored", Box(), Lit("Green", {0.1f, 0.8f, 0.2f, 1}), {-1.2f, 0.5f, 0}, {-1, 1, 1});
    mirrored.transform().SetRotation(math::Euler(20, 45, 0));
    auto painted = Box();
    // One colour per vertex, every third one yellow. As a face has four vertices, the pattern
    // shifts from face to face, so colours attached to the wrong vertex would show.
    for (size_t i = 0; i < painted->vertices.size(); ++i)
        painted->colors.push_back(i % 3 == 0 ? Color{1, 1, 0, 1} : Color{0.2f, 0.4f, 1, 1});
    Draw("Painted", painted, Lit("White", {1, 1, 1, 1}), {0.6f, 0.5f, 0});

    auto twoBoxes = std::make_shared<Mesh>("Two Boxes");
    const std::vector<CombineInstance> halves{{Box(), 0, glm::translate(Matrix4x4(1.0f), Vector3(0, 0, 0))},
                                              {Box(), 0, glm::translate(Matrix4x4(1.0f), Vector3(0, 1, 0))}};
    twoBoxes->CombineMeshes(halves);
    twoBoxes->boneIndices.assign(twoBoxes->vertices.size(), 0);
    // The combined mesh holds 48 vertices in the order of its parts, so the second half, 24 to 47,
    // is the upper box and follows bone 1.
    std::fill(twoBoxes->boneIndices.begin() + ptrdiff_t(twoBoxes->vertices.size() / 2), twoBoxes->boneIndices.end(), 1);
    GameObject& body = *GameObject::Create("Bent");
    body.transform().SetPosition({2.5f, 0.5f, 0});
    auto& skinned = body.AddComponent<SkinnedMeshRenderer>();
    skinned.sharedMesh = twoBoxes;
    skinned.SetSharedMaterial(Lit("Blue", {0.2f, 0.3f, 0.9f, 1}));
    // The upper box tipped towards the camera: its faces turn, and so must their light.
    skinned.bones = {Matrix4x4(1.0f), glm::rotate(glm::translate(Matrix4x4(1.0f), Vector3(0, 0.4f, 0)),
                                                  glm::radians(-50.0f), Vector3(1, 0, 0))};

    // Left half red, right half see-through: the background shows through the card's right half.
    auto halvesTexture = std::make_shared<Texture>("Halves", 2, 1);
    halvesTexture->SetPixel(0, 0, {1, 0, 0, 1});
    halvesTexture->SetPixel(1, 0, {0, 0, 0, 0});
    halvesTexture->Apply();
    Draw("Half", Card(), Lit("Half", {1, 1, 1, 1}, halvesTexture), {-2, 2.6f, 1}, {1.5f, 1.5f, 1});
    // A separate material on the same texture. Its offset of 0.5 swaps the halves: the left of the
    // card now samples the see-through texel and the right wraps round to the red one.
    auto shifted = Lit("Half Shifted", {1, 1, 1, 1}, halvesTexture);
    shifted->SetMainTextureOffset({0.5f, 0});
    Draw("Shifted", Card(), shifted, {0, 2.6f, 1}, {1.5f, 1.5f, 1});
    // An emission of its own keeps this box out of the other merged draws, which accounts for the
    // third draw counted below.
    auto glow = Lit("Glow", {0.2f, 0.2f, 0.2f, 1});
    glow->SetColor("_EmissionColor", Color{0.5f, 0.2f, 0, 1});
    Draw("Glow", Box(), glow, {2, 2.6f, 1}, {0.8f, 0.8f, 0.8f});

    // Nothing in the scene changes between the two shots except batching, so any difference in the
    // pictures comes from merging.
    device().SetBatching(false);
    const Picture alone = Shot();
    EXPECT_EQ(device().lastFrameStats().drawCalls, 7);
    device().SetBatching(true);
    const Picture merged = Shot();
    // Seven objects fall into three groups: four untextured ones, among them the skinned one, two
    // cards with the halves texture, and the glowing box.
    EXPECT_EQ(device().lastFrameStats().drawCalls, 3) << "plain colours, the half-see-through texture, the glow";
    EXPECT_EQ(device().lastFrameStats().triangles, 12 + 12 + 12 + 24 + 2 + 2 + 12);
    // Of 320 x 180 = 57600 pixels, at most 57 may differ, which leaves room for a few edge pixels.
    EXPECT_LT(Differing(alone, merged), 0.001);
    // The background 0.1, 0.1, 0.3 times 255 is about 26, 26, 77. Texels with zero alpha must
    // leave it visible between the two cards.
    EXPECT_GT(Share(merged, testing_support::Near({26, 26, 77}, 8), 0.3, 0, 0.7, 0.3), 0.05)
        << "the background through the see-through half";
}

// A merged draw follows its parts: moved, recoloured, edited, mirrored, or gone.
TEST_F(GlRenderTest, AMergedDrawFollowsItsPartsFromFrameToFrame) {
    MainCamera({0, 0, -6}, {0, 0, 0}, Color{0, 0, 0, 1});
    auto red = Unlit({1, 0, 0, 1});
    GameObject& left = Draw("Left", Box(), red, {-2, 0, 0});
    GameObject& right = Draw("Right", Box(), red, {2, 0, 0});
    EXPECT_GT(Share(Shot(), testing_support::Reddish, 0, 0, 0.5, 1), 0.01);
    EXPECT_EQ(device().lastFrameStats().drawCalls, 1);

    // Only the transform changes here, neither mesh nor material, so a merged draw that kept its
    // old vertices would still show red on the left.
    left.transform().SetPosition({2, 2, 0});
    Picture shot = Shot();
    EXPECT_EQ(Share(shot, testing_support::Reddish, 0, 0, 0.5, 1), 0.0) << "moved away from the left";
    EXPECT_GT(Share(shot, testing_support::Reddish, 0.5, 0, 1, 0.5), 0.01);

    // Both boxes share this material, so one change must turn the whole merged draw blue and leave
    // no red pixel.
    red->SetColor("_EmissionColor", Color{0, 0, 1, 1});
    shot = Shot();
    EXPECT_EQ(Share(shot, testing_support::Reddish), 0.0);
    EXPECT_GT(Share(shot, testing_support::Bluish), 0.02);

    // Edited vertices, applied: the right box grows down to the bottom edge.
    auto& mesh = *right.GetComponent<MeshFilter>()->mesh();
    // Only the lower vertices, at y = -0.5, are pulled down to -10; the upper ones stay at 0.5.
    // The box thus reaches past the bottom edge without growing upwards, which the check of the
    // top region below relies on.
    for (Vector3& v : mesh.vertices) v.y = v.y < 0 ? -10.0f : v.y;
    mesh.MarkChanged();
    EXPECT_GT(Share(Shot(), testing_support::Bluish, 0.5, 0.9, 1, 1), 0.01);

    // By now this box stands at (2, 2, 0), above the other one, so its absence has to show in the
    // upper right region.
    DestroyImmediate(&left);
    shot = Shot();
    EXPECT_EQ(Share(shot, testing_support::Bluish, 0.5, 0, 1, 0.3), 0.0) << "the box that went is no longer drawn";
    EXPECT_GT(Share(shot, testing_support::Bluish, 0.5, 0.9, 1, 1), 0.01);
}

// Two boxes in one skinned mesh, one per bone: one draw, each box where its bone puts it, and
// a renderer with fewer bones than the mesh names draws the rest where the mesh holds them.
TEST_F(GlRenderTest, SkinnedMeshDrawsEachPartWhereItsBonePutsItInOneDraw) {
    MainCamera({0, 2, -6}, {0, 0, 0}, Color{0, 0, 0, 1});
    auto mesh = std::make_shared<Mesh>("Two Boxes");
    const std::vector<CombineInstance> parts{{Box(), 0, glm::translate(Matrix4x4(1.0f), Vector3(-1, 0, 0))},
                                             {Box(), 0, glm::translate(Matrix4x4(1.0f), Vector3(1, 0, 0))}};
    mesh->CombineMeshes(parts);
    // Bone indices go one per vertex. The first box's vertices name bone 0 and the second half,
    // set on the next line, names bone 1.
    mesh->boneIndices.assign(mesh->vertices.size(), 0);
    std::fill(mesh->boneIndices.begin() + ptrdiff_t(mesh->vertices.size() / 2), mesh->boneIndices.end(), 1);
    GameObject& body = *GameObject::Create("Skinned");
    auto& skinned = body.AddComponent<SkinnedMeshRenderer>();
    skinned.sharedMesh = mesh;
    skinned.SetSharedMaterial(Unlit({1, 0, 0, 1}));
    // A lift of 20 units seen from about 6 units away takes a box well out of the picture.
    const Matrix4x4 up = glm::translate(Matrix4x4(1.0f), Vector3(0, 20, 0));
    skinned.bones = {Matrix4x4(1.0f), up};

    Picture shot = Shot();
    EXPECT_EQ(device().lastFrameStats().drawCalls, 1);
    EXPECT_GT(Share(shot, testing_support::Reddish, 0, 0, 0.5, 1), 0.02) << "bone 0 holds its box";
    EXPECT_EQ(Share(shot, testing_support::Reddish, 0.5, 0, 1, 1), 0.0) << "bone 1 lifted its box out of view";

    // Swapping the two matrices swaps which box is seen. The mesh itself is untouched, so the new
    // pose must be taken from the bones every frame.
    skinned.bones = {up, Matrix4x4(1.0f)};
    shot = Shot();
    EXPECT_EQ(Share(shot, testing_support::Reddish, 0, 0, 0.5, 1), 0.0);
    EXPECT_GT(Share(shot, testing_support::Reddish, 0.5, 0, 1, 1), 0.02);

    // The mesh still names bone 1 but the list now ends at bone 0. The left box is lifted away,
    // and the right one must keep its own vertices rather than read past the end of the list.
    skinned.bones = {up};
    shot = Shot();
    EXPECT_GT(Share(shot, testing_support::Reddish, 0.5, 0, 1, 1), 0.02) << "a bone without a matrix stays put";
    const std::vector<Vector3> posed = skinned.PosedVertices();
    ASSERT_EQ(posed.size(), mesh->vertices.size());
    // The first vertex belongs to bone 0 and rises by 20; the last one belongs to bone 1, which
    // has no matrix, and stays as the mesh has it.
    EXPECT_FLOAT_EQ(posed.front().y, mesh->vertices.front().y + 20);
    EXPECT_FLOAT_EQ(posed.back().y, mesh->vertices.back().y);
}

TEST_F(GlRenderTest, ChangedTexturePixelsShowOnceApplied) {
    MainCamera({0, 0, -2}, {0, 0, 0}, Color{0, 0, 0, 1});
    auto texture = std::make_shared<Texture>("Paint", 4, 4);
    // No Apply follows, yet the first shot is expected to be red: the first use takes the pixels
    // as they are. Only later edits need Apply to show.
    texture->Fill({1, 0, 0, 1});
    auto material = std::make_shared<Material>("Painted");
    material->SetColor(Color{0, 0, 0, 1});
    material->SetColor("_EmissionColor", Color{0, 0, 0, 1});
    // Unlit through emission cannot carry a texture, so light it fully from the front instead.
    material->SetColor(Color{1, 1, 1, 1});
    material->SetMainTexture(texture);
    Draw("Screen", Card(), material, {0, 0, 0}, {4, 4, 1});
    EXPECT_TRUE(testing_support::Reddish(Shot().At(160, 90)));
    texture->Fill({0, 0, 1, 1});
    EXPECT_TRUE(testing_support::Reddish(Shot().At(160, 90))) << "pixels change only when applied";
    texture->Apply();
    EXPECT_TRUE(testing_support::Bluish(Shot().At(160, 90)));
}

TEST_F(GlRenderTest, TextureOffsetShiftsThePicture) {
    MainCamera({0, 0, -2}, {0, 0, 0}, Color{0, 0, 0, 1});
    // Left half red, right half blue.
    auto texture = std::make_shared<Texture>("Halves", 2, 1);
    texture->SetPixel(0, 0, {1, 0, 0, 1});
    texture->SetPixel(1, 0, {0, 0, 1, 1});
    texture->Apply();
    auto material = std::make_shared<Material>("Halves");
    material->SetMainTexture(texture);
    GameObject& card = Draw("Screen", Card(), material, {0, 0, 0}, {4, 4, 1});
    // Upward normals catch the overhead sun, so the texture's colours come out bright enough for
    // the colour checks.
    card.GetComponent<MeshFilter>()->sharedMesh->normals.assign(4, Vector3(0, 1, 0));
    Picture shot = Shot();
    EXPECT_TRUE(testing_support::Reddish(shot.At(100, 90)));
    EXPECT_TRUE(testing_support::Bluish(shot.At(220, 90)));
    // The card's left half now samples from 0.5 upwards, which is blue, and its right half runs
    // past 1 and wraps round to red.
    material->SetMainTextureOffset({0.5f, 0});
    shot = Shot();
    EXPECT_TRUE(testing_support::Bluish(shot.At(100, 90)));
    EXPECT_TRUE(testing_support::Reddish(shot.At(220, 90)));
}

TEST_F(GlRenderTest, CameraWithATargetTextureFeedsAScreenInTheWorld) {
    // A second camera films a red box far away; a card in front of the main camera shows its picture.
    auto feed = std::make_shared<Texture>("Jumbotron", 64, 64);
    GameObject& tv = *GameObject::Create("TV Camera");
    // The camera is not turned, so it looks along +z at the filmed box 3 units ahead. At x = 100
    // both are far from the main camera's view, so red in the main picture can only come through
    // the feed.
    tv.transform().SetPosition({100, 0, -3});
    Camera& tvCamera = tv.AddComponent<Camera>();
    tvCamera.targetTexture = feed;
    tvCamera.backgroundColor = {0, 0, 0, 1};
    Draw("Filmed", Box(), Unlit({1, 0, 0, 1}), {100, 0, 0}, {3, 3, 3});

    MainCamera({0, 0, -2}, {0, 0, 0}, Color{0, 0, 0, 1});
    auto screen = std::make_shared<Material>("Screen");
    screen->SetColor(Color{0, 0, 0, 1});
    screen->SetColor("_EmissionColor", Color{0, 0, 0, 1});
    screen->SetMainTexture(feed);
    screen->SetColor(Color{1, 1, 1, 1});
    GameObject& card = Draw("Screen", Card(), screen, {0, 0, 0}, {3, 3, 1});
    card.GetComponent<MeshFilter>()->sharedMesh->normals.assign(4, Vector3(0, 1, 0));
    // With two frames the feed holds a picture by the last one, whichever camera draws first. The
    // target camera must have rendered once per frame, hence the count of 2.
    const Picture shot = Shot(2);
    EXPECT_TRUE(testing_support::Reddish(shot.At(160, 90)));
    EXPECT_EQ(tvCamera.renderedFrames(), 2);

    // Once switched off, the camera no longer writes to the feed. One shot is discarded so that
    // the check looks at a later frame, where a lost picture could not hide behind the last one
    // drawn.
    tv.SetActive(false);
    (void)Shot();
    EXPECT_TRUE(testing_support::Reddish(Shot().At(160, 90))) << "the texture keeps the last picture";
}

TEST_F(GlRenderTest, HeadsetFadeDarkensTheWholeFrame) {
    MainCamera({0, 0, -2}, {0, 0, 0}, Color{1, 1, 1, 1});
    EXPECT_GT(Shot().At(10, 10).r, 240);
    headset().fade().SetLevel(0.5f);
    // Nothing is drawn here, so the pixel is plain white background: 255 faded by half gives about
    // 128.
    const Rgb half = Shot().At(10, 10);
    EXPECT_NEAR(half.r, 128, 12);
    headset().fade().SetLevel(1.0f);
    EXPECT_EQ(Share(Shot(), Black), 1.0);
}

TEST_F(GlRenderTest, SuperSizedCaptureHasTheAskedSize) {
    BuildPitch();
    // A factor of 2 doubles both sides of the 320 by 180 window, and the scene must fill the
    // larger picture just the same.
    const Picture shot = Shot(1, 2);
    EXPECT_EQ(shot.width, 640);
    EXPECT_EQ(shot.height, 360);
    EXPECT_GT(Share(shot, testing_support::Greenish, 0, 0.8, 1, 1), 0.9);
}

TEST_F(GlRenderTest, LowerQualityLevelsAndFoveationDrawFewerPixels) {
    EXPECT_FLOAT_EQ(device().renderScale(), 1.0f);
    // The level is an index into this list. Of three names, 0 is the lowest and renders at 0.75 of
    // the size, while 2 is the highest and renders at full size.
    QualitySettings::names() = {"Low", "Medium", "High"};
    QualitySettings::SetQualityLevel(0);
    EXPECT_FLOAT_EQ(device().renderScale(), 0.75f);
    QualitySettings::SetQualityLevel(2);
    EXPECT_FLOAT_EQ(device().renderScale(), 1.0f);
    // The quality level is at its highest here, so a scale below 1 can only come from foveation.
    headset().deviceInfo().foveationSupported = true;
    headset().SetFoveationLevel(xr::FoveationLevel::High);
    EXPECT_LT(device().renderScale(), 1.0f);
    // Whatever the scale, the screen and its captures keep the window's size.
    BuildPitch();
    const Picture shot = Shot();
    EXPECT_EQ(shot.width, 320);
    EXPECT_GT(Share(shot, testing_support::Greenish, 0, 0.8, 1, 1), 0.9);
}

// Horizontal centre of the red pixels, in pixels; -1 without any.
double RedCentre(const Picture& p) {
    double sum = 0;
    int count = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            if (testing_support::Reddish(p.At(x, y))) {
                sum += x;
                ++count;
            }
    // Averaging over all red pixels gives fractions of a pixel, finer than following one edge. Red
    // in columns 10 to 13, for example, gives 11.5.
    return count ? sum / count : -1;
}

// A body crossing the view at an even speed, physics steps of 0.0125 s under 60 frames a second:
// frames run one step or two, so a body drawn at its simulated pose jumps unevenly.
TEST_F(GlRenderTest, MovingBodiesAreDrawnBetweenTheirStepsSoTheyGlide) {
    struct Case {
        const char* what;
        RigidbodyInterpolation interpolation;
        bool cameraRides;  // the camera rides the body, watching a box that stands still
        // True where the per-frame moves must be nearly equal, false where the jumps must be plain
        // to see. The uneven cases show that the measurement can tell the two apart.
        bool even;
    };
    for (const Case c : {Case{"interpolated", RigidbodyInterpolation::Interpolate, false, true},
                         Case{"as simulated", RigidbodyInterpolation::None, false, false},
                         Case{"camera on an interpolated body", RigidbodyInterpolation::Interpolate, true, true},
                         Case{"camera on a simulated body", RigidbodyInterpolation::None, true, false}}) {
        SCOPED_TRACE(c.what);
        // Every case starts with a fresh engine whose clock advances exactly 1/60 s per frame, so
        // results do not depend on the machine's speed. The device and headset have to be added to
        // the new engine again.
        RestartEngine(std::make_unique<HeadlessClock>(1.0 / 60.0));
        engine().AddSystem(device());
        headset().Install(engine());
        PhysicsWorld physics(engine());
        // A frame of 1/60 s holds 1.33 steps, so frames run one, one, then two steps. At speed 9 a
        // step covers 0.1125 units, so the simulated pose moves 0.1125 or 0.225, while an even
        // glide is 0.15 per frame.
        Time::fixedDeltaTime = 0.0125f;
        Camera& camera = MainCamera({0, 0, -5}, {0, 0, 0}, Color{0, 0, 0, 1});
        GameObject& box = Draw("Box", Box(), Unlit({1, 0, 0, 1}), {3.5f, 0, 0}, {0.5f, 0.5f, 0.5f});
        GameObject& moving = c.cameraRides ? *GameObject::Create("Rig") : box;
        if (c.cameraRides) camera.transform().SetParent(&moving.transform());
        Rigidbody& body = moving.AddComponent<Rigidbody>();
        body.SetUseGravity(false);
        body.interpolation = c.interpolation;
        // The box moves left, or the camera moves right past a still box. Either way the box
        // drifts left on the screen, so the same checks serve all cases.
        body.SetVelocity({c.cameraRides ? 9.0f : -9.0f, 0, 0});
        // Three frames are 0.05 s, or about four physics steps, so there are poses to blend
        // between before the first measurement.
        Step(3);
        std::vector<double> moves;
        double last = RedCentre(Shot());
        // Nine moves cover the three-frame pattern of steps three times. Counting the frames
        // before them, the motion covers about 2 units, so the box goes from 3.5 to roughly 1.5
        // and stays right of the centre.
        for (int frame = 0; frame < 9; ++frame) {
            const double now = RedCentre(Shot());
            moves.push_back(last - now);
            last = now;
        }
        const auto [least, most] = std::minmax_element(moves.begin(), moves.end());
        EXPECT_GT(*least, 0.0) << "leftwards on the screen every frame";
        if (c.even) {
            EXPECT_LT(*most - *least, 1.2) << "per-frame moves from " << *least << " to " << *most;
        } else {
            EXPECT_GT(*most - *least, 2.0) << "per-frame moves from " << *least << " to " << *most;
        }
    }
}

// One kind of flat thing to show: `build` puts the component on an empty object, and `colour`
// recognises its pixels in the picture.
struct CardCase {
    const char* name;
    std::function<void(GameObject&)> build;
    std::function<bool(Rgb)> colour;
};

class GlCardTest : public GlRenderTest, public ::testing::WithParamInterface<CardCase> {};

TEST_P(GlCardTest, ShowsInItsColourAndGoesWithItsObject) {
    MainCamera({0, 0, -3}, {0, 0, 0}, Color{0, 0, 0, 1});
    GameObject& card = *GameObject::Create(GetParam().name);
    GetParam().build(card);
    Step(20);  // a particle effect needs a moment to throw its sparks
    const Picture shown = Shot();
    // 0.002 of the picture is about 115 pixels, low enough for thin letters and scattered sparks.
    EXPECT_GT(Share(shown, GetParam().colour), 0.002) << GetParam().name;
    // The very next frame must be free of the colour, which for particles includes sparks that
    // were already in the air.
    card.SetActive(false);
    EXPECT_EQ(Share(Shot(), GetParam().colour), 0.0) << GetParam().name;
}

std::shared_ptr<Sprite> RedSprite() {
    auto texture = std::make_shared<Texture>("Red", 8, 8);
    texture->Fill({1, 0, 0, 1});
    auto sprite = std::make_shared<Sprite>();
    sprite->texture = texture;
    // 8 pixels at 8 per unit make the sprite 1 unit wide and high.
    sprite->pixelsPerUnit = 8;
    return sprite;
}

// The case names become part of the test names, so they must be unique and made of letters and
// digits only.
INSTANTIATE_TEST_SUITE_P(
    Kinds, GlCardTest,
    ::testing::Values(CardCase{"Text",
                               [](GameObject& o) {
                                   TextLabel& label = o.AddComponent<TextLabel>();
                                   label.text = "HOME 14";
                                   label.color = {1, 1, 0, 1};
                                   label.fontSize = 80;
                               },
                               Yellowish},
                      CardCase{"Sprite", [](GameObject& o) { o.AddComponent<SpriteRenderer>().sprite = RedSprite(); },
                               testing_support::Reddish},
                      CardCase{"Image",
                               [](GameObject& o) {
                                   Image& image = o.AddComponent<Image>();
                                   image.color = {0, 0, 1, 1};
                               },
                               testing_support::Bluish},
                      CardCase{"Particles",
                               [](GameObject& o) {
                                   o.transform().SetPosition({0, -1, 0});
                                   ParticleSystem& p = o.AddComponent<ParticleSystem>();
                                   p.startColor = {1, 1, 0, 1};
                                   // Keeps the effect throwing sparks through the 20 frames the
                                   // test waits before its shot.
                                   p.loop = true;
                                   p.Play();
                               },
                               Yellowish}),
    [](const ::testing::TestParamInfo<CardCase>& info) { return std::string(info.param.name); });

TEST_F(GlRenderTest, ImageFillAmountCutsItFromTheLeft) {
    MainCamera({0, 0, -1}, {0, 0, 0}, Color{0, 0, 0, 1});
    GameObject& bar = *GameObject::Create("Bar");
    bar.transform().SetLocalScale({1.5f, 1.5f, 1});
    Image& image = bar.AddComponent<Image>();
    image.color = {0, 0, 1, 1};
    image.fillAmount = 0.5f;
    const Picture shot = Shot();
    // Both probes keep clear of the cut in the middle of the picture, so a pixel of rounding at
    // the edge cannot decide the result.
    EXPECT_GT(Share(shot, testing_support::Bluish, 0.2, 0.4, 0.45, 0.6), 0.9);
    EXPECT_EQ(Share(shot, testing_support::Bluish, 0.55, 0.4, 1, 0.6), 0.0);
}

TEST_F(GlRenderTest, TextInFrontOfAPanelShowsOverItSeenFromTheSide) {
    // Seen from the left, the panel's left edge comes nearer the eye than the text's start does.
    MainCamera({-3, 0, -3}, {1.5f, 0, 0}, Color{0, 0, 0, 1});
    GameObject& panel = *GameObject::Create("Panel");
    panel.transform().SetPosition({1.5f, 0, 0});
    panel.transform().SetLocalScale({3, 1, 1});
    panel.AddComponent<Image>().color = {0, 0, 1, 1};
    GameObject& text = *GameObject::Create("Score");
    // Seen from (-3, 0, -3), the text's centre is about 5.30 away and the panel's 5.41, so an
    // order by centres draws the text last. The panel's left edge is only 4.24 away; an order by
    // nearest points would paint the panel over the text.
    text.transform().SetPosition({1.5f, 0, -0.2f});
    TextLabel& label = text.AddComponent<TextLabel>();
    label.text = "HOME 14";
    label.color = {1, 1, 0, 1};
    label.fontSize = 50;
    const Picture shot = Shot();
    EXPECT_GT(Share(shot, testing_support::Bluish), 0.01) << "the panel shows";
    EXPECT_GT(Share(shot, Yellowish), 0.001) << "and the text on it";
}

// Flat things drawn one after the other with the same texture share a draw; one between them in
// the back-to-front order keeps them apart, so what is nearer still shows over what is behind.
TEST_F(GlRenderTest, NeighbouringCardsOfOneTextureShareADraw) {
    MainCamera({0, 0, -3}, {0, 0, 0}, Color{0, 0, 0, 1});
    auto card = [](const char* name, float x, float z, Color c) {
        GameObject& o = *GameObject::Create(name);
        o.transform().SetPosition({x, 0, z});
        o.AddComponent<Image>().color = c;
    };
    auto text = [](const char* name, float x, float z) {
        GameObject& o = *GameObject::Create(name);
        o.transform().SetPosition({x, 0, z});
        TextLabel& label = o.AddComponent<TextLabel>();
        label.text = "88";
        label.color = {1, 1, 0, 1};
        label.fontSize = 60;
    };
    // The panel lies farthest back and nothing stands between the two scores in depth, so they
    // follow each other in drawing order and can be merged.
    card("Far Panel", 0, 1, {0, 0, 1, 1});
    text("Left Score", -0.6f, 0.5f);
    text("Right Score", 0.6f, 0.5f);
    Picture shot = Shot();
    EXPECT_EQ(device().lastFrameStats().drawCalls, 2) << "the panel, then both scores in one";
    EXPECT_GT(Share(shot, Yellowish, 0, 0, 0.5, 1), 0.001);
    EXPECT_GT(Share(shot, Yellowish, 0.5, 0, 1, 1), 0.001);

    // A red card between the two scores' depths, in front of the right one only.
    card("Middle Card", 0.6f, 0.45f, {1, 0, 0, 1});
    // Back to front the depths are now panel 1, right score 0.5, red card 0.45, left score 0.4. No
    // neighbours share a texture any more, so the four objects take four draws.
    Find("Left Score")->transform().SetPosition({-0.6f, 0, 0.4f});
    shot = Shot();
    EXPECT_EQ(device().lastFrameStats().drawCalls, 4);
    EXPECT_GT(Share(shot, Yellowish, 0, 0, 0.5, 1), 0.001) << "the nearer score over everything";
    EXPECT_EQ(Share(shot, Yellowish, 0.5, 0, 1, 1), 0.0) << "the farther score behind the red card";
}

TEST_F(GlRenderTest, CulledLayersStayOutOfACamerasPicture) {
    Camera& camera = MainCamera({0, 0, -3}, {0, 0, 0}, Color{0, 0, 0, 1});
    GameObject& box = Draw("Box", Box(), Unlit({1, 0, 0, 1}), {0, 0, 0});
    box.layer = 5;
    EXPECT_GT(Share(Shot(), testing_support::Reddish), 0.01);
    // A layer is a bit number: layer 5 is the bit with value 32. Clearing just that bit hides the
    // box and leaves all other layers visible.
    camera.cullingMask = ~(1u << 5);
    EXPECT_EQ(Share(Shot(), testing_support::Reddish), 0.0);
}

// A face shows from its front only, and a mirrored one keeps its front: drawing backs would
// paint the inside of a solid over what stands behind a single face.
TEST_F(GlRenderTest, FacesShowFromTheFrontOnlyAndMirroringKeepsTheirFront) {
    const struct {
        const char* name;
        Vector3 euler;
        Vector3 scale;
        bool shown;
    } cases[] = {
        {"facing the camera", {0, 0, 0}, {2, 2, 2}, true},
        {"turned away", {0, 180, 0}, {2, 2, 2}, false},
        {"mirrored across", {0, 0, 0}, {-2, 2, 2}, true},
        {"mirrored and turned away", {0, 180, 0}, {-2, 2, 2}, false},
    };
    MainCamera({0, 0, -3}, {0, 0, 0}, Color{0, 0, 0, 1});
    // One material for both cards, so that the second round can merge them into one draw.
    const MaterialPtr red = Unlit({1, 0, 0, 1});
    GameObject& card = Draw("Card", Card(), red, {0, 0, 0});
    // The same four cases run twice, first with the card drawn alone and then with a companion.
    // Mirroring must therefore keep its front in both ways of drawing.
    for (const bool merged : {false, true}) {
        // A second card of the same material, out of view, makes the first part of a merged draw.
        if (merged) Draw("Companion", Card(), red, {0, 50, 0});
        for (const auto& c : cases) {
            card.transform().SetRotation(math::Euler(c.euler.x, c.euler.y, c.euler.z));
            card.transform().SetLocalScale(c.scale);
            // Looks only at the middle fifth of the picture in both directions, well inside a card
            // of side 2, so the card's edges do not matter.
            EXPECT_EQ(Share(Shot(), testing_support::Reddish, 0.4, 0.4, 0.6, 0.6) > 0.9, c.shown)
                << c.name << (merged ? ", merged" : ", alone");
        }
    }
}

TEST_F(GlRenderTest, SeeThroughMaterialsBlendOverWhatIsBehind) {
    MainCamera({0, 0, -2}, {0, 0, 0}, Color{0, 0, 1, 1});
    auto glass = std::make_shared<Material>("Glass");
    // The alpha of the base colour sets the opacity for the emission too: red contributes 0.5 x
    // 255, about 128, and the blue background the same.
    glass->SetColor(Color{0, 0, 0, 0.5f});
    glass->SetColor("_EmissionColor", Color{1, 0, 0, 1});
    Draw("Glass", Card(), glass, {0, 0, 0}, {4, 4, 1});
    const Rgb seen = Shot().At(160, 90);
    EXPECT_NEAR(seen.r, 128, 12) << "half the card";
    EXPECT_NEAR(seen.b, 128, 12) << "and half the blue behind it";
}

TEST_F(GlRenderTest, TrianglesPointingPastTheVerticesAreLeftOutAndTheRestDraws) {
    MainCamera({0, 0, -2}, {0, 0, 0}, Color{0, 0, 0, 1});
    auto mesh = Card();
    // A second sub-mesh naming vertices the mesh lacks; the first still draws.
    mesh->SetTriangles({0, 1, 40, 2, 3, 99}, 1);
    // The mesh has vertices 0 to 3, so both triangles of the second sub-mesh name one that does
    // not exist, 40 and 99, and are dropped whole.
    GameObject& card = Draw("Card", mesh, Unlit({1, 0, 0, 1}), {0, 0, 0}, {4, 4, 1});
    // One material per sub-mesh, replacing the single one Draw set. The second sub-mesh has no
    // usable triangles, so it must not cost a draw either: one draw and two triangles remain.
    card.GetComponent<MeshRenderer>()->SetSharedMaterials({Unlit({1, 0, 0, 1}), Unlit({0, 1, 0, 1})});
    const Picture shot = Shot();
    EXPECT_TRUE(testing_support::Reddish(shot.At(160, 90)));
    EXPECT_EQ(device().lastFrameStats().drawCalls, 1);
    EXPECT_EQ(device().lastFrameStats().triangles, 2);
}

// The frame still has to be cleared and captured at the window's size; the box in the scene must
// not appear without a camera to see it.
TEST_F(GlRenderTest, NoCameraGivesABlackFrame) {
    Draw("Box", Box(), Unlit({1, 0, 0, 1}), {0, 0, 3});
    const Picture shot = Shot();
    ASSERT_EQ(shot.width, 320);
    EXPECT_EQ(Share(shot, Black), 1.0);
}

// A failed load reports the path it tried and leaves the font usable, so callers can go on laying
// out text.
TEST(GlFontTest, WithoutAFontFileTextFallsBackToTheBuiltInFont) {
    gl::Font font;
    std::string problem;
    EXPECT_FALSE(font.LoadFrom({"/nonexistent/NoSuchFont.ttf"}, problem));
    EXPECT_NE(problem.find("/nonexistent/NoSuchFont.ttf"), std::string::npos) << problem;
    EXPECT_TRUE(font.builtIn());
    EXPECT_FALSE(font.Layout("SCORE 7").empty());
    EXPECT_GT(font.Width("SCORE 7"), font.Width("7"));
    // The width is that of the widest line. Measuring only the first line, "a", would fail here.
    EXPECT_GT(font.Width("a\nlonger line"), font.Width("longer"));
}

// Needs a real font file, so it is skipped, with the reason, on a machine where none can be
// loaded.
TEST(GlFontTest, BakedFontLaysOutLinesDownwards) {
    gl::Font font;
    std::string problem;
    if (!font.Load(problem)) GTEST_SKIP() << problem;
    EXPECT_FALSE(font.builtIn());
    const auto quads = font.Layout("A\nA");
    // Three characters give two quads, as the line break has none of its own.
    ASSERT_EQ(quads.size(), 2u);
    // y grows downwards: the second line starts one font height below the first.
    EXPECT_NEAR(quads[1].y0 - quads[0].y0, gl::Font::kPixelHeight, 0.01f);
    EXPECT_EQ(font.Layout("A B").size(), 2u) << "a space draws nothing";
}

}  // namespace
