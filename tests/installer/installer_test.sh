#!/usr/bin/env bash
# The installer under Wine, per user and per machine: a silent install puts the program, its
# Start-menu shortcut and its "Apps & features" entry in place and the installed program starts;
# installing again keeps the settings; a silent uninstall removes what was installed and the
# logon-start value, and leaves settings.ini and memory.csv. Per machine, only a folder inside
# the program files folder is taken.
#   installer_test.sh DIST_FOLDER PWSHOT_EXE SCREENSHOT_FOLDER
# Runs inside the test session (WINEPREFIX and DISPLAY set). Exit 77: no installer was built.
set -uo pipefail
dist=$1 pwshot=$2 shots=$3
setup=$(ls -t "$dist"/Panewright-*-x64-setup.exe 2>/dev/null | head -n 1)
[ -n "$setup" ] || { echo "no installer in $dist (scripts/package.sh builds it)"; exit 77; }
mkdir -p "$shots"

failures=0
check() { # check DESCRIPTION COMMAND...
    local what=$1
    shift
    if "$@"; then echo "ok   $what"; else echo "FAIL $what"; failures=$((failures + 1)); fi
}
absent() { [ ! -e "$1" ]; }
winenv() { wine cmd.exe /c echo "%$1%" 2>/dev/null | tr -d '\r'; }
unixpath() { winepath -u "$1" 2>/dev/null; }
reg_value() { # reg_value KEY NAME: the value's data, empty when missing
    wine reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' | sed -n "s/^ *$2 *REG_[A-Z_]* *//p"
}
has_key() { wine reg query "$1" >/dev/null 2>&1; }
no_key() { ! has_key "$1"; }
# The uninstaller runs a copy of itself from the temporary folder and returns at once: wait
# until its last step (the entry's removal) is done.
wait_until() {
    local i
    for i in $(seq 1 300); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}

uninstall_key='Software\Microsoft\Windows\CurrentVersion\Uninstall\Panewright'
run_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'
run_value='ZELTANA - Panewright'

exercise() { # exercise MODE(CurrentUser|AllUsers) INSTALL_FOLDER(unix) START_MENU(unix) ROOT
    local mode=$1 dir=$2 menu=$3 root=$4
    echo "== $mode: $dir"
    rm -rf "$dir"
    wine "$setup" /S "/$mode"
    check "$mode: the program is installed" test -f "$dir/panewright.exe" -a -f "$dir/panewright.com"
    check "$mode: README.txt and the uninstaller are installed" \
        test -f "$dir/README.txt" -a -f "$dir/uninstall.exe"
    check "$mode: the Start-menu shortcut exists" test -f "$menu/Panewright.lnk"
    check "$mode: the entry names the publisher" \
        test "$(reg_value "$root\\$uninstall_key" Publisher)" = ZELTANA
    check "$mode: the entry names the version" \
        test -n "$(reg_value "$root\\$uninstall_key" DisplayVersion)"
    check "$mode: the entry names the uninstaller" \
        grep -q 'uninstall.exe' <<<"$(reg_value "$root\\$uninstall_key" UninstallString)"

    # The installed program starts and shows its main window.
    wine "$dir/panewright.exe" &
    local app=$!
    check "$mode: the installed program shows its window" \
        wine "$pwshot" --title "$run_value" --wait-ms 500 --out "$(winepath -w "$shots/installed-$mode.png")"
    kill "$app" 2>/dev/null
    wait "$app" 2>/dev/null

    # The user's files beside the program and a logon start, as the program makes them.
    printf '\xEF\xBB\xBF[Settings]\r\nRunMissingApplication=ON\r\n\r\n' >"$dir/settings.ini"
    printf '\xEF\xBB\xBFNotepad,notepad.exe,1,2,300,400\r\n' >"$dir/memory.csv"
    wine reg add "$run_key" /v "$run_value" /d "\"$(winepath -w "$dir/panewright.exe")\" /auto" /f >/dev/null 2>&1
    check "$mode: the logon start is in place" test -n "$(reg_value "$run_key" "$run_value")"
    local before
    before=$(md5sum <"$dir/settings.ini")
    wine "$setup" /S "/$mode"
    check "$mode: installing again keeps settings.ini" test "$(md5sum <"$dir/settings.ini")" = "$before"
    check "$mode: installing again keeps the program" test -f "$dir/panewright.exe"

    wine "$dir/uninstall.exe" /S
    wait_until no_key "$root\\$uninstall_key"
    wait_until absent "$dir/uninstall.exe"
    sleep 1
    check "$mode: the uninstaller removes the program" absent "$dir/panewright.exe"
    check "$mode: the uninstaller removes itself and README.txt" \
        test ! -e "$dir/uninstall.exe" -a ! -e "$dir/README.txt"
    check "$mode: the uninstaller removes the shortcut" absent "$menu/Panewright.lnk"
    check "$mode: the uninstaller removes the entry" no_key "$root\\$uninstall_key"
    check "$mode: the uninstaller removes the logon start" test -z "$(reg_value "$run_key" "$run_value")"
    check "$mode: settings.ini stays" test "$(md5sum <"$dir/settings.ini" 2>/dev/null)" = "$before"
    check "$mode: memory.csv stays" test -f "$dir/memory.csv"
    rm -rf "$dir"
}

programs=$(unixpath "$(winenv LOCALAPPDATA)\\Programs")
exercise CurrentUser "$programs/Panewright" \
    "$(unixpath "$(winenv APPDATA)\\Microsoft\\Windows\\Start Menu\\Programs")" HKCU
exercise AllUsers "$(unixpath "$(winenv ProgramW6432)\\Panewright")" \
    "$(unixpath "$(winenv ProgramData)\\Microsoft\\Windows\\Start Menu\\Programs")" HKLM

# Per machine the program runs elevated for every user: a folder outside the program files
# folder, where users may write, is refused with a message (exit code 2 when silent), and
# nothing is installed; so is an earlier per-machine installation there, which would otherwise
# be updated in place.
refuse_machine_folder() { # refuse_machine_folder WINDOWS_FOLDER HOW(option|earlier)
    local folder=$1 how=$2 unix status
    unix=$(unixpath "$folder")
    rm -rf "$unix"
    if [ "$how" = option ]; then
        wine "$setup" /S /AllUsers "/D=$folder"
    else
        wine reg add "HKLM\\$uninstall_key" /v InstallLocation /d "$folder" /f >/dev/null 2>&1
        wine "$setup" /S /AllUsers
    fi
    status=$?
    check "AllUsers in $folder ($how): refused with exit code 2" test "$status" -eq 2
    check "AllUsers in $folder ($how): nothing is installed" absent "$unix/panewright.exe"
    check "AllUsers in $folder ($how): no entry is written" \
        test -z "$(reg_value "HKLM\\$uninstall_key" Publisher)"
    wine reg delete "HKLM\\$uninstall_key" /f >/dev/null 2>&1
    rm -rf "$unix"
}
refuse_machine_folder 'C:\pwmachine' option
refuse_machine_folder 'C:\pwearlier' earlier

echo "$failures failure(s)"
[ "$failures" -eq 0 ]
