/*
 * Builds a dialog's button list from a bit mask. It walks a fixed table in display order, keeps
 * each entry whose bit is set, and pairs its result code with a caption. Captions come from the
 * caller by position, and the built-in English caption is used once those run out.
 */
#include "core/dialog_buttons.h"

namespace core {

std::vector<DialogButtonSpec> LayoutDialogButtons(unsigned buttons,
                                                  const std::vector<std::u16string>& captions) {
    // The order of this table is the order on screen, so the positions in `captions` count along
    // it and not along the bit values.
    static const struct {
        DialogButton button;
        int result;
        const char16_t* caption;
    } kOrder[] = {
        {kButtonYes, kResultYes, u"Yes"},
        {kButtonNo, kResultNo, u"No"},
        {kButtonOk, kResultOk, u"OK"},
        {kButtonCancel, kResultCancel, u"Cancel"},
        {kButtonAbort, kResultAbort, u"Abort"},
        {kButtonRetry, kResultRetry, u"Retry"},
        {kButtonIgnore, kResultIgnore, u"Ignore"},
        {kButtonAll, kResultAll, u"All"},
        {kButtonNoToAll, kResultNoToAll, u"No to All"},
        {kButtonYesToAll, kResultYesToAll, u"Yes to All"},
        {kButtonHelp, kResultHelp, u"Help"},
        {kButtonClose, kResultClose, u"Close"},
    };
    std::vector<DialogButtonSpec> layout;
    for (const auto& entry : kOrder) {
        if (!(buttons & entry.button))
            continue;
        const std::size_t n = layout.size();
        // n counts only the buttons already chosen. For kButtonOk | kButtonCancel with captions
        // {u"Save"}, OK takes "Save" and Cancel falls back to "Cancel".
        layout.push_back({entry.result, n < captions.size() ? captions[n] : entry.caption});
    }
    return layout;
}

} // namespace core
