// The buttons of a message dialog whose captions the caller may replace.
#pragma once

#include <string>
#include <vector>

namespace core {

enum DialogButton : unsigned {
    kButtonYes = 1u << 0,
    kButtonNo = 1u << 1,
    kButtonOk = 1u << 2,
    kButtonCancel = 1u << 3,
    kButtonAbort = 1u << 4,
    kButtonRetry = 1u << 5,
    kButtonIgnore = 1u << 6,
    kButtonAll = 1u << 7,
    kButtonNoToAll = 1u << 8,
    kButtonYesToAll = 1u << 9,
    kButtonHelp = 1u << 10,
    kButtonClose = 1u << 11,
};

// The usual dialog results.
enum DialogResult : int {
    kResultNone = 0,
    kResultOk = 1,
    kResultCancel = 2,
    kResultAbort = 3,
    kResultRetry = 4,
    kResultIgnore = 5,
    kResultYes = 6,
    kResultNo = 7,
    kResultClose = 8,
    kResultHelp = 9,
    kResultAll = 12,
    kResultNoToAll = 13,
    kResultYesToAll = 14,
};

struct DialogButtonSpec {
    int result;
    std::u16string caption;
};

// The chosen buttons in the dialog's fixed order (Yes, No, OK, Cancel, Abort, Retry, Ignore,
// All, No to All, Yes to All, Help, Close); the n-th takes captions[n] while there is one.
std::vector<DialogButtonSpec> LayoutDialogButtons(unsigned buttons,
                                                  const std::vector<std::u16string>& captions);

} // namespace core
