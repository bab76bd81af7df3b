// Identifiers of the main window's commands, controls and timers.
#pragma once

namespace app::ids {

enum CommandId : unsigned {
    // "File"
    Loadfromfile1 = 1001,
    Savetofile1,
    Exit1,
    // "Advanced"
    AutoLoadatStartup1,
    MinimizetoSystemTray1,
    ResizeForcibly1,
    RunMissingApplication1,
    FindWindowsbyProgram1,
    RestoreWindowsWhenMonitorsChange1,
    BringWindowsBackonScreen1,
    UndoLastMove1,
    Clear1,
    Load1,
    Save1,
    ResettoDefaults1,
    Hotkeys1,
    EditRules1,
    ApplyRulestoNewWindows1,
    // "Help"
    Help2,
    UpdateNotifications1,
    Language1,
    SendFeedback1,
    About1,
    // PopupMenu1, the list's context menu
    Run1,
    Openfilelocation1,
    Removefromlist1,
    Unlock1,
    Screenshot2,
    Screenshot1,
    BlackenedBackground1,
    CheckResponsiveness1,
    EndTask1,
    // PopupMenu2, the drop-down of "Apply"
    LockDimensions1,
    LockDimensionsandPositions1,
    Unlock2,
    ClientArea1,
    // ActionList1
    Refresh1,
};

enum Control : int {
    ButtonRefresh = 2001,
    CheckBox1,
    ListView1,
    Label1,
    Label2,
    Label3,
    Label4,
    SpinEdit1,
    SpinEdit2,
    SpinEdit3,
    SpinEdit4,
    SpinEdit1UpDown,
    SpinEdit2UpDown,
    SpinEdit3UpDown,
    SpinEdit4UpDown,
    Button1,
    Button2,
    StatusBar1,
    CheckBoxClientArea, // "Client area" beside the size fields
};

enum TimerId : unsigned {
    TimerStart = 1,
    TimerAutoStart,
    TimerChecker,
    TimerGetProcessInfo,
    TimerAutoRefresh,
    TimerLock,
    TimerLayoutWatch,     // watches the windows of programs a layout load started
    TimerMonitorProfiles, // the monitor profiles' one timer: saves, settling, the slow look
};

// Messages the window posts to itself.
enum WindowMessage : unsigned {
    // The list's selection has changed: the fields follow it once the list has settled. Posted
    // once until it is handled (0x8000 is WM_APP).
    ListSelectionMoved = 0x8000 + 2,
};

} // namespace app::ids
