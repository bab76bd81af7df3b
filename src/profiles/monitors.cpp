/*
 * Turns the system's monitor list into a configuration with a fixed order, then derives from it
 * the text that decides identity, a hex key hashed from that text, a readable name, and the
 * monitor a rectangle belongs to. The geometry helpers widen coordinates to 64 bits, so sums and
 * products of 32-bit edges cannot overflow.
 */
#include "profiles/monitors.h"

#include "core/text.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <tuple>

namespace profiles {

namespace {

std::u16string Num(std::int64_t value) {
    return core::IntToText(value);
}

// Non-negative values get an explicit '+', and negatives already carry '-', so 0 gives "+0" and
// -1920 gives "-1920".
std::u16string Signed(std::int64_t value) {
    std::u16string text;
    if (value >= 0)
        text += u'+';
    text += Num(value);
    return text;
}

// Example: a 1920 by 1080 monitor left of the primary, at left -1920 and top 0, gives
// "1920x1080-1920+0".
std::u16string RectText(const Rect& r) {
    std::u16string text = Num(r.wideWidth());
    text += u'x';
    text += Num(r.wideHeight());
    text += Signed(r.left);
    text += Signed(r.top);
    return text;
}

// Twice the centre, kept doubled so odd sums need no rounding; only differences between these
// values are compared.
std::int64_t CentreX2(const Rect& r) {
    return std::int64_t{r.left} + r.right;
}
std::int64_t CentreY2(const Rect& r) {
    return std::int64_t{r.top} + r.bottom;
}

// The area of the intersection, or 0 when the rectangles only touch or are apart; 0..100 and
// 50..150 on both axes give 50 × 50 = 2500.
std::int64_t Overlap(const Rect& a, const Rect& b) {
    const std::int64_t w = std::min<std::int64_t>(a.right, b.right) - std::max(a.left, b.left);
    const std::int64_t h = std::min<std::int64_t>(a.bottom, b.bottom) - std::max(a.top, b.top);
    return w > 0 && h > 0 ? w * h : 0;
}

// How far apart the rectangles are, across plus down (0 when they touch or overlap); never
// overflows for 32-bit coordinates.
std::int64_t Distance(const Rect& a, const Rect& b) {
    const std::int64_t dx =
        std::max<std::int64_t>({0, std::int64_t{b.left} - a.right, std::int64_t{a.left} - b.right});
    const std::int64_t dy =
        std::max<std::int64_t>({0, std::int64_t{b.top} - a.bottom, std::int64_t{a.top} - b.bottom});
    return dx + dy;
}

} // namespace

Configuration MakeConfiguration(std::vector<Monitor> monitors) {
    // The device name breaks ties between equal rectangles, so the order is total and the same
    // monitors, listed in any order, make equal configurations.
    std::sort(monitors.begin(), monitors.end(), [](const Monitor& a, const Monitor& b) {
        return std::tie(a.rect.left, a.rect.top, a.rect.right, a.rect.bottom, a.device) <
               std::tie(b.rect.left, b.rect.top, b.rect.right, b.rect.bottom, b.device);
    });
    return Configuration{std::move(monitors)};
}

std::u16string CanonicalText(const Configuration& configuration) {
    std::u16string text;
    for (const Monitor& m : configuration.monitors) {
        if (!text.empty())
            text += u';';
        text += RectText(m.rect);
        text += u" w";
        text += RectText(m.work);
        text += u' ';
        text += Num(m.dpi);
        if (m.primary)
            text += u" p";
    }
    return text;
}

std::u16string ConfigurationKey(const Configuration& configuration) {
    std::uint64_t hash = 14695981039346656037ull;
    // Each UTF-16 unit is fed to FNV-1a as two bytes, low byte first, so the key depends only on
    // the canonical text.
    for (char16_t c : CanonicalText(configuration)) {
        for (int shift : {0, 8}) {
            hash ^= static_cast<std::uint8_t>(c >> shift);
            hash *= 1099511628211ull;
        }
    }
    static constexpr char16_t kHex[] = u"0123456789abcdef";
    std::u16string key(16, u'0');
    // Fills the key from its last digit backwards, four bits at a time, so the most significant
    // nibble ends up first.
    for (int i = 15; i >= 0; --i, hash >>= 4)
        key[static_cast<std::size_t>(i)] = kHex[hash & 15];
    return key;
}

std::u16string ConfigurationName(const Configuration& configuration) {
    const auto& monitors = configuration.monitors;
    const std::size_t count = monitors.size();
    std::u16string name =
        Num(static_cast<std::int64_t>(count)) + (count == 1 ? u" monitor" : u" monitors");
    if (count == 0)
        return name;
    auto primary =
        std::find_if(monitors.begin(), monitors.end(), [](const Monitor& m) { return m.primary; });
    // With no monitor flagged primary, the first one in canonical order is the reference, and it
    // is named without " primary".
    if (primary == monitors.end())
        primary = monitors.begin();
    auto describe = [&](const Monitor& m) {
        std::u16string text = Num(m.rect.wideWidth());
        text += u'\u00d7';
        text += Num(m.rect.wideHeight());
        if (m.dpi != 96 && m.dpi > 0) {
            text += u" at ";
            // Rounds to the nearest percent: 144 dpi gives 14448 / 96 = 150, and 120 dpi gives
            // 125.
            text += Num((std::int64_t{m.dpi} * 100 + 48) / 96);
            text += u'%';
        }
        if (&m == &*primary)
            return text + (m.primary ? u" primary" : u"");
        // Where it sits from the primary: along the axis its centre is farther off on.
        const std::int64_t dx = CentreX2(m.rect) - CentreX2(primary->rect);
        const std::int64_t dy = CentreY2(m.rect) - CentreY2(primary->rect);
        // Equal offsets on both axes count as horizontal; a monitor whose centre lies 1920 to the
        // right and 0 down is "right".
        if (std::llabs(dx) >= std::llabs(dy))
            return text + (dx < 0 ? u" left" : u" right");
        return text + (dy < 0 ? u" above" : u" below");
    };
    name += u": ";
    name += describe(*primary);
    for (const Monitor& m : monitors)
        if (&m != &*primary) {
            name += u", ";
            name += describe(m);
        }
    return name;
}

std::optional<std::size_t> NearestMonitor(const Configuration& configuration, const Rect& rect) {
    const auto& monitors = configuration.monitors;
    if (monitors.empty())
        return std::nullopt;
    std::size_t best = 0;
    // Starting at -1 lets the first monitor win even with no overlap. After that, a monitor
    // without overlap replaces the best only when the best has none either and it is strictly
    // nearer; ties keep the lower index.
    std::int64_t bestOverlap = -1;
    std::int64_t bestDistance = 0;
    for (std::size_t i = 0; i < monitors.size(); ++i) {
        const std::int64_t overlap = Overlap(rect, monitors[i].rect);
        const std::int64_t distance = Distance(rect, monitors[i].rect);
        if (overlap > bestOverlap ||
            (overlap == 0 && bestOverlap == 0 && distance < bestDistance)) {
            best = i;
            bestOverlap = overlap;
            bestDistance = distance;
        }
    }
    return best;
}

} // namespace profiles
