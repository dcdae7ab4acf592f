#include "game/plays/play_diagram.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Drawn area: x from -HALF_WIDTH to HALF_WIDTH columns of 3/4 yard (so the line's 1.5-yard splits
// are two columns); rows of ROW_YARDS from the top row down.
constexpr int HALF_WIDTH = 28;
constexpr float COLUMNS_PER_YARD = 4.0f / 3.0f;
constexpr int ROW_YARDS = 2;
constexpr int TOP_ROW = 12;     // y 24 to 26
constexpr int BOTTOM_ROW = -3;  // y -6 to -4
constexpr float PASSER_DEPTH = -3;

class Canvas {
public:
    Canvas() : cells_(TOP_ROW - BOTTOM_ROW + 1, std::string(2 * HALF_WIDTH + 1, ' ')) {}

    // Only an empty cell takes a route dot; everything else overwrites. Points beyond the drawing
    // land on its edge; a point that is not a number is not drawn.
    void Put(float x, float y, char c, bool onlyIfEmpty = false) {
        if (!std::isfinite(x) || !std::isfinite(y)) return;
        constexpr float kEdge = 2 * HALF_WIDTH;
        const float columns = std::clamp(x * COLUMNS_PER_YARD, -kEdge, kEdge);
        const float rows =
            std::clamp(y / ROW_YARDS, static_cast<float>(2 * BOTTOM_ROW), static_cast<float>(2 * TOP_ROW));
        const int column = std::clamp(static_cast<int>(std::lround(columns)) + HALF_WIDTH, 0, 2 * HALF_WIDTH);
        const int row = std::clamp(static_cast<int>(std::floor(rows)), BOTTOM_ROW, TOP_ROW);
        char& cell = cells_[static_cast<size_t>(TOP_ROW - row)][static_cast<size_t>(column)];
        if (!onlyIfEmpty || cell == ' ') cell = c;
    }

    void Line(float x0, float y0, float x1, float y1) {
        // A quarter yard per dot; a line longer than the drawing is across needs no more dots than that.
        constexpr double kMostSteps = 4 * 4 * HALF_WIDTH;
        const double length = std::hypot(static_cast<double>(x1) - x0, static_cast<double>(y1) - y0);
        if (!std::isfinite(length)) return;
        const int steps = std::max(1, static_cast<int>(std::ceil(std::min(length * 4, kMostSteps))));
        for (int i = 0; i <= steps; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(steps);
            Put(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, '.', true);
        }
    }

    std::string Text() const {
        std::string text;
        for (int row = TOP_ROW; row >= BOTTOM_ROW; --row) {
            if (row == -1) {
                std::string scrimmage(2 * HALF_WIDTH + 1, '-');
                scrimmage[HALF_WIDTH] = 'o';
                text += "  |" + scrimmage + "|\n";
            }
            std::string line = cells_[static_cast<size_t>(TOP_ROW - row)];
            text += "  |" + line + "|\n";
        }
        return text;
    }

private:
    std::vector<std::string> cells_;
};

char Arrowhead(float dx, float dy) {
    if (std::fabs(dx) > std::fabs(dy)) return dx > 0 ? '>' : '<';
    return dy >= 0 ? '^' : 'v';
}

}  // namespace

PlayControl PlayControlFor(int playNum) {
    static constexpr const char* kDirections[] = {"left", "up", "right", "down"};
    const int n = ((playNum % 8) + 8) % 8;
    return PlayControl{n < 4 ? "right" : "left", kDirections[n % 4]};
}

std::string PlayDiagram(const Play& play, bool mirrored) {
    const float side = mirrored ? -1.0f : 1.0f;
    Canvas canvas;
    for (const Assignment& assignment : play.assignments) {
        const float x0 = side * assignment.start.storedX();
        const float y0 = assignment.start.y;
        float px = x0;
        float py = y0;
        float dx = 0;
        float dy = 0;
        for (const FieldPoint& point : assignment.route) {
            const float x = x0 + side * point.storedX();
            const float y = y0 + point.y;
            canvas.Line(px, py, x, y);
            dx = x - px;
            dy = y - py;
            px = x;
            py = y;
        }
        if (!assignment.route.empty()) canvas.Put(px, py, Arrowhead(dx, dy));
    }
    for (int i = 0; i < play.Count(); ++i) {
        const FieldPoint& start = play[i].start;
        canvas.Put(side * start.storedX(), start.y, static_cast<char>('0' + i % 10));
    }
    canvas.Put(0, PASSER_DEPTH, 'Q');
    return canvas.Text();
}
