/*
 * Draws small square pictures, mostly flags, for the language chooser from built-in vector
 * descriptions. Each Description is a name and a list of shapes in a 1.5-by-1 unit space, built
 * once by MakeDescriptions; later shapes cover earlier ones. PictureForLanguage maps an item text
 * to a picture name, defaulting to "xx"; RenderPicture looks the name up, again falling back to
 * "xx", fills a centred 3:2 band with a frame colour and lets Draw rasterise the shapes inside it.
 * Pixels are 0xAARRGGBB, and pixels outside the band stay zero, so their alpha is 0.
 */
#include "i18n/pictures.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

namespace i18n {

namespace {

// A position in the description's unit space: x from 0 to 1.5, y from 0 to 1 with y growing
// downwards.
struct Point {
    double x;
    double y;
};

// One filled shape, on a cloth 1.5 wide and 1 high. Later shapes cover earlier ones.
struct Shape {
    // The kind decides which of the fields below are read; the others stay zero or empty.
    enum class Kind { Rect, Circle, Polygon } kind;
    std::uint32_t color;                   // 0xRRGGBB, opaque
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0; // Rect; Circle: centre x0, y0 and radius x1
    std::vector<Point> points;             // Polygon
};

// R, C and P only fill the Shape fields for one kind, so descriptions stay short.
Shape R(double x0, double y0, double x1, double y1, std::uint32_t color) {
    return {Shape::Kind::Rect, color, x0, y0, x1, y1, {}};
}

Shape C(double cx, double cy, double r, std::uint32_t color) {
    return {Shape::Kind::Circle, color, cx, cy, r, 0, {}};
}

Shape P(std::vector<Point> points, std::uint32_t color) {
    return {Shape::Kind::Polygon, color, 0, 0, 0, 0, std::move(points)};
}

// A five-pointed star, one point upwards unless turned.
Shape Star(double cx, double cy, double r, std::uint32_t color, double turnDegrees = 0) {
    // Ten vertices alternate between the outer radius and 0.382 of it, 36 degrees apart; with no
    // turn the first angle is -90 degrees, giving (cx, cy - r), the upper point since y grows
    // downwards.
    std::vector<Point> points;
    for (int i = 0; i < 10; ++i) {
        const double radius = i % 2 == 0 ? r : r * 0.382;
        const double angle = (turnDegrees - 90 + 36.0 * i) * std::numbers::pi / 180;
        points.push_back({cx + radius * std::cos(angle), cy + radius * std::sin(angle)});
    }
    return P(std::move(points), color);
}

Shape Triangle(double cx, double cy, double r, bool up, std::uint32_t color) {
    std::vector<Point> points;
    for (int i = 0; i < 3; ++i) {
        // Up starts at -90 degrees, a vertex on top; down starts at 90, a vertex below; drawn over
        // each other they form a six-pointed star.
        const double angle = ((up ? -90 : 90) + 120.0 * i) * std::numbers::pi / 180;
        points.push_back({cx + r * std::cos(angle), cy + r * std::sin(angle)});
    }
    return P(std::move(points), color);
}

// The upper half of a disc.
Shape UpperHalfDisc(double cx, double cy, double r, std::uint32_t color) {
    std::vector<Point> points;
    for (int i = 0; i <= 24; ++i) {
        // Angles run from pi to 2 pi in 24 steps, 25 points, where the sine is negative, so every
        // point lies at or above the centre; the polygon's closing edge is the diameter.
        const double angle = std::numbers::pi + std::numbers::pi * i / 24;
        points.push_back({cx + r * std::cos(angle), cy + r * std::sin(angle)});
    }
    return P(std::move(points), color);
}

std::vector<Shape> Horizontal(std::initializer_list<std::uint32_t> colors) {
    std::vector<Shape> shapes;
    // Each stripe is 1 / n high, so three colours give stripes 1/3 high; Vertical splits the 1.5
    // width the same way, three colours giving stripes 0.5 wide.
    const double band = 1.0 / static_cast<double>(colors.size());
    double y = 0;
    for (std::uint32_t color : colors) {
        shapes.push_back(R(0, y, 1.5, y + band, color));
        y += band;
    }
    return shapes;
}

std::vector<Shape> Vertical(std::initializer_list<std::uint32_t> colors) {
    std::vector<Shape> shapes;
    const double band = 1.5 / static_cast<double>(colors.size());
    double x = 0;
    for (std::uint32_t color : colors) {
        shapes.push_back(R(x, 0, x + band, 1, color));
        x += band;
    }
    return shapes;
}

// The added shapes go last, so they are drawn over the base.
std::vector<Shape> With(std::vector<Shape> base, std::initializer_list<Shape> more) {
    base.insert(base.end(), more.begin(), more.end());
    return base;
}

constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kBlack = 0x000000;

struct Description {
    std::u16string_view name;
    std::vector<Shape> shapes;
};

// The order here is the order PictureNames returns.
std::vector<Description> MakeDescriptions() {
    std::vector<Description> d;
    d.push_back({u"de", Horizontal({kBlack, 0xDD0000, 0xFFCE00})});
    d.push_back({u"fr", Vertical({0x002395, kWhite, 0xED2939})});
    // The smaller red circle, moved right, covers most of the white one and leaves a crescent.
    d.push_back({u"tr",
                 {R(0, 0, 1.5, 1, 0xE30A17), C(0.55, 0.5, 0.25, kWhite),
                  C(0.61, 0.5, 0.2, 0xE30A17), Star(0.9, 0.5, 0.125, kWhite, -90)}});
    d.push_back({u"al",
                 {R(0, 0, 1.5, 1, 0xE41E20), P({{0.75, 0.2},
                                                {0.95, 0.3},
                                                {1.12, 0.22},
                                                {1.0, 0.5},
                                                {0.85, 0.58},
                                                {0.9, 0.82},
                                                {0.75, 0.72},
                                                {0.6, 0.82},
                                                {0.65, 0.58},
                                                {0.5, 0.5},
                                                {0.38, 0.22},
                                                {0.55, 0.3}},
                                               kBlack)}});
    d.push_back({u"sa",
                 {R(0, 0, 1.5, 1, 0x006C35), R(0.35, 0.3, 1.15, 0.48, kWhite),
                  R(0.4, 0.62, 1.1, 0.7, kWhite)}});
    d.push_back({u"bg", Horizontal({kWhite, 0x00966E, 0xD62612})});
    d.push_back({u"cn",
                 {R(0, 0, 1.5, 1, 0xEE1C25), Star(0.25, 0.27, 0.16, 0xFFFF00),
                  Star(0.52, 0.1, 0.055, 0xFFFF00), Star(0.62, 0.21, 0.055, 0xFFFF00),
                  Star(0.62, 0.36, 0.055, 0xFFFF00), Star(0.52, 0.46, 0.055, 0xFFFF00)}});
    d.push_back(
        {u"tw",
         {R(0, 0, 1.5, 1, 0xFE0000), R(0, 0, 0.75, 0.5, 0x000095), C(0.375, 0.25, 0.13, kWhite)}});
    d.push_back({u"cz",
                 {R(0, 0, 1.5, 0.5, kWhite), R(0, 0.5, 1.5, 1, 0xD7141A),
                  P({{0, 0}, {0.75, 0.5}, {0, 1}}, 0x11457E)}});
    d.push_back({u"nl", Horizontal({0xAE1C28, kWhite, 0x21468B})});
    d.push_back({u"fi",
                 {R(0, 0, 1.5, 1, kWhite), R(0.42, 0, 0.67, 1, 0x002F6C),
                  R(0, 0.36, 1.5, 0.64, 0x002F6C)}});
    {
        // Nine stripes, even ones in the first colour; the 5/9 square covers the top five, and the
        // two white bars from 2/9 to 3/9 cross it.
        std::vector<Shape> greek;
        for (int i = 0; i < 9; ++i)
            greek.push_back(R(0, i / 9.0, 1.5, (i + 1) / 9.0, i % 2 == 0 ? 0x0D5EAF : kWhite));
        greek.push_back(R(0, 0, 5 / 9.0, 5 / 9.0, 0x0D5EAF));
        greek.push_back(R(2 / 9.0, 0, 3 / 9.0, 5 / 9.0, kWhite));
        greek.push_back(R(0, 2 / 9.0, 5 / 9.0, 3 / 9.0, kWhite));
        d.push_back({u"gr", std::move(greek)});
    }
    d.push_back(
        {u"il",
         {R(0, 0, 1.5, 1, kWhite), R(0, 0.08, 1.5, 0.22, 0x0038B8), R(0, 0.78, 1.5, 0.92, 0x0038B8),
          Triangle(0.75, 0.5, 0.22, true, 0x0038B8), Triangle(0.75, 0.5, 0.22, false, 0x0038B8),
          Triangle(0.75, 0.5, 0.13, true, kWhite), Triangle(0.75, 0.5, 0.13, false, kWhite)}});
    d.push_back({u"hu", Horizontal({0xCD2A3E, kWhite, 0x436F4D})});
    d.push_back({u"it", Vertical({0x009246, kWhite, 0xCE2B37})});
    d.push_back({u"jp", {R(0, 0, 1.5, 1, kWhite), C(0.75, 0.5, 0.3, 0xBC002D)}});
    d.push_back({u"kr",
                 {R(0, 0, 1.5, 1, kWhite), C(0.75, 0.5, 0.25, 0x0047A0),
                  UpperHalfDisc(0.75, 0.5, 0.25, 0xCD2E3A), R(0.14, 0.12, 0.32, 0.26, kBlack),
                  R(1.18, 0.12, 1.36, 0.26, kBlack), R(0.14, 0.74, 0.32, 0.88, kBlack),
                  R(1.18, 0.74, 1.36, 0.88, kBlack)}});
    d.push_back(
        {u"ir", With(Horizontal({0x239F40, kWhite, 0xDA0000}), {C(0.75, 0.5, 0.1, 0xDA0000)})});
    d.push_back({u"pl", Horizontal({kWhite, 0xDC143C})});
    d.push_back({u"br",
                 {R(0, 0, 1.5, 1, 0x009C3B),
                  P({{0.75, 0.1}, {1.36, 0.5}, {0.75, 0.9}, {0.14, 0.5}}, 0xFFDF00),
                  C(0.75, 0.5, 0.21, 0x002776)}});
    d.push_back(
        {u"pt",
         {R(0, 0, 0.6, 1, 0x006600), R(0.6, 0, 1.5, 1, 0xFF0000), C(0.6, 0.5, 0.21, 0xFFCC00),
          C(0.6, 0.5, 0.12, 0xFF0000), C(0.6, 0.5, 0.06, kWhite)}});
    d.push_back({u"ru", Horizontal({kWhite, 0x0039A6, 0xD52B1E})});
    d.push_back(
        {u"si",
         With(Horizontal({kWhite, 0x005DA4, 0xED1C24}),
              {P({{0.28, 0.14}, {0.56, 0.14}, {0.56, 0.48}, {0.42, 0.6}, {0.28, 0.48}}, 0x005DA4),
               P({{0.32, 0.45}, {0.42, 0.28}, {0.52, 0.45}}, kWhite)})});
    d.push_back({u"es",
                 {R(0, 0, 1.5, 0.25, 0xAA151B), R(0, 0.25, 1.5, 0.75, 0xF1BF00),
                  R(0, 0.75, 1.5, 1, 0xAA151B), R(0.36, 0.38, 0.56, 0.62, 0xAA151B)}});
    d.push_back({u"se",
                 {R(0, 0, 1.5, 1, 0x006AA7), R(0.47, 0, 0.66, 1, 0xFECC00),
                  R(0, 0.4, 1.5, 0.6, 0xFECC00)}});
    d.push_back({u"ua", Horizontal({0x0057B7, 0xFFD700})});
    d.push_back({u"vi", {R(0, 0, 1.5, 1, 0xDA251D), Star(0.75, 0.52, 0.3, 0xFFFF00)}});
    d.push_back(
        {u"sk",
         With(Horizontal({kWhite, 0x0B4EA2, 0xEE1C25}),
              {P({{0.3, 0.22}, {0.7, 0.22}, {0.7, 0.62}, {0.5, 0.82}, {0.3, 0.62}}, kWhite),
               P({{0.33, 0.25}, {0.67, 0.25}, {0.67, 0.6}, {0.5, 0.77}, {0.33, 0.6}}, 0xEE1C25),
               R(0.47, 0.3, 0.53, 0.62, kWhite), R(0.39, 0.36, 0.61, 0.41, kWhite),
               R(0.41, 0.46, 0.59, 0.51, kWhite), C(0.5, 0.74, 0.1, 0x0B4EA2)})});
    // Not a flag of a country: a language without one.
    d.push_back({u"xx",
                 {R(0, 0, 1.5, 1, 0xE4E4E4), R(0, 0.42, 1.5, 0.58, 0xB0B0B0),
                  R(0.67, 0, 0.83, 1, 0xB0B0B0)}});
    return d;
}

const std::vector<Description>& Descriptions() {
    static const std::vector<Description> descriptions = MakeDescriptions();
    return descriptions;
}

// Even-odd test: a horizontal ray to the right of the point toggles inside at each edge it
// crosses; j trails i, so the last edge joins the last vertex to the first.
bool InPolygon(const std::vector<Point>& points, double x, double y) {
    bool inside = false;
    for (std::size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
        const Point& a = points[i];
        const Point& b = points[j];
        // The first condition holds only when the edge spans y, so b.y - a.y is never zero in the
        // division.
        if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x)
            inside = !inside;
    }
    return inside;
}

// Draws the shapes into the pixel rectangle (left, top, width, height), which stands for the
// description's unit space (spanX × 1). Rectangles snap to whole pixels, so stripes and
// crosses stay sharp; other shapes are sampled 4 × 4 times per pixel.
void Draw(Picture& picture, const std::vector<Shape>& shapes, int left, int top, int width,
          int height, double spanX) {
    // Pixels per unit: the unit height is 1, so height alone scales y.
    const double sx = width / spanX;
    const double sy = static_cast<double>(height);
    struct PixelRect {
        long x0, y0, x1, y1;
    };
    // Rectangles are converted to pixel bounds once; a pixel then lies wholly inside or outside,
    // so all 16 samples agree. With width 30 and spanX 1.5, sx is 20 and a rectangle ending at x
    // 0.5 covers columns 0 to 9.
    std::vector<PixelRect> snapped(shapes.size());
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        const Shape& s = shapes[i];
        if (s.kind == Shape::Kind::Rect)
            snapped[i] = {std::lround(s.x0 * sx), std::lround(s.y0 * sy), std::lround(s.x1 * sx),
                          std::lround(s.y1 * sy)};
    }
    constexpr int kSamples = 4;
    for (int py = 0; py < height; ++py) {
        for (int px = 0; px < width; ++px) {
            double red = 0, green = 0, blue = 0;
            int covered = 0;
            for (int sy_ = 0; sy_ < kSamples; ++sy_) {
                for (int sx_ = 0; sx_ < kSamples; ++sx_) {
                    // Samples sit at 0.125, 0.375, 0.625 and 0.875 of the pixel in each direction.
                    const double x = (px + (sx_ + 0.5) / kSamples) / sx;
                    const double y = (py + (sy_ + 0.5) / kSamples) / sy;
                    // Searching from the last shape down, the first hit is the one on top, and the
                    // break stops at it.
                    for (std::size_t i = shapes.size(); i-- > 0;) {
                        const Shape& s = shapes[i];
                        bool hit = false;
                        switch (s.kind) {
                        case Shape::Kind::Rect:
                            hit = px >= snapped[i].x0 && px < snapped[i].x1 &&
                                  py >= snapped[i].y0 && py < snapped[i].y1;
                            break;
                        case Shape::Kind::Circle:
                            hit = (x - s.x0) * (x - s.x0) + (y - s.y0) * (y - s.y0) <= s.x1 * s.x1;
                            break;
                        case Shape::Kind::Polygon:
                            hit = InPolygon(s.points, x, y);
                            break;
                        }
                        if (hit) {
                            red += (s.color >> 16) & 0xFF;
                            green += (s.color >> 8) & 0xFF;
                            blue += s.color & 0xFF;
                            ++covered;
                            break;
                        }
                    }
                }
            }
            // A pixel no shape touches keeps what was there, the frame colour RenderPicture drew.
            if (covered == 0)
                continue;
            // Colour averaged over the covered samples, coverage as opacity: edges against
            // the background blend, edges between two shapes do not lose opacity.
            const auto channel = [covered](double sum) {
                // The sum is over covered samples only, so the colour is not darkened by uncovered
                // ones.
                return static_cast<std::uint32_t>(std::lround(sum / covered));
            };
            // Coverage becomes alpha: 8 of 16 samples give 127.5, rounded to 128.
            const auto alpha =
                static_cast<std::uint32_t>(std::lround(255.0 * covered / (kSamples * kSamples)));
            picture.pixels[static_cast<std::size_t>(top + py) *
                               static_cast<std::size_t>(picture.size) +
                           static_cast<std::size_t>(left + px)] =
                alpha << 24 | channel(red) << 16 | channel(green) << 8 | channel(blue);
        }
    }
}

} // namespace

// The match is exact and case-sensitive against the whole item text; any other text, including a
// name missing from this table, gets "xx".
std::u16string_view PictureForLanguage(std::u16string_view itemText) {
    static const struct {
        std::u16string_view language;
        std::u16string_view picture;
    } table[] = {
        {u"English", kEnglishPicture},
        {u"German", u"de"},
        {u"French", u"fr"},
        {u"Turkish", u"tr"},
        {u"Albanian", u"al"},
        {u"Arabic", u"sa"},
        {u"Bulgarian", u"bg"},
        {u"ChineseSimplified", u"cn"},
        {u"ChineseTraditional", u"tw"},
        {u"Czech", u"cz"},
        {u"Dutch", u"nl"},
        {u"Finnish", u"fi"},
        {u"Greek", u"gr"},
        {u"Hebrew", u"il"},
        {u"Hungarian", u"hu"},
        {u"Italian", u"it"},
        {u"Japanese", u"jp"},
        {u"Korean", u"kr"},
        {u"Persian", u"ir"},
        {u"Polish", u"pl"},
        {u"PortugueseBrazil", u"br"},
        {u"PortuguesePortugal", u"pt"},
        {u"Russian", u"ru"},
        {u"Slovenian", u"si"},
        {u"Spanish", u"es"},
        {u"Swedish", u"se"},
        {u"Ukrainian", u"ua"},
        {u"Vietnamese", u"vi"},
        {u"Slovak", u"sk"},
    };
    for (const auto& row : table) {
        if (row.language == itemText)
            return row.picture;
    }
    return u"xx";
}

// Lists names in description order; the views refer to string literals, so they stay valid for the
// whole run.
const std::vector<std::u16string_view>& PictureNames() {
    static const std::vector<std::u16string_view> names = [] {
        std::vector<std::u16string_view> list;
        for (const Description& d : Descriptions())
            list.push_back(d.name);
        return list;
    }();
    return names;
}

Picture RenderPicture(std::u16string_view name, int sizePx) {
    Picture picture;
    // A size below 1 is raised to 1; all pixels start at zero, so anything outside the band stays
    // fully transparent.
    picture.size = std::max(sizePx, 1);
    picture.pixels.assign(
        static_cast<std::size_t>(picture.size) * static_cast<std::size_t>(picture.size), 0);
    const auto& all = Descriptions();
    auto it = std::find_if(all.begin(), all.end(),
                           [name](const Description& d) { return d.name == name; });
    // "xx" is always among the descriptions, so the iterator is valid after this.
    if (it == all.end())
        it = std::find_if(all.begin(), all.end(),
                          [](const Description& d) { return d.name == u"xx"; });
    const int size = picture.size;
    // A 3:2 cloth across the full width, centred, inside a frame one pixel wide per 16 pixels
    // that keeps white flags apart from a white list.
    const int height = std::max(1, static_cast<int>(std::lround(size * 2.0 / 3.0)));
    const int top = (size - height) / 2;
    const int frame = std::max(1, size / 16);
    // The whole band is filled opaque first; Draw overwrites the inside, leaving the frame's
    // border.
    for (int y = top; y < top + height; ++y) {
        for (int x = 0; x < size; ++x)
            picture.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(size) +
                           static_cast<std::size_t>(x)] = 0xFF6E6E6E;
    }
    // Too small to fit anything inside the frame: size 2 gives height 1 and frame 1, so only the
    // band is drawn.
    if (size > 2 * frame && height > 2 * frame)
        Draw(picture, it->shapes, frame, top + frame, size - 2 * frame, height - 2 * frame, 1.5);
    return picture;
}

} // namespace i18n
