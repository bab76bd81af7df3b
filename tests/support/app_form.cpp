#include "support/app_form.h"

#include "support/harness.h"

namespace testing_support {

std::unique_ptr<app::TAppForm> CreateTestForm() {
    app::AppOptions options;
    options.identityFile = BinaryDir() + L"panewright.exe";
    options.quitOnClose = false;
    auto form = std::make_unique<app::TAppForm>(options);
    form->Create();
    // Let the start's one-shot timers run first, so that they do not interfere later.
    WaitUntil([&] { return !form->TimerStart().enabled() && !form->TimerAutoStart().enabled(); });
    return form;
}

int FindRow(app::TAppForm& form, const std::wstring& title) {
    for (int row = 0; row < form.ListView1().itemCount(); ++row)
        if (form.RowTitle(row) == title)
            return row;
    return -1;
}

void SelectRows(app::TAppForm& form, std::initializer_list<int> rows) {
    form.ListView1().clearSelection();
    for (int row : rows)
        form.ListView1().setSelected(row, true);
}

} // namespace testing_support
