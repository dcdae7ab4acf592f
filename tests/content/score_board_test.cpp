// The big screen as the passer meets it on a real field: every line tall enough to read from his
// spot, and no text over the live picture, off the board or over another text, with the widest
// names and figures a season can show.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "content/field_scene.h"
#include "engine/core/engine.h"
#include "engine/core/text_case.h"
#include "engine/render/gl/font.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite.h"
#include "engine/render/text_label.h"
#include "game/core/game_manager.h"
#include "game/modes/award.h"
#include "game/modes/conference.h"
#include "game/presentation/jumbotron.h"
#include "game/presentation/score_panel.h"
#include "tests/support/scene_fixture.h"

namespace {

using engine::Vector3;

// A text's or a screen's extent in the board's own frame.
struct Box {
    std::string name;
    float x0, y0, x1, y1;
    bool Overlaps(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
    bool Inside(const Box& o) const { return x0 >= o.x0 && x1 <= o.x1 && y0 >= o.y0 && y1 <= o.y1; }
};

std::ostream& operator<<(std::ostream& out, const Box& b) {
    return out << b.name << " [" << b.x0 << ", " << b.x1 << "] x [" << b.y0 << ", " << b.y1 << "]";
}

class ScoreBoardTest : public testing_support::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        std::string problem;
        font.Load(problem);
        GameManager().NewGame();
        ASSERT_NO_FATAL_FAILURE(LoadScene(content::FieldSceneName({content::StadiumKind::Home, 0, LeagueType::Bot})));
        Step(10);
        engine::GameObject* screen = engine::Find("JumboTron");
        ASSERT_NE(screen, nullptr);
        board = &screen->transform();
        engine::GameObject* panelObject = engine::Find("ScorePanel");
        ASSERT_NE(panelObject, nullptr);
        panel = panelObject->GetComponent<ScorePanel>();
        ASSERT_NE(panel, nullptr);
    }

    // A centred line of text as the renderer lays it out.
    Box TextBox(const engine::TextLabel& label) const {
        const Vector3 at = board->InverseTransformPoint(label.transform().position());
        const float height = label.fontSize / 100;
        const float width = font.Width(label.text) * height / engine::gl::Font::kPixelHeight;
        return {label.gameObject().name, at.x - width / 2, at.y - height / 2, at.x + width / 2, at.y + height / 2};
    }

    // A unit card scaled to its box, or a box mesh.
    Box CardBox(const engine::GameObject& object, const Vector3& size) const {
        const Vector3 at = board->InverseTransformPoint(object.transform().position());
        return {object.name, at.x - size.x / 2, at.y - size.y / 2, at.x + size.x / 2, at.y + size.y / 2};
    }

    Box MeshBox(const engine::GameObject* object) const {
        EXPECT_NE(object, nullptr);
        if (!object) return {"missing", 0, 0, 0, 0};
        const auto* filter = object->GetComponent<engine::MeshFilter>();
        Vector3 low{1e9f}, high{-1e9f};
        for (const Vector3& v : filter->sharedMesh->vertices) {
            low = glm::min(low, v);
            high = glm::max(high, v);
        }
        return CardBox(*object, high - low);
    }

    // The outcome banners: one shows at a time, on their own line.
    std::vector<engine::TextLabel*> Banners() const {
        std::vector<engine::TextLabel*> banners;
        const engine::GameObject* line = engine::Find("Event Panels");
        EXPECT_NE(line, nullptr);
        for (int i = 0; line && i < line->transform().childCount(); ++i) {
            if (auto* label = line->transform().GetChild(i)->gameObject().GetComponent<engine::TextLabel>()) {
                banners.push_back(label);
            }
        }
        return banners;
    }

    // The middle of a one-line text's glyph quads, where the renderer takes a card's depth from.
    Vector3 TextMiddle(const engine::TextLabel& label) const {
        const float scale = label.fontSize / 100 / engine::gl::Font::kPixelHeight;
        const float left = -font.Width(label.text) / 2, top = -engine::gl::Font::kPixelHeight / 2;
        engine::Vector2 sum{0, 0};
        const std::vector<engine::gl::GlyphQuad> glyphs = font.Layout(label.text);
        for (const engine::gl::GlyphQuad& g : glyphs) {
            sum += engine::Vector2{(left + (g.x0 + g.x1) / 2) * scale, -(top + (g.y0 + g.y1) / 2) * scale};
        }
        if (!glyphs.empty()) sum /= float(glyphs.size());
        return board->InverseTransformPoint(label.transform().TransformPoint({sum.x, sum.y, 0}));
    }

    std::vector<engine::TextLabel*> PanelTexts() const {
        return {panel->nameO.get(), panel->nameD.get(),    panel->scoreO.get(),      panel->scoreD.get(),
                panel->clock.get(), panel->playClock.get(), panel->downAndDist.get(), panel->total.get(),
                panel->record.get(), panel->round.get()};
    }

    engine::gl::Font font;
    engine::Transform* board = nullptr;
    ScorePanel* panel = nullptr;
};

// Seen from the passer's eyes at the start of a drive, more than a hundred yards off, each line
// of the board stands at least 0.6 degrees tall: as much as the window at 720 lines or a headset
// shows legibly.
TEST_F(ScoreBoardTest, EveryLineReadsFromThePassersSpot) {
    const engine::GameObject* head = engine::FindWithTag("MainCamera");
    ASSERT_NE(head, nullptr);
    std::vector<engine::TextLabel*> lines = PanelTexts();
    for (engine::TextLabel* banner : Banners()) lines.push_back(banner);
    EXPECT_GT(lines.size(), 20u) << "the panel's ten texts and the outcome banners";
    for (const engine::TextLabel* label : lines) {
        ASSERT_NE(label, nullptr);
        const float distance = engine::math::Distance(label->transform().position(), head->transform().position());
        EXPECT_GT(distance, 100) << "the passer stands at the far end";
        const float degrees = std::atan(label->fontSize / 100 / distance) * 57.29578f;
        EXPECT_GE(degrees, 0.6f) << label->gameObject().name << " at " << distance << " yd";
    }
}

// With the longest team name and the widest figures, every text stays on the board, off the live
// picture and clear of the others; the names and scores stay on their team's colour.
TEST_F(ScoreBoardTest, TheWidestTextsStayOnTheBoardAndOffThePictureAndEachOther) {
    std::string longest;
    for (const Team& team : Conference().teams) {
        const std::string name = engine::Uppercase(team.name);
        if (font.Width(name) > font.Width(longest)) longest = name;
    }
    panel->nameO->text = panel->nameD->text = longest;
    panel->scoreO->text = panel->scoreD->text = "88";
    panel->clock->text = "8:88";
    panel->playClock->text = "88";
    panel->downAndDist->text = "4th & Goal";
    panel->total->text = "Total: 8888";
    panel->record->text = "Record: 8888";
    panel->round->text = "8th";

    const Box frame = MeshBox(engine::Find("Frame"));
    // The live picture is off before the snap; it is the board's own.
    const Box live = MeshBox(board->gameObject().GetComponent<JumboTron>()->jumboCamScreen.get());
    EXPECT_GE(live.x1 - live.x0, 20) << "the live picture stays the board's main part";
    EXPECT_TRUE(live.Inside(frame)) << live;
    std::vector<Box> texts;
    for (const engine::TextLabel* label : PanelTexts()) texts.push_back(TextBox(*label));
    for (std::size_t i = 0; i < texts.size(); ++i) {
        EXPECT_TRUE(texts[i].Inside(frame)) << texts[i];
        EXPECT_FALSE(texts[i].Overlaps(live)) << texts[i];
        for (std::size_t j = i + 1; j < texts.size(); ++j) {
            EXPECT_FALSE(texts[i].Overlaps(texts[j])) << texts[i] << " and " << texts[j];
        }
    }
    for (const engine::TextLabel* label : Banners()) {
        const Box banner = TextBox(*label);
        EXPECT_TRUE(banner.Inside(frame)) << banner;
        EXPECT_FALSE(banner.Overlaps(live)) << banner;
        for (const Box& text : texts) EXPECT_FALSE(banner.Overlaps(text)) << banner << " and " << text;
    }
    // The ceremony's place fills the screen.
    const auto* overlay = board->gameObject().GetComponent<JumboTron>()->awardOverlay->GetComponent<AwardOverlay>();
    ASSERT_NE(overlay, nullptr);
    for (const std::string& place : DefaultVictoryTexts()) {
        overlay->text->text = place;
        EXPECT_TRUE(TextBox(*overlay->text).Inside(frame)) << TextBox(*overlay->text);
    }
    const Box ticker = MeshBox(engine::Find("Ticker"));
    EXPECT_TRUE(ticker.Inside(frame)) << ticker;
    for (const Box& text : texts) EXPECT_FALSE(ticker.Overlaps(text)) << ticker << " and " << text;

    // Each team's colour: a strip behind its name and one behind its score.
    const auto image = [](const char* name) {
        const engine::GameObject* object = engine::Find(name);
        return object ? object->GetComponent<engine::Image>() : nullptr;
    };
    const struct {
        const engine::Image* background;
        const engine::TextLabel* text;
        const engine::Image* team;
    } onColour[] = {{image("Name Background O"), panel->nameO.get(), panel->backgroundO.get()},
                    {image("Name Background D"), panel->nameD.get(), panel->backgroundD.get()},
                    {panel->backgroundO.get(), panel->scoreO.get(), panel->backgroundO.get()},
                    {panel->backgroundD.get(), panel->scoreD.get(), panel->backgroundD.get()}};
    for (const auto& [background, label, team] : onColour) {
        ASSERT_NE(background, nullptr) << label->gameObject().name;
        const engine::Transform& card = background->transform();
        const Vector3 size{glm::length(Vector3(card.localToWorldMatrix()[0])),
                           glm::length(Vector3(card.localToWorldMatrix()[1])), 0};
        const Box colour = CardBox(card.gameObject(), size);
        EXPECT_TRUE(colour.Inside(frame)) << colour;
        EXPECT_FALSE(colour.Overlaps(live)) << colour;
        EXPECT_TRUE(TextBox(*label).Inside(colour)) << TextBox(*label) << " on " << colour;
        EXPECT_EQ(background->color, team->color) << colour << " in its team's colour";
    }
}

// Cards are drawn farthest first by the depth of their middle, without writing depth: a text
// whose middle sits off the middle of the colour card behind it counts as the farther one once
// the view tilts far enough, and the card is drawn over it (from the TV camera, looking down,
// the scores vanished; looking up at the board, the names would). Every text on a card is drawn
// after it for views tilted up to 30 degrees any way.
TEST_F(ScoreBoardTest, EveryTextOnATeamColourIsDrawnOverItHoweverTheViewTilts) {
    panel->scoreO->text = "0";
    panel->scoreD->text = "88";
    std::vector<const engine::Image*> cards;
    for (int i = 0; i < panel->transform().childCount(); ++i) {
        if (const auto* image = panel->transform().GetChild(i)->gameObject().GetComponent<engine::Image>()) {
            cards.push_back(image);
        }
    }
    ASSERT_GE(cards.size(), 2u);
    const float tilt = std::tan(30 / 57.29578f);
    int onCards = 0;
    for (const engine::TextLabel* label : PanelTexts()) {
        const Box text = TextBox(*label);
        const Vector3 middle = TextMiddle(*label);
        for (const engine::Image* card : cards) {
            const engine::Transform& t = card->transform();
            const Vector3 size{glm::length(Vector3(t.localToWorldMatrix()[0])),
                               glm::length(Vector3(t.localToWorldMatrix()[1])), 0};
            if (!text.Overlaps(CardBox(card->gameObject(), size))) continue;
            ++onCards;
            const Vector3 cardMiddle = board->InverseTransformPoint(t.position());
            const float ahead = cardMiddle.z - middle.z;  // the board's front is its -z
            const float off = std::hypot(middle.x - cardMiddle.x, middle.y - cardMiddle.y);
            EXPECT_GT(ahead, 0.1f) << label->gameObject().name << " stands in front of " << card->gameObject().name;
            EXPECT_LT(off * tilt, ahead) << label->gameObject().name << " is " << off << " off the middle of "
                                         << card->gameObject().name << ", only " << ahead << " in front of it";
        }
    }
    EXPECT_EQ(onCards, 4) << "each team's name and score stand on its colour";
    // For the same reason the award overlay, a card over the whole board, hides the panel.
    EXPECT_EQ(board->gameObject().GetComponent<JumboTron>()->underAwardOverlay.get(), &panel->gameObject());
}

}  // namespace
