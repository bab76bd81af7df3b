// Resource identifiers shared by panewright.rc and the code: the program's icons and pictures,
// which windows of every layer show.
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
#define IDI_TICK_BUTTON 109
#define IDI_COPY 110
#define IDI_CLOSE 111
#define IDI_LIKE 112
#define IDI_DISLIKE 113

// Large PNG pictures that windows scale to their DPI themselves.
#define IDR_LOGO_PNG 201
#define IDR_EGG_PNG 202
