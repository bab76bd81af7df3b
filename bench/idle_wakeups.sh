#!/usr/bin/env bash
# Panewright's idle cost, measured from outside: how often its process wakes up per minute while
# nothing happens. panewright.exe runs under Wine on a private display from a fresh folder of
# its own, once with no hotkey assigned and once with every hotkey of "Hotkeys..." assigned;
# after a settling time the scheduler's count of context switches of its threads
# (/proc/PID/task/*/status, voluntary and involuntary) is read every 100 ms over the measured
# time. Under Wine one wake-up is a burst of switches, one for each round trip to wineserver that
# the work asks for, so both are printed: the bursts (100 ms samples in which the count rose,
# after one in which it did not) are the wake-ups, the switches what each costs.
#   bench/idle_wakeups.sh [seconds measured, default 60] [seconds to settle, default 20]
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/../scripts/common.sh"
seconds=${1:-60}
settle=${2:-20}
exe=$BUILD/windows/panewright.exe
[ -f "$exe" ] || { echo "build panewright first (cmake --build $BUILD/windows --target panewright)" >&2; exit 1; }
start_wine_session 1 >/dev/null 2>&1

# The switches of every thread of process $1, as "tid count" lines.
switches() {
    local task
    for task in /proc/"$1"/task/*; do
        awk -v tid="${task##*/}" '/^(non)?voluntary_ctxt_switches/ { n += $2 } END { print tid, n }' \
            "$task/status" 2>/dev/null || true
    done
}

# run NAME SETTINGS: measures one configuration.
run() {
    local name=$1 settings=$2 dir pid
    dir=$(mktemp -d "$BUILD/idle-XXXXXX")
    cp "$exe" "$dir/panewright.exe"
    printf '%b' "$settings" >"$dir/settings.ini"
    # The subshell becomes wine, and wine becomes panewright.exe: one process id throughout.
    (cd "$dir" && exec wine ./panewright.exe >/dev/null 2>&1) &
    pid=$!
    sleep "$settle" # the start's own work is not idle
    kill -0 "$pid" 2>/dev/null || { echo "$name: panewright.exe is not running" >&2; return 1; }
    local samples=$((seconds * 10)) i total=0 bursts=0 rising=0 last now
    last=$(switches "$pid" | awk '{ n += $2 } END { print n + 0 }')
    for ((i = 0; i < samples; i++)); do
        sleep 0.1 # the sampling period
        now=$(switches "$pid" | awk '{ n += $2 } END { print n + 0 }')
        if ((now > last)); then
            ((rising)) || bursts=$((bursts + 1))
            rising=1
            total=$((total + now - last))
        else
            rising=0
        fi
        last=$now
    done
    awk -v name="$name" -v s="$seconds" -v b="$bursts" -v t="$total" 'BEGIN {
        printf "%-32s %6.1f wake-ups/min, %7.1f context switches/min, %d s\n",
               name, b * 60 / s, t * 60 / s, s }'
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    rm -rf "$dir"
}

keys='[Settings]\r\nRestoreWindowsWhenMonitorsChange=OFF\r\nApplyRulesToNewWindows=OFF\r\n'
all=$keys
for i in 1 2 3 4 5 6; do all+="HotkeyPreset$i=Ctrl+Alt+Shift+$i\r\n"; done
all+='HotkeyLoadFromMemory=Ctrl+Alt+Shift+L\r\nHotkeySaveToMemory=Ctrl+Alt+Shift+S\r\n'
all+='HotkeyBringWindowsBack=Ctrl+Alt+Shift+B\r\n'
for i in 1 2 3 4 5 6 7 8 9; do all+="HotkeyLayout$i=Ctrl+Alt+Shift+F$i\r\n"; done
run "no hotkeys" "$keys"
run "18 hotkeys" "$all"
# The other parts that listen while idle, each on its own and then together, for comparison.
run "18 hotkeys, rules on" "${all//ApplyRulesToNewWindows=OFF/ApplyRulesToNewWindows=ON}"
run "18 hotkeys, monitors on" "${all//WhenMonitorsChange=OFF/WhenMonitorsChange=ON}"
run "18 hotkeys, both on" "${all//=OFF/=ON}"
