// One move-only owner for every kind of system handle, with the close function in the type.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <type_traits>
#include <utility>

namespace win32 {

// Close is the release function given as a template argument, so each alias is a distinct type and
// no deleter is stored per object.
template <typename T, auto Close> class UniqueAny {
public:
    UniqueAny() = default;
    explicit UniqueAny(T value) : value_(value) {}
    UniqueAny(const UniqueAny&) = delete;
    UniqueAny& operator=(const UniqueAny&) = delete;
    // Moving takes the handle and leaves the source empty, so only one owner ever closes it.
    UniqueAny(UniqueAny&& other) noexcept : value_(other.release()) {}
    UniqueAny& operator=(UniqueAny&& other) noexcept {
        if (this != &other)
            reset(other.release());
        return *this;
    }
    ~UniqueAny() { reset(); }

    T get() const { return value_; }
    explicit operator bool() const { return valid(value_); }
    T release() { return std::exchange(value_, T{}); }
    // An empty or invalid value is stored without a close, and calling this with no argument
    // empties the owner.
    void reset(T value = T{}) {
        if (valid(value_))
            Close(value_);
        value_ = value;
    }

private:
    static bool valid(T value) {
        // A HANDLE counts as empty both as nullptr and as INVALID_HANDLE_VALUE, which CreateFileW
        // returns on failure, so `if (file)` works for either convention.
        if constexpr (std::is_same_v<T, HANDLE>)
            return value != nullptr && value != INVALID_HANDLE_VALUE;
        else
            return value != T{};
    }
    T value_{};
};

using UniqueHandle = UniqueAny<HANDLE, &::CloseHandle>;
using UniqueIcon = UniqueAny<HICON, &::DestroyIcon>;
using UniqueBitmap = UniqueAny<HBITMAP, &::DeleteObject>;
using UniqueFont = UniqueAny<HFONT, &::DeleteObject>;
using UniqueMenu = UniqueAny<HMENU, &::DestroyMenu>;
using UniqueAccel = UniqueAny<HACCEL, &::DestroyAcceleratorTable>;
using UniqueKey = UniqueAny<HKEY, &::RegCloseKey>;
using UniqueImageList = UniqueAny<HIMAGELIST, &::ImageList_Destroy>;
using UniqueModule = UniqueAny<HMODULE, &::FreeLibrary>;
using UniqueDc = UniqueAny<HDC, &::DeleteDC>;

// A screen or window DC borrowed with GetDC, handed back with ReleaseDC.
class WindowDc {
public:
    explicit WindowDc(HWND hwnd) : hwnd_(hwnd), dc_(::GetDC(hwnd)) {}
    WindowDc(const WindowDc&) = delete;
    WindowDc& operator=(const WindowDc&) = delete;
    ~WindowDc() {
        // GetDC may return nullptr, and then there is nothing to hand back; hwnd_ is kept because
        // ReleaseDC needs the window the DC came from.
        if (dc_)
            ::ReleaseDC(hwnd_, dc_);
    }
    HDC get() const { return dc_; }

private:
    HWND hwnd_;
    HDC dc_;
};

// Selects an object into a DC for one scope.
class SelectGuard {
public:
    // The previously selected object is saved so the destructor can select it back, after which
    // the object selected here may be deleted; declare the guard after that object.
    SelectGuard(HDC dc, HGDIOBJ object) : dc_(dc), old_(::SelectObject(dc, object)) {}
    SelectGuard(const SelectGuard&) = delete;
    SelectGuard& operator=(const SelectGuard&) = delete;
    ~SelectGuard() { ::SelectObject(dc_, old_); }

private:
    HDC dc_;
    HGDIOBJ old_;
};

} // namespace win32
