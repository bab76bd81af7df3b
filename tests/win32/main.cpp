// The Win32 tests run on one apartment thread with the common controls ready, as the program.
#include "support/harness.h"
#include "app/main_window.h"
#include "ui/message_loop.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ui::InitializeUiThread(app::kApplicationTitle);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
