/*
 * Defines the value types the form layer passes around: colours as integers, points and
 * rectangles, flag sets, modal results, event signatures and key codes. The flag sets are plain
 * integers, so members are joined with | and tested with &. Event types are std::function and may
 * be empty; calling an empty one throws, so test it before the call. Key and Handled parameters
 * are references, which lets a handler pass a changed value back to its caller.
 */
#pragma once
// Basic types of the form layer: colours, geometry, enumerations, events and key codes.

#include <cstdint>
#include <functional>
#include <string>

#define UI_API __attribute__((visibility("default")))

namespace ui {

class TObject;

// ---- colours: 0x00BBGGRR; system colours have the high bit set ----------------------------
using TColor = int32_t;
constexpr TColor clBlack = 0x000000, clMaroon = 0x000080, clGreen = 0x008000, clOlive = 0x008080,
                 clNavy = 0x800000, clPurple = 0x800080, clTeal = 0x808000, clGray = 0x808080,
                 clSilver = 0xC0C0C0, clRed = 0x0000FF, clLime = 0x00FF00, clYellow = 0x00FFFF,
                 clBlue = 0xFF0000, clFuchsia = 0xFF00FF, clAqua = 0xFFFF00, clWhite = 0xFFFFFF,
                 clMoneyGreen = 0xC0DCC0, clSkyBlue = 0xF0CAA6, clCream = 0xF0FBFF,
                 clMedGray = 0xA4A0A0, clWebOrange = 0x00A5FF;
// Markers, not colours: they lack the system bit, so ColorToRGB cannot tell them from plain
// colours.
constexpr TColor clNone = 0x1FFFFFFF, clDefault = 0x20000000;
// The cast is needed because the value exceeds the int32_t maximum; the result is negative, as are
// the system colours built on it.
constexpr TColor clSystemColor = static_cast<TColor>(0x80000000u);
// The low byte is the index ColorToRGB switches on, so both lists must change together. Index 25
// has no name here.
constexpr TColor clScrollBar = clSystemColor | 0, clBackground = clSystemColor | 1,
                 clActiveCaption = clSystemColor | 2, clInactiveCaption = clSystemColor | 3,
                 clMenu = clSystemColor | 4, clWindow = clSystemColor | 5,
                 clWindowFrame = clSystemColor | 6, clMenuText = clSystemColor | 7,
                 clWindowText = clSystemColor | 8, clCaptionText = clSystemColor | 9,
                 clActiveBorder = clSystemColor | 10, clInactiveBorder = clSystemColor | 11,
                 clAppWorkSpace = clSystemColor | 12, clHighlight = clSystemColor | 13,
                 clHighlightText = clSystemColor | 14, clBtnFace = clSystemColor | 15,
                 clBtnShadow = clSystemColor | 16, clGrayText = clSystemColor | 17,
                 clBtnText = clSystemColor | 18, clInactiveCaptionText = clSystemColor | 19,
                 clBtnHighlight = clSystemColor | 20, cl3DDkShadow = clSystemColor | 21,
                 cl3DLight = clSystemColor | 22, clInfoText = clSystemColor | 23,
                 clInfoBk = clSystemColor | 24, clHotLight = clSystemColor | 26,
                 clGradientActiveCaption = clSystemColor | 27,
                 clGradientInactiveCaption = clSystemColor | 28,
                 clMenuHighlight = clSystemColor | 29, clMenuBar = clSystemColor | 30;
// System colours resolve to fixed values of a classic light theme.
UI_API TColor ColorToRGB(TColor c);
// Red goes to the low byte: RGB(255, 165, 0) is 0x00A5FF, the value of clWebOrange. Each part is
// cut to 8 bits, so 256 becomes 0.
constexpr TColor RGB(int r, int g, int b) {
    return (r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16);
}
// The three getters read the bits as they stand. Resolve a system colour with ColorToRGB first, or
// clWindow yields its index 5 as red.
constexpr int GetRValue(TColor c) {
    return c & 0xFF;
}
constexpr int GetGValue(TColor c) {
    return (c >> 8) & 0xFF;
}
constexpr int GetBValue(TColor c) {
    return (c >> 16) & 0xFF;
}

// ---- geometry -------------------------------------------------------------------------------
struct TPoint {
    int X = 0, Y = 0;
    bool operator==(const TPoint&) const = default;
};
struct TSize {
    int cx = 0, cy = 0;
    bool operator==(const TSize&) const = default;
};
struct TRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    // Right and Bottom lie outside: a rectangle from 0 to 10 holds 9 but not 10, and one of zero
    // width holds no point.
    bool Contains(TPoint p) const {
        return p.X >= Left && p.X < Right && p.Y >= Top && p.Y < Bottom;
    }
    bool operator==(const TRect&) const = default;
};
inline TRect Rect(int l, int t, int r, int b) {
    return TRect{l, t, r, b};
}
// Takes a size where Rect takes the far corner: Bounds(10, 10, 30, 30) ends at 40, 40.
inline TRect Bounds(int l, int t, int w, int h) {
    return TRect{l, t, l + w, t + h};
}
inline TPoint Point(int x, int y) {
    return TPoint{x, y};
}

// ---- enumerations ---------------------------------------------------------------------------
enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };
// Powers of two, so that left and top combine to 3 in a TAnchors.
enum TAnchorKind { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };
using TAnchors = uint8_t;  // set of TAnchorKind bits
enum TAlignment { taLeftJustify, taRightJustify, taCenter };
enum TTextLayout { tlTop, tlCenter, tlBottom };

using TShiftState = uint16_t;  // set of the bits below
enum : uint16_t {
    // These bits differ from the menu shortcut bits scShift, scCtrl and scAlt; ShortCut translates
    // them.
    ssShift = 1,
    ssAlt = 2,
    ssCtrl = 4,
    ssLeft = 8,
    ssRight = 16,
    ssMiddle = 32,
    ssDouble = 64
};
enum TMouseButton { mbLeft, mbRight, mbMiddle };

// Modal results (the same numbers as the message-box results IDOK..IDNO).
enum : int {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7,
    mrClose = 8,
    mrHelp = 9,
    mrTryAgain = 10,
    mrContinue = 11,
    mrAll = 12,
    mrNoToAll = 13,
    mrYesToAll = 14
};
using TModalResult = int;

// ---- events ---------------------------------------------------------------------------------
using TNotifyEvent = std::function<void(TObject* Sender)>;
using TKeyEvent = std::function<void(TObject* Sender, uint16_t& Key, TShiftState Shift)>;
using TKeyPressEvent = std::function<void(TObject* Sender, char& Key)>;
using TMouseEvent =
    std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, int X, int Y)>;
using TMouseWheelEvent = std::function<void(TObject* Sender, TShiftState Shift, int WheelDelta,
                                            TPoint MousePos, bool& Handled)>;

// ---- virtual key codes ----------------------------------------------------------------------
enum : uint16_t {
    // Digit and letter keys have no names here; their codes are the characters '0' to '9' and 'A'
    // to 'Z'.
    VK_BACK = 0x08,
    VK_TAB = 0x09,
    VK_RETURN = 0x0D,
    VK_SHIFT = 0x10,
    VK_CONTROL = 0x11,
    VK_MENU = 0x12,
    VK_PAUSE = 0x13,
    VK_ESCAPE = 0x1B,
    VK_SPACE = 0x20,
    VK_PRIOR = 0x21,
    VK_NEXT = 0x22,
    VK_END = 0x23,
    VK_HOME = 0x24,
    VK_LEFT = 0x25,
    VK_UP = 0x26,
    VK_RIGHT = 0x27,
    VK_DOWN = 0x28,
    VK_INSERT = 0x2D,
    VK_DELETE = 0x2E,
    // F2 to F12 count on from here up to 0x7B, and the shortcut functions rely on that unbroken
    // run.
    VK_F1 = 0x70,
    VK_F2,
    VK_F3,
    VK_F4,
    VK_F5,
    VK_F6,
    VK_F7,
    VK_F8,
    VK_F9,
    VK_F10,
    VK_F11,
    VK_F12,
    VK_ADD = 0x6B,
    VK_SUBTRACT = 0x6D,
    VK_DECIMAL = 0x6E,
    VK_OEM_COMMA = 0xBC,
    VK_OEM_PERIOD = 0xBE
};

// Menu shortcuts: key code plus modifier bits.
using TShortCut = uint16_t;
// The modifiers use the top three bits, clear of the low byte that holds the key code.
enum : uint16_t { scShift = 0x2000, scCtrl = 0x4000, scAlt = 0x8000, scNone = 0 };
// Mouse bits in shift are ignored. ShortCut('S', ssCtrl) is 0x53 | 0x4000 = 0x4053. The key must
// fit in 8 bits, because ShortCutToText reads it from the low byte.
constexpr TShortCut ShortCut(uint16_t key, TShiftState shift) {
    return static_cast<TShortCut>(key | ((shift & ssShift) ? scShift : 0) |
                                  ((shift & ssCtrl) ? scCtrl : 0) | ((shift & ssAlt) ? scAlt : 0));
}
// "Ctrl+S", "F5", "Shift+Alt+X"; 0 for an empty or unknown text.
UI_API TShortCut TextToShortCut(const std::string& text);
UI_API std::string ShortCutToText(TShortCut sc);

}  // namespace ui
