/* Resource ids shared by the module file and its language libraries. */
#pragma once

#define IDI_RECOG_TOOL 101
#define IDC_SELECTION 110

#define IDS_RECOG_CAPTION 104
#define IDS_RECOG_TIP 105
#define IDS_TOOLBAR_CAPTION 106
#define IDS_SUBMENU_CAPTION 107
#define IDS_SUBMENU_TIP 108
#define IDS_HOST_MENU 109
#define IDS_CONFIRM_SEARCH 113
#define IDS_NO_IMAGE 114
#define IDS_SEARCH_FAILED 115
