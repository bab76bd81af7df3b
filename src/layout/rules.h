// Rules for new windows: "rules.csv" in the data folder names windows by a title pattern, an
// executable or both, and gives any of their left, top, width and height. A window that opens
// and matches a rule is placed there, once per opening, so that the user can still move it.
#pragma once

#include "inventory/desktop.h"
#include "inventory/geometry.h"
#include "layout/layout_csv.h"
#include "placement/apply.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace layout {

// A title pattern: '*' stands for any run of characters (none too), '?' for exactly one;
// letter case is ignored as the window manager's lookup by title ignores it. Matching runs the
// pattern as a set of positions over the title once, so it takes time proportional to the
// title's length times the pattern's length in machine words, whatever either holds: no
// pattern makes it backtrack.
class TitlePattern {
public:
    explicit TitlePattern(std::u16string_view pattern);
    bool Matches(std::u16string_view title) const;

private:
    using Bits = std::vector<std::uint64_t>;
    std::size_t length_ = 0; // folded, runs of '*' made one
    Bits stars_;             // positions holding '*'
    Bits anyOne_;            // positions holding '?'
    // Each folded character of the pattern with the positions holding it, sorted.
    std::vector<std::pair<char16_t, Bits>> literals_;
    std::size_t words_ = 0;
};

struct Rule {
    std::u16string titlePattern; // empty: any title
    std::u16string exe;          // full path or bare file name; empty: any program
    // Each left out keeps the window's own.
    std::optional<std::int32_t> left, top, width, height;
    std::size_t line = 0; // in the file, from 1
    friend bool operator==(const Rule&, const Rule&) = default;
};

// More rules than anyone writes by hand; the bound keeps a hostile file from making every new
// window cost thousands of matches.
inline constexpr std::size_t kMaxRules = 1000;
// Longer patterns than any title a rule needs to name; it bounds a pattern's tables to a few
// kilobytes.
inline constexpr std::size_t kMaxPatternLength = 260;

// The comment lines "Edit Rules..." writes into a new file, in English (they are translated):
// when rules act, what the columns hold, and what the two example rules do.
inline constexpr char16_t kRulesActWhen[] =
    u"Rules act on windows that open while Panewright runs; windows open already are left alone.";
inline constexpr char16_t kRulesColumns[] =
    u"Title pattern (* and ? allowed; letter case ignored),Executable (full path or file name),"
    u"Left,Top,Width,Height (empty keeps the window's own)";
inline constexpr char16_t kRulesExamples[] =
    u"Examples: every Notepad window on the left half of a 1920 x 1080 screen, and a terminal at "
    u"1280 x 720 where it opens.";

// A new rules file: the three comment lines as given (a line break in one is made a space, so
// that each stays one comment), then the two example rules, each behind "# " until a user
// takes that away. Lines end in CR LF.
std::u16string NewRulesFileText(std::u16string_view actWhen, std::u16string_view columns,
                                std::u16string_view examples);

struct RulesFile {
    std::vector<Rule> rules;
    // One line for each line that was left out, saying why ("line 3: ...").
    std::vector<std::u16string> problems;
};

// The rules of "rules.csv", in the layout file's CSV style and encodings. Lines that begin with
// '#' and empty lines are comments. A line that names no window, holds a number that is not a
// whole number or a pattern longer than kMaxPatternLength is left out with a problem; rules
// beyond kMaxRules are left out with one problem.
RulesFile ParseRules(std::string_view bytes, const AnsiDecoder& ansi);

// The rules ready to match: the first rule that names the window wins.
class RuleSet {
public:
    RuleSet() = default;
    explicit RuleSet(std::vector<Rule> rules);
    const Rule* FirstMatch(std::u16string_view title, std::u16string_view exePath) const;
    bool empty() const { return rules_.empty(); }

private:
    std::vector<Rule> rules_;
    std::vector<TitlePattern> patterns_;
};

// What rules need to know of a window that has just been shown.
struct ShownWindow {
    bool listed = false; // visible, unowned and top-level: a window the list would show
    std::u16string title;
    std::u16string exePath;
};

class ShownWindows {
public:
    virtual ~ShownWindows() = default;
    virtual ShownWindow Describe(inventory::WindowHandle window) = 0;
};

// Puts each newly opened window that a rule names at the rule's place. Shown events are only
// noted; the placements run from RunPending, outside the system's callback, because placing
// waits with the message loop running.
class NewWindowRules {
public:
    // `schedule` asks for RunPending to be called soon (the main window posts itself a message).
    NewWindowRules(inventory::Desktop& desktop, ShownWindows& windows,
                   std::function<void()> schedule)
        : desktop_(desktop), windows_(windows), schedule_(std::move(schedule)) {}

    void SetRules(RuleSet rules) { rules_ = std::move(rules); }
    void SetEnabled(bool enabled) { enabled_ = enabled; }
    void SetApplySettings(const placement::ApplySettings& settings) { settings_ = settings; }
    // Windows open before the rules started are not new: a later show of one is not an opening.
    void NoteOpen(const std::vector<inventory::WindowHandle>& windows);

    // A window was shown. Its first show since it opened is its opening; a show after a hide
    // and a restore from minimised are not.
    void OnShown(inventory::WindowHandle window);
    // A window was destroyed: its next show under this handle is a new opening.
    void OnDestroyed(inventory::WindowHandle window);
    // Places the windows that opened since the last call. False when the program is closing.
    bool RunPending();

    std::size_t pendingCount() const { return pending_.size(); }
    // The windows known to have opened already.
    std::size_t seenCount() const { return seen_.size(); }

private:
    inventory::Desktop& desktop_;
    ShownWindows& windows_;
    std::function<void()> schedule_;
    RuleSet rules_;
    bool enabled_ = true;
    placement::ApplySettings settings_;
    std::set<inventory::WindowHandle> seen_;
    // A system that tells no destroy (Wine 8) would leave closed windows in seen_ for good, and
    // a handle it gives out again would not count as an opening: whenever seen_ has doubled
    // since it was last swept, the windows that are gone are forgotten, a constant cost per
    // show on average.
    std::size_t sweepAt_ = 256;
    std::deque<inventory::WindowHandle> pending_; // taken from the front, a burst at a time
};

} // namespace layout
