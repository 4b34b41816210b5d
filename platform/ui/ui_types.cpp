/*
 * Resolves colours to plain RGB values and converts menu shortcuts to text and back. Both shortcut
 * functions share kKeys for named keys and compute digits, letters and function keys from their
 * codes. A non-empty text from ShortCutToText reads back as the same shortcut, as long as the
 * value holds just a key code and the three modifier bits.
 */
#include "ui_types.h"

#include "sysutils.h"

namespace ui {

// Plain colours only lose their top byte, so clNone comes out as white and clDefault as black;
// test for those two before calling. For a system colour the low byte is the index, and an index
// without a case, such as 25, gives mid grey.
TColor ColorToRGB(TColor c) {
    if (!(c & clSystemColor)) return c & 0xFFFFFF;
    switch (c & 0xFF) {
        case 0:
            return 0xC8C8C8;
        case 1:
            return 0x000000;
        case 2:
            return 0xD1B499;
        case 3:
            return 0xDBCDBF;
        case 4:
            return 0xF0F0F0;
        case 5:
            return 0xFFFFFF;
        case 6:
            return 0x646464;
        case 7:
            return 0x000000;
        case 8:
            return 0x000000;
        case 9:
            return 0x000000;
        case 10:
            return 0xB4B4B4;
        case 11:
            return 0xFCF7F4;
        case 12:
            return 0xABABAB;
        case 13:
            return 0xFF9933;
        case 14:
            return 0xFFFFFF;
        case 15:
            return 0xF0F0F0;
        case 16:
            return 0xA0A0A0;
        case 17:
            return 0x6D6D6D;
        case 18:
            return 0x000000;
        case 19:
            return 0x000000;
        case 20:
            return 0xFFFFFF;
        case 21:
            return 0x696969;
        case 22:
            return 0xE3E3E3;
        case 23:
            return 0x000000;
        case 24:
            return 0xE1FFFF;
        case 26:
            return 0xCC6600;
        case 27:
            return 0xEAD1B9;
        case 28:
            return 0xF2E4D7;
        case 29:
            return 0xFF9933;
        case 30:
            return 0xF0F0F0;
        default:
            return 0x808080;
    }
}

namespace {
struct KeyName {
    uint16_t key;
    const char* name;
};
const KeyName kKeys[] = {{VK_BACK, "BkSp"},  {VK_TAB, "Tab"},     {VK_RETURN, "Enter"},
                         {VK_ESCAPE, "Esc"}, {VK_SPACE, "Space"}, {VK_PRIOR, "PgUp"},
                         {VK_NEXT, "PgDn"},  {VK_END, "End"},     {VK_HOME, "Home"},
                         {VK_LEFT, "Left"},  {VK_UP, "Up"},       {VK_RIGHT, "Right"},
                         {VK_DOWN, "Down"},  {VK_INSERT, "Ins"},  {VK_DELETE, "Del"}};
}  // namespace

std::string ShortCutToText(TShortCut sc) {
    uint16_t key = sc & 0xFF;
    // Modifier bits without a key have no text.
    if (!key) return "";
    std::string name;
    if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z'))
        name = std::string(1, static_cast<char>(key));
    else if (key >= VK_F1 && key <= VK_F12)
        name = "F" + std::to_string(key - VK_F1 + 1);
    else
        for (const auto& k : kKeys)
            if (k.key == key) name = k.name;
    // A key that has no name gives an empty text even with modifiers, so no bare prefix is
    // returned.
    if (name.empty()) return "";
    std::string pre;
    if (sc & scShift) pre += "Shift+";
    if (sc & scCtrl) pre += "Ctrl+";
    if (sc & scAlt) pre += "Alt+";
    return pre + name;
}

TShortCut TextToShortCut(const std::string& text) {
    std::string t = text;
    uint16_t mods = 0;
    for (;;) {
        // Prefixes are taken in whatever order they come. The length must exceed the prefix, so a
        // lone "Shift+" is not stripped and ends as an unknown key.
        if (t.size() > 6 && SameText(t.substr(0, 6), "Shift+")) {
            mods |= scShift;
            t.erase(0, 6);
        } else if (t.size() > 5 && SameText(t.substr(0, 5), "Ctrl+")) {
            mods |= scCtrl;
            t.erase(0, 5);
        } else if (t.size() > 4 && SameText(t.substr(0, 4), "Alt+")) {
            mods |= scAlt;
            t.erase(0, 4);
        } else
            break;
    }
    if (t.empty()) return 0;
    uint16_t key = 0;
    if (t.size() == 1) {
        char c = UpperCase(t)[0];
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z')) key = static_cast<uint16_t>(c);
    } else if ((t[0] == 'F' || t[0] == 'f') && t.size() <= 3) {
        // Accepts F1 to F12; "F13" leaves key at 0, and the table below does not know it either.
        auto n = TryStrToInt(t.substr(1));
        if (n && *n >= 1 && *n <= 12) key = static_cast<uint16_t>(VK_F1 + *n - 1);
    }
    if (!key)
        for (const auto& k : kKeys)
            if (SameText(t, k.name)) key = k.key;
    // Modifiers alone are not returned. "Ctrl+S" gives 0x53 with 0x4000, that is 0x4053.
    return key ? static_cast<TShortCut>(key | mods) : 0;
}

}  // namespace ui
