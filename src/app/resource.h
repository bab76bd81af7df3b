// Resource identifiers shared by panewright.rc and the code.
#pragma once

#define IDI_APP 1
#define IDI_ARROW_REFRESH 101
#define IDI_EXIT 102
#define IDI_HELP 103
#define IDI_FLAG 104
#define IDI_FEEDBACK 105
#define IDI_ABOUT 106
#define IDI_ARROW 107
#define IDI_FULL_SCREEN 108
