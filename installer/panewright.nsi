; The installer of Panewright, built by scripts/package.sh with makensis. Defined on the command
; line: VERSION (3.3.0), VERSION4 (3.3.0.0),
; FILES and UNFILES (generated lists of its File and Delete lines), OUTFILE, ICON, BITMAP.
;
; Per-user by default, under the user's own programs folder, so no administrator rights are
; needed; /AllUsers (or the choice on the first page) installs for every user under the program
; files folder, which does need them, and only there. /S works for both and for the uninstaller.

; A 64-bit installer for a 64-bit program: it also runs where no 32-bit layer is installed.
Target amd64-unicode
ManifestDPIAware true
RequestExecutionLevel user
SetCompressor /SOLID lzma

!define APP_NAME "Panewright"
!define PUBLISHER "ZELTANA"
!define EXE_NAME "panewright.exe"
!define UNINSTALLER "uninstall.exe"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${APP_NAME}"
; The program's logon start: the value named after its title in the user's Run key.
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"
!define RUN_VALUE "${PUBLISHER} - ${APP_NAME}"

Name "${APP_NAME} ${VERSION}"
OutFile "${OUTFILE}"
BrandingText "${PUBLISHER} ${APP_NAME} ${VERSION}"

VIProductVersion "${VERSION4}"
VIFileVersion "${VERSION4}"
VIAddVersionKey /LANG=1033 "ProductName" "${APP_NAME}"
VIAddVersionKey /LANG=1033 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1033 "FileDescription" "${APP_NAME} Setup"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "${PUBLISHER}"

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "FileFunc.nsh"
!include "nsDialogs.nsh"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
; The finish page's picture, drawn from the program's own pictures (res/art/installer.svg).
!define MUI_WELCOMEFINISHPAGE_BITMAP "${BITMAP}"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\${EXE_NAME}"

Var AllUsers        ; 1 when installing for every user
Var ModeCurrentUser ; the two radio buttons of the mode page
Var ModeAllUsers

Page custom ModePageCreate ModePageLeave
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE DirectoryPageLeave
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

!macro IsAdmin result
    UserInfo::GetAccountType
    Pop ${result}
!macroend

; Picks the shell folders, the registry root and, unless an earlier installation is found, the
; folder for the mode in $AllUsers.
Function ApplyMode
    ${If} $AllUsers == 1
        SetShellVarContext all
        ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
        StrCpy $1 "$PROGRAMFILES64\${APP_NAME}"
    ${Else}
        SetShellVarContext current
        ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "InstallLocation"
        GetKnownFolderPath $1 {5CD7AEE2-2219-4A67-B85D-6C9CE15660CB} ; the user's programs folder
        ${If} $1 == ""
            StrCpy $1 "$LOCALAPPDATA\Programs"
        ${EndIf}
        StrCpy $1 "$1\${APP_NAME}"
    ${EndIf}
    ${If} $0 != ""
        StrCpy $INSTDIR $0
    ${Else}
        StrCpy $INSTDIR $1
    ${EndIf}
FunctionEnd

; A per-machine installation runs elevated for every user, so its folder must be one that only
; administrators may change: a folder below the 64-bit program files folder, which hands its
; rights down. Sets $R1 to 1 when $INSTDIR is such a folder (or the installation is per user).
Function CheckMachineFolder
    StrCpy $R1 1
    ${If} $AllUsers == 1
        StrCpy $R1 0
        StrCpy $R2 "$PROGRAMFILES64\"
        StrLen $R3 $R2
        StrLen $R4 $INSTDIR
        StrCpy $R5 $INSTDIR $R3
        ; A name below it, and no ".." that could climb out again.
        ${If} $R5 == $R2
        ${AndIf} $R4 > $R3
            StrCpy $R1 1
            StrCpy $R6 0
            ${Do}
                StrCpy $R7 $INSTDIR 2 $R6
                ${If} $R7 == ""
                    ${Break}
                ${EndIf}
                ${If} $R7 == ".."
                    StrCpy $R1 0
                    ${Break}
                ${EndIf}
                IntOp $R6 $R6 + 1
            ${Loop}
        ${EndIf}
    ${EndIf}
FunctionEnd

!define MACHINE_FOLDER_MESSAGE "Installing for all users needs a folder inside $PROGRAMFILES64, where only administrators may change the program. Choose a folder there, or install only for yourself."

; Refuses a per-machine installation anywhere else: silently with exit code 2.
Function RefuseOtherMachineFolder
    Call CheckMachineFolder
    ${If} $R1 != 1
        MessageBox MB_OK|MB_ICONSTOP "${MACHINE_FOLDER_MESSAGE}" /SD IDOK
        SetErrorLevel 2
        Quit
    ${EndIf}
FunctionEnd

Function DirectoryPageLeave
    Call CheckMachineFolder
    ${If} $R1 != 1
        MessageBox MB_OK|MB_ICONSTOP "${MACHINE_FOLDER_MESSAGE}"
        Abort ; stays on the page
    ${EndIf}
FunctionEnd

; Installing for every user needs rights this process may not have: start an elevated copy
; with the same choice and leave.
Function ElevateIfNeeded
    ${If} $AllUsers == 1
        !insertmacro IsAdmin $0
        ${If} $0 != "Admin"
            ${GetParameters} $1
            ${If} ${Silent}
                StrCpy $1 "$1 /S"
            ${EndIf}
            ExecShellWait "runas" "$EXEPATH" "$1 /AllUsers"
            Quit
        ${EndIf}
    ${EndIf}
FunctionEnd

Function .onInit
    SetRegView 64
    StrCpy $R9 $INSTDIR ; set by /D=, which wins over every default
    StrCpy $AllUsers 0
    ${GetParameters} $R0
    ClearErrors
    ${GetOptions} $R0 "/AllUsers" $R1
    ${IfNot} ${Errors}
        StrCpy $AllUsers 1
    ${EndIf}
    ; A per-machine installation that is already there is updated in place.
    ReadRegStr $R1 HKCU "${UNINSTALL_KEY}" "InstallLocation"
    ReadRegStr $R2 HKLM "${UNINSTALL_KEY}" "InstallLocation"
    ClearErrors
    ${GetOptions} $R0 "/CurrentUser" $R3
    ${If} ${Errors}
    ${AndIf} $R1 == ""
    ${AndIf} $R2 != ""
        StrCpy $AllUsers 1
    ${EndIf}
    Call ApplyMode
    ${If} $R9 != ""
        StrCpy $INSTDIR $R9
    ${EndIf}
    ${If} ${Silent}
        Call RefuseOtherMachineFolder
        Call ElevateIfNeeded
    ${EndIf}
FunctionEnd

Function ModePageCreate
    !insertmacro MUI_HEADER_TEXT "Choose Users" "Choose for whom to install ${APP_NAME}."
    nsDialogs::Create 1018
    Pop $0
    ${NSD_CreateLabel} 0 0 100% 24u "Install ${APP_NAME} only for you (no administrator rights needed) or for every user of this computer."
    Pop $0
    ${NSD_CreateRadioButton} 10u 36u 280u 12u "Only for &me"
    Pop $ModeCurrentUser
    ${NSD_CreateRadioButton} 10u 54u 280u 12u "For &all users of this computer (needs administrator rights)"
    Pop $ModeAllUsers
    ${If} $AllUsers == 1
        ${NSD_Check} $ModeAllUsers
    ${Else}
        ${NSD_Check} $ModeCurrentUser
    ${EndIf}
    nsDialogs::Show
FunctionEnd

Function ModePageLeave
    ${NSD_GetState} $ModeAllUsers $0
    ${If} $0 == ${BST_CHECKED}
        StrCpy $AllUsers 1
    ${Else}
        StrCpy $AllUsers 0
    ${EndIf}
    Call ApplyMode
    Call ElevateIfNeeded
FunctionEnd

Section "Install"
    Call RefuseOtherMachineFolder
    SetOutPath "$INSTDIR"
    ; Only the program's own files: settings.ini and memory.csv beside them are the user's and
    ; survive an update.
    !include "${FILES}"
    WriteUninstaller "$INSTDIR\${UNINSTALLER}"
    CreateShortcut "$SMPROGRAMS\${APP_NAME}.lnk" "$INSTDIR\${EXE_NAME}"

    ${If} $AllUsers == 1
        StrCpy $0 "HKLM"
        StrCpy $1 " /AllUsers"
    ${Else}
        StrCpy $0 "HKCU"
        StrCpy $1 ""
    ${EndIf}
    ${GetSize} "$INSTDIR" "/S=0K" $2 $3 $4
    !macro WriteEntries ROOT
        WriteRegStr ${ROOT} "${UNINSTALL_KEY}" "DisplayName" "${APP_NAME}"
        WriteRegStr ${ROOT} "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
        WriteRegStr ${ROOT} "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
        WriteRegStr ${ROOT} "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${EXE_NAME}"
        WriteRegStr ${ROOT} "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
        WriteRegStr ${ROOT} "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"$1'
        WriteRegStr ${ROOT} "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S$1'
        WriteRegDWORD ${ROOT} "${UNINSTALL_KEY}" "NoModify" 1
        WriteRegDWORD ${ROOT} "${UNINSTALL_KEY}" "NoRepair" 1
        WriteRegDWORD ${ROOT} "${UNINSTALL_KEY}" "EstimatedSize" $2
    !macroend
    ${If} $AllUsers == 1
        !insertmacro WriteEntries HKLM
    ${Else}
        !insertmacro WriteEntries HKCU
    ${EndIf}
SectionEnd

Function un.onInit
    SetRegView 64
    ; The entry of a per-machine installation names this folder; any other is the user's.
    ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $0 == $INSTDIR
        StrCpy $AllUsers 1
        SetShellVarContext all
        !insertmacro IsAdmin $1
        ${If} $1 != "Admin"
            ; Apps & features starts the uninstaller without elevation: ask for it, as the
            ; installer does, and leave the work to the elevated copy.
            ${GetParameters} $2
            ${If} ${Silent}
                StrCpy $2 "$2 /S"
            ${EndIf}
            ClearErrors
            ExecShellWait "runas" "$EXEPATH" "$2 _?=$INSTDIR"
            ${IfNot} ${Errors}
                Quit
            ${EndIf}
            MessageBox MB_OK|MB_ICONSTOP "${APP_NAME} was installed for all users. Run its uninstaller as an administrator to remove it." /SD IDOK
            SetErrorLevel 5 ; access denied
            Quit
        ${EndIf}
    ${Else}
        StrCpy $AllUsers 0
        SetShellVarContext current
    ${EndIf}
FunctionEnd

Section "Uninstall"
    !include "${UNFILES}"
    Delete "$INSTDIR\${UNINSTALLER}"
    Delete "$SMPROGRAMS\${APP_NAME}.lnk"
    ; The folder stays when it holds the user's settings or layouts.
    RMDir "$INSTDIR"
    ; Without the program the logon start would fail at every logon.
    DeleteRegValue HKCU "${RUN_KEY}" "${RUN_VALUE}"
    ${If} $AllUsers == 1
        DeleteRegKey HKLM "${UNINSTALL_KEY}"
    ${Else}
        DeleteRegKey HKCU "${UNINSTALL_KEY}"
    ${EndIf}
SectionEnd
