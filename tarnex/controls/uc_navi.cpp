/*
 * Builds a strip of twelve buttons, shows those whose bit is set in FVisibleButtons and passes
 * each click on with its position. A size change enters through SetBounds, which lets layout
 * correct the size and place the buttons before the panel takes it. Methods that call layout
 * themselves set inSetBounds_ first, so that SetBounds doesn't start a second pass inside the
 * first. FocusedButton is the position that the keyboard acts on, and both keys and mouse move it.
 */
#include "uc_navi.h"

using namespace ui;

namespace {
struct Face {
    const char* hcap;
    const char* vcap;
    const char* hhint;
    const char* vhint;
};
// One row per button position, in the order of TNavigateBtn, with a caption and hint for each
// orientation. The captions are meant for the font set in the constructor.
const Face kFaces[12] = {
    {"\xE7", "\xE9", "screen left", "screen up"},
    {"\xDF", "\xE1", "div left", "div up"},
    {"\xE0", "\xE2", "div right", "div down"},
    {"\xE8", "\xEA", "screen right", "screen down"},
    {"\xEF", "\xF1", "zoom div in", "zoom div in"},
    {"\xF0", "\xF2", "zoom div out", "zoom div out"},
    {"\xF3", "\xF4", "autoscale", "autoscale"},
    {"L", "L", "", ""},
    {"\xFD", "\xFD", "", ""},
    {"J", "J", "", ""},
    {"", "", "", ""},
    {"", "", "", ""},
};
// Name i belongs to bit i of the set, so the order must match TNavigateBtn.
const std::vector<std::string> kButtonNames{
    "nbFirst", "nbPrior", "nbNext",   "nbLast",    "nbInsert",       "nbDelete",
    "nbEdit",  "nbPost",  "nbCancel", "nbRefresh", "nbApplyUpdates", "nbCancelUpdates"};

int getVisible(const TNavi& n) {
    return n.VisibleButtons();
}
void setVisible(TNavi& n, int v) {
    n.SetVisibleButtons(static_cast<TButtonSet>(v));
}

// The R pixels left over along the strip go one to a button, spread by the running count k.
int spareShare(int& k, int R, int n) {
    // Needs 0 <= R < n and k starting at n / 2; n calls then hand out exactly R pixels. With n =
    // 10 and R = 3, k runs 5, 2, then -1, which wraps to 9, and the 2nd, 6th and 9th buttons get
    // the extra pixel.
    if (R == 0) return 0;
    k -= R;
    if (k >= 0) return 0;
    k += n;
    return 1;
}
}  // namespace

UI_DEFINE_CLASS(
    TNavi, TPanel,
    {prop::Bool("waagerecht", &TNavi::waagerecht, &TNavi::set_orient, true),
     prop::Bool("Flat", &TNavi::Flat, &TNavi::SetFlat, true), [] {
         PropInfo p{"VisibleButtons", TTypeKind::Set, "TButtonSet", kButtonNames, 0x3FF, {}, {}};
         p.Get = [](const TPersistent& o) {
             return PropValue(int64_t(getVisible(static_cast<const TNavi&>(o))));
         };
         // A value of another type than int64_t is ignored and the set stays as it was.
         p.Set = [](TPersistent& o, const PropValue& v) {
             if (auto* i = std::get_if<int64_t>(&v))
                 setVisible(static_cast<TNavi&>(o), static_cast<int>(*i));
         };
         return p;
     }()})

TNavi::TNavi(TComponent* owner) : TPanel(owner) {
    SetShowCaption(false);
    SetCaption("");
    FVisibleButtons = 0x3FF;
    SetAlignWithMargins(true);
    SetMargins(Rect(1, 1, 1, 0));
    // layout walks all twelve entries of Buttons, so resizing must not start it before the loop
    // has filled them.
    inSetBounds_ = true;
    for (int i = 0; i < 12; ++i) {
        auto* b = new TNavButton(this);
        b->SetFlat(FFlat);
        b->SetIndex(i);
        b->SetVisible((FVisibleButtons >> i) & 1);
        b->SetBounds(5 * i, 0, 5, 5);
        b->OnClick = [this, i](TObject*) { BtnClick(i); };
        b->OnMouseDown = [this, i](TObject*, TMouseButton, TShiftState, int, int) {
            buttonMouseDown(i);
        };
        b->SetParent(this);
        b->Font().SetName("Wingdings");
        b->Font().SetSize(10);
        // Positions 0 to 5 repeat while held down; the others click once.
        b->SetRepeatClick(i <= 5);
        Buttons[static_cast<size_t>(i)] = b;
    }
    SetBevelOuter(bvNone);
    SetBevelInner(bvNone);
    SetAlign(alNone);
    inSetBounds_ = false;
    SetBounds(Left(), Top(), 250, 18);
    FocusedButton = 0;
    set_orient(true);
    SetShowHint(true);
}

TNavi::~TNavi() {
    // The handlers capture this, so they are cleared before the base class is torn down.
    for (TNavButton* b : Buttons) {
        b->OnClick = nullptr;
        b->OnMouseDown = nullptr;
    }
}

int TNavi::visibleCount() const {
    int n = 0;
    for (int i = 0; i < 12; ++i)
        if ((FVisibleButtons >> i) & 1) ++n;
    // At least 1, even for an empty set, because layout divides by this count.
    return n < 1 ? 1 : n;
}

void TNavi::minimumSize(int& w, int& h) const {
    const int n = visibleCount();
    if (fwaagerecht) {
        // Only raises the request: ten visible buttons of at least 5 pixels need a width of 50.
        w = std::max(w, MinBtnSize.X * n);
        h = std::max(h, MinBtnSize.Y);
    } else {
        w = std::max(w, MinBtnSize.X);
        h = std::max(h, MinBtnSize.Y * n);
    }
}

void TNavi::layout(int& w, int& h) {
    for (TNavButton* b : Buttons) b->SetEnabled(true);
    minimumSize(w, h);
    const int n = visibleCount();
    if (fwaagerecht) {
        ButtonWidth = w / n;
        const int T = n * ButtonWidth;
        // Without alignment the strip shrinks to a whole number of button widths: 254 for ten
        // buttons becomes 250. With alignment the width stays, and the 4 spare pixels are spread
        // over the buttons.
        if (Align() == alNone) w = T;
        const int R = w - T;
        int k = n / 2, x = 0;
        for (int i = 0; i < 12; ++i) {
            TNavButton* b = Buttons[static_cast<size_t>(i)];
            if ((FVisibleButtons >> i) & 1) {
                const int s = spareShare(k, R, n);
                b->SetBounds(x, 0, ButtonWidth + s, h);
                x += ButtonWidth + s;
            } else {
                // Hidden buttons are parked just beyond the right edge.
                b->SetBounds(w + 1, 0, ButtonWidth, h);
            }
        }
    } else {
        Buttonheight = h / n;
        const int T = n * Buttonheight;
        const int R = h - T;
        int k = n / 2, y = 0;
        for (int i = 0; i < 12; ++i) {
            TNavButton* b = Buttons[static_cast<size_t>(i)];
            if ((FVisibleButtons >> i) & 1) {
                const int s = spareShare(k, R, n);
                b->SetBounds(0, y, w, Buttonheight + s);
                y += Buttonheight + s;
            } else {
                b->SetBounds(w + 1, 0, Buttonheight, h);
            }
        }
    }
}

void TNavi::SetBounds(int left, int top, int width, int height) {
    // A mere move skips the layout. layout takes width and height by reference, so the panel below
    // receives the corrected size.
    if (!inSetBounds_ && (width != Width() || height != Height())) {
        inSetBounds_ = true;
        layout(width, height);
        inSetBounds_ = false;
    }
    TPanel::SetBounds(left, top, width, height);
}

void TNavi::set_orient(bool horizontal) {
    fwaagerecht = horizontal;
    // Aligned before the size is read, as alignment may change the size and layout asks for
    // Align().
    SetAlign(horizontal ? alRight : alTop);
    int w = Width(), h = Height();
    inSetBounds_ = true;
    layout(w, h);
    inSetBounds_ = false;
    if (horizontal)
        SetHeight(h);
    else
        SetWidth(w);
    // Writes the table's texts over those given by set_caption and set_hint, so custom ones must
    // be set after the orientation.
    setCaptionsAndHints();
}

void TNavi::setCaptionsAndHints() {
    for (int i = 0; i < 12; ++i) {
        TNavButton* b = Buttons[static_cast<size_t>(i)];
        b->SetCaption(fwaagerecht ? kFaces[i].hcap : kFaces[i].vcap);
        b->SetHint(fwaagerecht ? kFaces[i].hhint : kFaces[i].vhint);
    }
}

void TNavi::SetVisibleButtons(TButtonSet set) {
    // Keeps the twelve bits that have a button.
    FVisibleButtons = static_cast<TButtonSet>(set & 0xFFF);
    for (int i = 0; i < 12; ++i)
        Buttons[static_cast<size_t>(i)]->SetVisible((FVisibleButtons >> i) & 1);
    int w = Width(), h = Height();
    inSetBounds_ = true;
    // Called directly, since a new set needs a new layout even at the same size, and SetBounds
    // would skip it. With four of the buttons visible in an aligned strip of 250, each gets 62 and
    // two get one pixel more.
    layout(w, h);
    inSetBounds_ = false;
    // Goes to the base class because the buttons are already placed for this size.
    if (w != Width() || h != Height()) TPanel::SetBounds(Left(), Top(), w, h);
    Invalidate();
}

void TNavi::SetFlat(bool v) {
    if (v == FFlat) return;
    FFlat = v;
    for (TNavButton* b : Buttons) b->SetFlat(v);
}

void TNavi::set_hint(int position, const std::string& text) {
    // A position outside 0 to 11 is ignored, as in set_caption.
    if (position >= 0 && position < 12) Buttons[static_cast<size_t>(position)]->SetHint(text);
}

void TNavi::set_caption(int position, const std::string& text, TFontStyles style, int size,
                        const std::string& fontName) {
    if (position < 0 || position >= 12) return;
    TNavButton* b = Buttons[static_cast<size_t>(position)];
    b->Font().SetName(fontName);
    b->Font().SetSize(size);
    b->Font().SetStyle(style);
    b->SetCaption(text);
}

void TNavi::BtnClick(int position) {
    if (FOnNavClick) FOnNavClick(this, static_cast<TNavigateBtn>(position));
}

void TNavi::SetEnabled(bool v) {
    TPanel::SetEnabled(v);
    for (TNavButton* b : Buttons) b->SetEnabled(v);
}

void TNavi::Loaded() {
    int w = Width(), h = Height();
    inSetBounds_ = true;
    layout(w, h);
    inSetBounds_ = false;
    if (w != Width() || h != Height()) TPanel::SetBounds(Left(), Top(), w, h);
    // layout enables every button, so the panel's own state is put back afterwards.
    for (TNavButton* b : Buttons) b->SetEnabled(Enabled());
}

void TNavi::KeyDown(uint16_t& key, TShiftState shift) {
    const int old = FocusedButton;
    int p = FocusedButton;
    switch (key) {
        case VK_RIGHT:
            while (p < 11) {
                ++p;
                if ((FVisibleButtons >> p) & 1) break;
            }
            break;
        case VK_LEFT:
            while (p > 0) {
                --p;
                if ((FVisibleButtons >> p) & 1) break;
            }
            break;
        case VK_SPACE:
            // A click by keyboard needs an enabled button.
            if (Buttons[static_cast<size_t>(p)]->Enabled())
                Buttons[static_cast<size_t>(p)]->Click();
            break;
        default:
            break;
    }
    if (p != old) {
        FocusedButton = p;
        // Both are repainted, as the focus has left one and reached the other.
        Buttons[static_cast<size_t>(old)]->Invalidate();
        Buttons[static_cast<size_t>(p)]->Invalidate();
    }
    TPanel::KeyDown(key, shift);
}

void TNavi::DoEnter() {
    Buttons[static_cast<size_t>(FocusedButton)]->Invalidate();
    TPanel::DoEnter();
}
void TNavi::DoExit() {
    Buttons[static_cast<size_t>(FocusedButton)]->Invalidate();
    TPanel::DoExit();
}

void TNavi::buttonMouseDown(int index) {
    const int old = FocusedButton;
    // Set before SetFocus, so that DoEnter repaints the button just pressed. If the strip already
    // has the focus, no DoEnter follows, and the old and new buttons are repainted here.
    FocusedButton = index;
    if (TabStop() && !Focused()) {
        if (CanFocus()) SetFocus();
    } else if (Focused() && old != index) {
        Buttons[static_cast<size_t>(old)]->Invalidate();
        Buttons[static_cast<size_t>(index)]->Invalidate();
    }
}
