#!/usr/bin/env bash
# Runs the two-monitor tests for CTest: run_two_monitors.sh PREFIX_FOLDER TEST_PROGRAM
# A Wine virtual desktop always has one monitor, so these run on a display of their own: an
# Xvfb on a wide screen split into two monitors with xrandr, in a Wine prefix of their own that
# takes its monitors from those (UseXRandR off). The tests remove and add the second monitor
# with xrandr themselves, and have a process started afterwards hand the new monitors to Wine
# (Wine's X11 driver reads them once per process). Wine keeps the display's data while its
# server runs: it starts anew.
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/../scripts/common.sh"
prefix=$1 program=$2

command -v xrandr >/dev/null || { echo "xrandr is missing (x11-xserver-utils)" >&2; exit 1; }

# -noreset: the monitors set with xrandr live as long as the server, not the last client.
start_xvfb 3200x1200x24 -noreset || exit 1
xvfb_pid=$XVFB_PID

export WINEPREFIX=$prefix
trap 'wineserver -k >/dev/null 2>&1 || true; kill "$xvfb_pid" 2>/dev/null || true' EXIT
prepare_wine_prefix "$prefix"
wine reg add 'HKCU\Software\Wine\X11 Driver' /v UseXRandR /d N /f >/dev/null 2>&1
wineserver -k >/dev/null 2>&1
wineserver -w

# Two monitors of 1600x1200 (about 96 DPI), the left one the primary.
export PANEWRIGHT_MONITOR_LEFT="PW-LEFT 1600/423x1200/317+0+0 screen"
export PANEWRIGHT_MONITOR_RIGHT="PW-RIGHT 1600/423x1200/317+1600+0 none"
xrandr --setmonitor $PANEWRIGHT_MONITOR_LEFT >/dev/null
xrandr --setmonitor $PANEWRIGHT_MONITOR_RIGHT >/dev/null

wineserver -p
wine cmd.exe /c exit >/dev/null 2>&1 || true

PANEWRIGHT_TWO_MONITORS_RUN=1 "$here/run_test.sh" wine "$program" --gtest_filter='TwoMonitors*'
