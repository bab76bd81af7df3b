/*
 * Compiles title patterns into per-position bit sets, turns the records of a rules file into Rule
 * values or problems, and places newly opened windows by those rules. A title is matched by
 * advancing the set of reached pattern positions one character at a time. RuleSet keeps each rule
 * beside its compiled pattern and returns the first rule that accepts a window. NewWindowRules
 * only queues a window on its first show; RunPending later describes it, finds its rule and places
 * it. NoteOpen is meant to come before the shows, so that windows already open never count as
 * openings.
 */
#include "layout/rules.h"

#include "core/fold_case.h"
#include "core/text.h"
#include "layout/layout_load.h"

#include <algorithm>

namespace layout {

namespace {

// The bit for a position sits in word position / 64, bit position % 64: position 70 is bit 6 of
// word 1.
void SetBit(std::vector<std::uint64_t>& bits, std::size_t position) {
    bits[position / 64] |= std::uint64_t{1} << (position % 64);
}

bool Bit(const std::vector<std::uint64_t>& bits, std::size_t position) {
    return (bits[position / 64] >> (position % 64)) & 1;
}

} // namespace

TitlePattern::TitlePattern(std::u16string_view pattern) {
    std::u16string folded;
    for (const char16_t c : pattern) {
        if (c == u'*' && !folded.empty() && folded.back() == u'*')
            continue; // "**" matches what "*" matches
        // Only the letters are case-folded; there is no escape, so a pattern cannot name a literal
        // '*' or '?'.
        folded += (c == u'*' || c == u'?') ? c : core::FoldCase(c);
    }
    length_ = folded.size();
    // Position j means "the first j pattern characters are matched"; the last is the whole.
    words_ = (length_ + 1 + 63) / 64;
    stars_.assign(words_, 0);
    anyOne_.assign(words_, 0);
    for (std::size_t j = 0; j < length_; ++j) {
        const char16_t c = folded[j];
        if (c == u'*') {
            SetBit(stars_, j);
        } else if (c == u'?') {
            SetBit(anyOne_, j);
        } else {
            // Inserting at the lower bound keeps literals_ sorted with one entry per distinct
            // character, which is what lets Matches binary-search it.
            auto at =
                std::lower_bound(literals_.begin(), literals_.end(), c,
                                 [](const auto& entry, char16_t k) { return entry.first < k; });
            if (at == literals_.end() || at->first != c)
                at = literals_.insert(at, {c, Bits(words_, 0)});
            SetBit(at->second, j);
        }
    }
}

// For example, "a*b" against "axb": 'a' reaches position 1, and close adds 2. 'x' keeps only the
// star position 1, and close adds 2 again. 'b' moves 2 to 3, so the whole pattern is matched.
bool TitlePattern::Matches(std::u16string_view title) const {
    Bits state(words_, 0), next(words_, 0);
    const auto close = [this](Bits& bits) {
        // A '*' may match nothing: its position reaches the next one. Runs of '*' are one, so
        // a single step reaches every position it can.
        std::uint64_t carry = 0;
        for (std::size_t w = 0; w < words_; ++w) {
            const std::uint64_t star = bits[w] & stars_[w];
            // carry moves bit 63 of one word into bit 0 of the next, so a star at position 63
            // still reaches position 64.
            bits[w] |= (star << 1) | carry;
            carry = star >> 63;
        }
    };
    // Position 0 (nothing matched yet) is the only starting point; the close lets a leading '*'
    // also reach position 1.
    state[0] = 1;
    close(state);
    for (const char16_t raw : title) {
        const char16_t c = core::FoldCase(raw);
        const auto found =
            std::lower_bound(literals_.begin(), literals_.end(), c,
                             [](const auto& entry, char16_t k) { return entry.first < k; });
        // A character that appears nowhere in the pattern has no entry, so only '?' and '*'
        // positions can consume it.
        const Bits* same =
            (found != literals_.end() && found->first == c) ? &found->second : nullptr;
        bool any = false;
        std::uint64_t carry = 0;
        for (std::size_t w = 0; w < words_; ++w) {
            // One character consumed by a '?' or an equal literal; a '*' consumes it and stays.
            const std::uint64_t step = state[w] & (anyOne_[w] | (same ? (*same)[w] : 0));
            next[w] = (step << 1) | carry | (state[w] & stars_[w]);
            carry = step >> 63;
            any = any || next[w] != 0;
        }
        // Once no position is reachable, no later character can make one reachable, so the rest of
        // the title is skipped.
        if (!any)
            return false;
        close(next);
        state.swap(next);
    }
    // An empty pattern matches only an empty title, but FirstMatch never asks it, since it treats
    // an empty pattern as "any title".
    return Bit(state, length_);
}

RulesFile ParseRules(std::string_view bytes, const AnsiDecoder& ansi) {
    RulesFile file;
    // A null result is reported as a file with more lines than any rules file, and no rules come
    // from it.
    const auto records = ReadLayout(bytes, ansi);
    if (!records) {
        file.problems.push_back(u"the file holds more lines than any rules file");
        return file;
    }
    for (std::size_t i = 0; i < records->size(); ++i) {
        const LayoutRecord& record = (*records)[i];
        const std::u16string title = core::Trim(record.title);
        const std::u16string exe = core::Trim(record.filename);
        const std::u16string lineText =
            u"line " + core::IntToText(static_cast<std::int64_t>(i + 1));
        // A line whose six fields are all blank is skipped without a problem, as is a title
        // beginning with '#' once trimmed.
        const bool empty = title.empty() && exe.empty() && core::Trim(record.left).empty() &&
                           core::Trim(record.top).empty() && core::Trim(record.width).empty() &&
                           core::Trim(record.height).empty();
        if (empty || title.starts_with(u'#'))
            continue;
        // This check comes before any validation, so it fires at the first non-empty, non-comment
        // line once kMaxRules rules are kept, even if that line would fail. It is reported once,
        // and reading stops.
        if (file.rules.size() == kMaxRules) {
            file.problems.push_back(lineText + u": more than " +
                                    core::IntToText(static_cast<std::int64_t>(kMaxRules)) +
                                    u" rules; the rest are left out");
            break;
        }
        if (title.empty() && exe.empty()) {
            file.problems.push_back(lineText +
                                    u": names no window (a title pattern, an executable or both)");
            continue;
        }
        // The length is counted in UTF-16 units of the trimmed text, before case folding and
        // before runs of '*' are collapsed.
        if (title.size() > kMaxPatternLength) {
            file.problems.push_back(lineText + u": the title pattern is longer than " +
                                    core::IntToText(static_cast<std::int64_t>(kMaxPatternLength)) +
                                    u" characters");
            continue;
        }
        Rule rule{title, exe, {}, {}, {}, {}, i + 1};
        bool good = true;
        // Each entry binds a column's text and the rule's optional field by reference, so the loop
        // writes the parsed number straight into the rule.
        const struct {
            const char16_t* name;
            const std::u16string& text;
            std::optional<std::int32_t>& value;
        } numbers[] = {{u"left", record.left, rule.left},
                       {u"top", record.top, rule.top},
                       {u"width", record.width, rule.width},
                       {u"height", record.height, rule.height}};
        for (const auto& n : numbers) {
            const std::u16string text = core::Trim(n.text);
            if (text.empty())
                continue;
            n.value = core::ParseInt32(text);
            if (!n.value) {
                file.problems.push_back(lineText + u": " + n.name + u" is not a whole number: " +
                                        text.substr(0, 40));
                good = false;
                // The first bad number ends the line, so each line gives at most one problem.
                break;
            }
        }
        if (!good)
            continue;
        // A rule that sets no value would leave a window exactly as it is, so it is reported
        // rather than kept.
        if (!rule.left && !rule.top && !rule.width && !rule.height) {
            file.problems.push_back(lineText + u": gives no left, top, width or height");
            continue;
        }
        file.rules.push_back(std::move(rule));
    }
    return file;
}

// patterns_[i] is compiled from rules_[i]; FirstMatch relies on this index pairing, and it is
// built once here.
RuleSet::RuleSet(std::vector<Rule> rules) : rules_(std::move(rules)) {
    patterns_.reserve(rules_.size());
    for (const Rule& rule : rules_)
        patterns_.emplace_back(rule.titlePattern);
}

// Rules are tried in file order; an empty exe or an empty pattern accepts any window. The pointer
// returned points into rules_ and stays valid only while this RuleSet is unchanged.
const Rule* RuleSet::FirstMatch(std::u16string_view title, std::u16string_view exePath) const {
    for (std::size_t i = 0; i < rules_.size(); ++i) {
        const Rule& rule = rules_[i];
        // The executable first: comparing it costs less than the pattern.
        if (!rule.exe.empty() && !SameExecutable(exePath, rule.exe))
            continue;
        if (!rule.titlePattern.empty() && !patterns_[i].Matches(title))
            continue;
        return &rule;
    }
    return nullptr;
}

void NewWindowRules::NoteOpen(const std::vector<inventory::WindowHandle>& windows) {
    seen_.insert(windows.begin(), windows.end());
}

void NewWindowRules::OnShown(inventory::WindowHandle window) {
    // The sweep drops handles that are no longer windows and then moves the next sweep to twice
    // what is left, at least 256: 300 survivors put it at 600.
    if (seen_.size() >= sweepAt_) {
        std::erase_if(seen_, [this](inventory::WindowHandle w) { return !desktop_.IsWindow(w); });
        sweepAt_ = std::max<std::size_t>(256, 2 * seen_.size());
    }
    // A zero handle is ignored, and a handle already in seen_ is a later show rather than an
    // opening, so it is not queued.
    if (window == 0 || !seen_.insert(window).second)
        return;
    pending_.push_back(window);
    if (schedule_)
        schedule_();
}

void NewWindowRules::OnDestroyed(inventory::WindowHandle window) {
    // Both are cleared so that a reused handle counts as a new opening and a closed window is
    // never placed.
    seen_.erase(window);
    std::erase(pending_, window);
}

bool NewWindowRules::RunPending() {
    while (!pending_.empty()) {
        const inventory::WindowHandle window = pending_.front();
        pending_.pop_front();
        // When rules are disabled or empty, the queue is still drained, so windows shown meanwhile
        // are not placed once rules return.
        if (!enabled_ || rules_.empty() || !desktop_.IsWindow(window) || desktop_.IsIconic(window))
            continue; // a window that opens minimised is left as its program wants it
        const ShownWindow shown = windows_.Describe(window);
        if (!shown.listed)
            continue;
        const Rule* rule = rules_.FirstMatch(shown.title, shown.exePath);
        if (rule == nullptr)
            continue;
        inventory::WindowGeometry current;
        // A window whose current geometry cannot be read is skipped.
        if (!inventory::PozisyonHesaplaV2(desktop_, current, window, shown.title))
            continue;
        // Values a rule leaves out are taken from the window's current geometry: a rule with only
        // width 800 keeps the left, top and height.
        const placement::GeometryText geometry = placement::ToText(
            rule->left.value_or(current.Left), rule->top.value_or(current.Top),
            rule->width.value_or(current.Width), rule->height.value_or(current.Height));
        // As a layout line: twice, since a window often settles its own frame after the first
        // placement, and never starting a program.
        for (int pass = 0; pass < 2; ++pass) {
            // The window may close during the waits of the first pass.
            if (!desktop_.IsWindow(window))
                break;
            // The empty executable means nothing is started. On false, the windows still queued
            // stay in pending_.
            if (!placement::SimdiResizeEt(desktop_, current, settings_, window, shown.title, u"",
                                          geometry, false))
                return false;
        }
    }
    return true;
}

std::u16string NewRulesFileText(std::u16string_view actWhen, std::u16string_view columns,
                                std::u16string_view examples) {
    std::u16string text;
    // Each text becomes one "# " comment line, with CR and LF replaced by spaces so that it cannot
    // split.
    for (std::u16string_view line : {actWhen, columns, examples}) {
        text += u"# ";
        for (char16_t c : line)
            text += c == u'\r' || c == u'\n' ? u' ' : c;
        text += u"\r\n";
    }
    // The example rules stay behind "#", so a new file holds no active rule.
    text += u"# * - Notepad,notepad.exe,0,0,960,1040\r\n";
    text += u"# ,C:\\Tools\\terminal.exe,,,1280,720\r\n";
    return text;
}

} // namespace layout
