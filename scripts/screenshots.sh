#!/usr/bin/env bash
# Refreshes the README's pictures in docs/: the main window with a list, a menu open, the preset
# picker with its menu and the preset editor, at 100 % and 150 % scaling. Each scale runs the
# real panewright.exe under Wine in a prefix of its own whose display DPI is set to 96 or 144,
# beside a few fixture windows, and tests/support/docshots drives it with real input.
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/common.sh"
setup_all

win=$BUILD/windows
docs=$ROOT/docs
mkdir -p "$docs"
start_xvfb
pids=()
cleanup() {
    local pid
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wineserver -k >/dev/null 2>&1 || true
    kill "$XVFB_PID" 2>/dev/null || true
}
trap cleanup EXIT

for scale in 100 150; do
    dpi=$((scale * 96 / 100))
    prepare_wine_prefix "$BUILD/wine-shots-$scale" 1280x960
    wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
    wineserver -k >/dev/null 2>&1 || true
    wineserver -w
    wineserver -p
    wine cmd.exe /c exit >/dev/null 2>&1 || true

    # A few programs where users keep them, their windows at real sizes and clear of the area
    # the main window and its popups take in the pictures.
    programs=$(winepath -u 'C:\Program Files')
    # A fresh copy of ours too, so that its settings are the defaults.
    app=$programs/Panewright
    rm -rf "$app" && mkdir -p "$app"
    cp "$win/panewright.exe" "$app/"
    pids=()
    for spec in "Editor/editor.exe|Quarterly report - Editor|990,20,280,300" \
        "Build Tools/build.exe|Build output|990,340,280,260" \
        "Viewer/viewer.exe|Reference, 2024 - Viewer|20,660,920,290"; do
        IFS='|' read -r exe title rect <<<"$spec"
        mkdir -p "$programs/$(dirname "$exe")"
        cp "$win/fixture.exe" "$programs/$exe"
        wine "$programs/$exe" --title "$title" --rect "$rect" >/dev/null 2>&1 &
        pids+=($!)
    done
    sleep 2
    wine "$app/panewright.exe" >/dev/null 2>&1 &
    pids+=($!)
    log "taking the pictures at $scale %"
    wine "$win/docshots.exe" --out "$(winepath -w "$docs")" --suffix "-$scale"
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    pids=()
    wineserver -k >/dev/null 2>&1 || true
    wineserver -w
done
ls -l "$docs"/*.png
