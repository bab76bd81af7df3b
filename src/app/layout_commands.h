// Layout files, the memory slot and the logon start: the commands own the watch of the last
// load and the memory slot's state, which the menu shows and nothing reads back.
#pragma once

#include "app/app_context.h"
#include "layout/layout_watch_win32.h"

#include <windows.h>

#include <functional>
#include <string>

namespace app {

inline constexpr wchar_t kMemoryFileName[] = L"memory.csv";

// What the menu shows of the memory slot.
struct MemorySlot {
    bool saved = false;    // a memory was saved: it can be loaded and cleared
    bool autoLoad = false; // the logon start loads it ("Auto-Load at Startup")
};

class LayoutCommands {
public:
    // `runKeyPath`: the per-user Run key the logon start is written to. The slot starts as the
    // data folder and the Run key hold it.
    LayoutCommands(AppContext& app, MainView& view, std::wstring runKeyPath, UINT_PTR watchTimerId);
    LayoutCommands(const LayoutCommands&) = delete;
    LayoutCommands& operator=(const LayoutCommands&) = delete;

    // The window that receives the watch's timer.
    void attach(HWND owner) { watch_.attach(owner); }
    // `show` gets the slot now and after every change of it.
    void ShowSlotWith(std::function<void(const MemorySlot&)> show);

    // Writes every listed row to `fileName` as a layout file, whole or not at all.
    void ListeyiDosyayaKaydet(const std::wstring& fileName);
    // Reads the layout file `fileName` and places each of its windows in file order.
    void DosyadanYukle(const std::wstring& fileName);
    void Savetofile1Click();
    void Loadfromfile1Click();
    void Save1Click();
    void Load1Click();
    void Clear1Click();
    void AutoLoadatStartup1Click();

    // Whether there is a memory to load: the one answer for the menu, the hotkey and /auto.
    bool HasMemorySlot() const { return slot_.saved; }
    std::wstring MemoryFile() const { return app_.dataFolder + kMemoryFileName; }
    // The lines of the last layout load and the watch of their started programs.
    layout::LayoutWatch& layoutWatch() { return watch_; }

private:
    void setSlot(MemorySlot slot);
    bool readAutoLoad() const;

    AppContext& app_;
    MainView& view_;
    std::wstring runKeyPath_;
    layout::LayoutWatch watch_;
    MemorySlot slot_;
    std::function<void(const MemorySlot&)> show_;
};

} // namespace app
