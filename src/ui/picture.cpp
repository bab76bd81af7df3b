/*
 * Produces 32-bit bitmaps and icons at an exact pixel size with Windows Imaging Component and
 * draws such bitmaps with their alpha. Each loader builds a WIC chain from source to scaler to
 * format converter and copies the pixels into a DIB from CreateDib32. It returns an empty handle
 * at the first failing step, and ComPtr releases whatever part of the chain was made.
 */
#include "ui/picture.h"

#include "ui/controls.h"

#include <wincodec.h>

namespace ui {

namespace {

// Releases a COM interface at the end of a scope.
template <typename T> class ComPtr {
public:
    ComPtr() = default;
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;
    ~ComPtr() {
        if (p_ != nullptr)
            p_->Release();
    }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    // For out-parameters of creation calls; each ComPtr here is filled once, while still empty.
    T** put() { return &p_; }

private:
    T* p_ = nullptr;
};

} // namespace

win32::UniqueBitmap LoadPngResourceAtSize(int resourceId, int width, int height) {
    // A zero or negative size would make no bitmap, so it is refused before any work.
    if (width <= 0 || height <= 0)
        return {};
    HMODULE module = ::GetModuleHandleW(nullptr);
    HRSRC found = ::FindResourceW(module, MAKEINTRESOURCEW(resourceId), MAKEINTRESOURCEW(10));
    if (found == nullptr)
        return {};
    HGLOBAL loaded = ::LoadResource(module, found);
    const DWORD size = ::SizeofResource(module, found);
    // Resource memory belongs to the module and needs no freeing; a missing or empty resource
    // gives an empty result.
    auto* bytes = static_cast<BYTE*>(::LockResource(loaded));
    if (bytes == nullptr || size == 0)
        return {};

    ComPtr<IWICImagingFactory> factory;
    ComPtr<IWICStream> stream;
    ComPtr<IWICBitmapDecoder> decoder;
    ComPtr<IWICBitmapFrameDecode> frame;
    ComPtr<IWICBitmapScaler> scaler;
    ComPtr<IWICFormatConverter> converter;
    // The || chain stops at the first failure; the ComPtrs release in reverse declaration order as
    // the function returns.
    if (FAILED(::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                  IID_IWICImagingFactory,
                                  reinterpret_cast<void**>(factory.put()))) ||
        FAILED(factory->CreateStream(stream.put())) ||
        FAILED(stream->InitializeFromMemory(bytes, size)) ||
        FAILED(factory->CreateDecoderFromStream(stream.get(), nullptr,
                                                WICDecodeMetadataCacheOnDemand, decoder.put())) ||
        FAILED(decoder->GetFrame(0, frame.put())) ||
        FAILED(factory->CreateBitmapScaler(scaler.put())) ||
        FAILED(scaler->Initialize(frame.get(), static_cast<UINT>(width), static_cast<UINT>(height),
                                  WICBitmapInterpolationModeFant)) ||
        FAILED(factory->CreateFormatConverter(converter.put())) ||
        FAILED(converter->Initialize(scaler.get(), GUID_WICPixelFormat32bppPBGRA,
                                     WICBitmapDitherTypeNone, nullptr, 0.0,
                                     WICBitmapPaletteTypeCustom)))
        return {};

    // Premultiplied BGRA is what AlphaBlend with AC_SRC_ALPHA expects, which is how DrawPicture
    // uses these bitmaps.
    void* bits = nullptr;
    win32::UniqueBitmap bitmap = CreateDib32(width, height, &bits);
    if (!bitmap)
        return {};
    // Four bytes a pixel with no row padding: a 24-pixel-wide picture has 96-byte rows, and 24
    // rows take 2304 bytes.
    const UINT stride = static_cast<UINT>(width) * 4;
    // If copying fails, bitmap is freed on return and the caller gets an empty handle.
    if (FAILED(converter->CopyPixels(nullptr, stride, stride * static_cast<UINT>(height),
                                     static_cast<BYTE*>(bits))))
        return {};
    return bitmap;
}

win32::UniqueIcon ScaleIconDown(HICON icon, int size) {
    if (icon == nullptr || size <= 0)
        return {};
    ComPtr<IWICImagingFactory> factory;
    ComPtr<IWICBitmap> source;
    ComPtr<IWICBitmapScaler> scaler;
    ComPtr<IWICFormatConverter> converter;
    // CreateBitmapFromHICON reads the icon's pixels and alpha; the icon itself stays the caller's.
    if (FAILED(::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                  IID_IWICImagingFactory,
                                  reinterpret_cast<void**>(factory.put()))) ||
        FAILED(factory->CreateBitmapFromHICON(icon, source.put())) ||
        FAILED(factory->CreateBitmapScaler(scaler.put())) ||
        FAILED(scaler->Initialize(source.get(), static_cast<UINT>(size), static_cast<UINT>(size),
                                  WICBitmapInterpolationModeFant)) ||
        FAILED(factory->CreateFormatConverter(converter.put())) ||
        // An icon's colour bitmap carries straight, not premultiplied, alpha.
        FAILED(converter->Initialize(scaler.get(), GUID_WICPixelFormat32bppBGRA,
                                     WICBitmapDitherTypeNone, nullptr, 0.0,
                                     WICBitmapPaletteTypeCustom)))
        return {};
    void* bits = nullptr;
    // Same layout as in LoadPngResourceAtSize: size x size, four bytes a pixel.
    win32::UniqueBitmap colour = CreateDib32(size, size, &bits);
    if (!colour)
        return {};
    const UINT stride = static_cast<UINT>(size) * 4;
    if (FAILED(converter->CopyPixels(nullptr, stride, stride * static_cast<UINT>(size),
                                     static_cast<BYTE*>(bits))))
        return {};
    // With a colour bitmap of 32 bits its alpha decides; the mask is only there because an icon
    // must have one.
    win32::UniqueBitmap mask(::CreateBitmap(size, size, 1, 1, nullptr));
    if (!mask)
        return {};
    ICONINFO info{};
    info.fIcon = TRUE;
    info.hbmMask = mask.get();
    info.hbmColor = colour.get();
    // CreateIconIndirect copies both bitmaps into the icon, so mask and colour can be deleted on
    // return.
    return win32::UniqueIcon(::CreateIconIndirect(&info));
}

void DrawPicture(HDC dc, HBITMAP picture, int x, int y) {
    if (picture == nullptr)
        return;
    // Only width and height are used; the picture is blended at its own size, without scaling.
    BITMAP info{};
    ::GetObjectW(picture, sizeof(info), &info);
    win32::UniqueDc source(::CreateCompatibleDC(dc));
    // Declared after source, so the old bitmap is selected back before the memory DC is deleted.
    win32::SelectGuard select(source.get(), picture);
    // Constant alpha 255 with AC_SRC_ALPHA: each pixel's own alpha alone decides how much shows.
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    ::GdiAlphaBlend(dc, x, y, info.bmWidth, info.bmHeight, source.get(), 0, 0, info.bmWidth,
                    info.bmHeight, blend);
}

} // namespace ui
