/*
 * Lays out a number as a mantissa label and, beside it in p_hoch, a star, the base 10, a raised
 * exponent and a unit. set_num_string() and set_vol_string() choose the digits and the power of
 * ten and hide p_hoch when no power is needed. Like set_text(), they end in finish(), which
 * measures the captions and places the labels by hand. set_color() empties the captions, so it has
 * to come before the text.
 */
#include "ufr_hochlabel.h"

#include <cmath>

#include "forms.h"
#include "mv_ostrings.h"

namespace {

template <class T>
T* make(ui::TWinControl* parent, const char* name) {
    T* c = new T(parent);
    c->SetName(name);
    c->SetParent(parent);
    return c;
}

// A picture format with the locale's decimal separator.
std::string pic(std::string_view picture, double value) {
    std::string s = formatfloat(picture, value);
    for (char& c : s)
        if (c == '.') c = systemFormatSettings().DecimalSeparator;
    return s;
}

// The width of a label's text: measured by the view when there is one.
int textwidth(const ui::TLabel* l) {
    // An empty caption has width 0, so an unused label takes no room. Without a view the width is
    // estimated as three quarters of the font size per byte: 4 bytes at size 10 give 30.
    if (l->Caption().empty()) return 0;
    if (ui::View* v = ui::Application::GetView()) return v->TextExtent(l->Caption(), l->Font()).cx;
    const int size = l->Font().Size() > 0 ? l->Font().Size() : 10;
    return static_cast<int>(l->Caption().size()) * size * 3 / 4;
}

}  // namespace

Tfr_hochlabel::Tfr_hochlabel(ui::TComponent* owner) : ui::TFrame(owner) {
    SetBounds(0, 0, 174, 26);
    Font().SetColor(ui::clWhite);
    Font().SetHeight(-19);
    p_hoch = make<TFlatPanel>(this, "p_hoch");
    p_hoch->SetAlign(ui::alRight);
    p_hoch->SetWidth(60);
    Label0 = make<ui::TLabel>(this, "Label0");
    Label0->SetAlign(ui::alClient);
    Label0->SetAlignment(ui::taCenter);
    Label0->SetLayout(ui::tlBottom);
    l_point = make<ui::TLabel>(p_hoch, "l_point");
    l_point->SetCaption("*");
    l_point->Font().SetHeight(-13);
    l_point->SetAlign(ui::alLeft);
    Label1 = make<ui::TLabel>(p_hoch, "Label1");
    Label1->SetAlign(ui::alLeft);
    Label1->SetLayout(ui::tlBottom);
    Label2 = make<ui::TLabel>(p_hoch, "Label2");
    Label2->SetAlign(ui::alLeft);
    Label2->SetLayout(ui::tlTop);
    Label3 = make<ui::TLabel>(p_hoch, "Label3");
    Label3->SetAlign(ui::alLeft);
    Label3->SetLayout(ui::tlCenter);
    OnResize = [this](ui::TObject*) { FrameResize(); };
}

void Tfr_hochlabel::set_color(ui::TColor back, ui::TColor font) {
    p_hoch->SetAutoSize(true);
    p_hoch->SetAlign(ui::alRight);
    Label0->SetAlign(ui::alClient);
    SetColor(back);
    Font().SetColor(font);
    p_hoch->SetColor(back);
    p_hoch->Font().SetColor(font);
    p_hoch->SetColorHighLight(back);
    p_hoch->SetColorShadow(back);
    p_hoch->SetPadding({0, 0, 0, 0});
    for (ui::TLabel* l : {l_point, Label0, Label1, Label2, Label3}) {
        l->SetColor(back);
        l->Font().SetColor(font);
        l->SetMargins({0, 0, 0, 0});
    }
    Label0->SetAlignment(ui::taCenter);
    Label0->SetLayout(ui::tlBottom);
    Label1->SetLayout(ui::tlBottom);
    Label2->SetLayout(ui::tlTop);
    Label3->SetLayout(ui::tlCenter);
    for (ui::TLabel* l : {Label0, Label1, Label2, Label3}) {
        l->SetAutoSize(true);
        l->SetCaption("");
    }
    Repaint();
}

void Tfr_hochlabel::set_text(const std::string& txt0, const std::string& txt1,
                             const std::string& txt2, const std::string& txt3) {
    Label0->SetCaption(txt0);
    Label1->SetCaption(txt1);
    Label2->SetCaption(txt2);
    Label3->SetCaption(txt3);
    finish();
    Repaint();
}

// The label widths are not measured again here, so the size has to be set before the text.
void Tfr_hochlabel::set_fontsize(int size, int difference) {
    Label0->Font().SetSize(size);
    for (ui::TLabel* l : {Label1, Label2, Label3}) l->Font().SetSize(size - difference);
}

void Tfr_hochlabel::finish() {
    Label0->SetVisible(!Label0->Caption().empty());
    Label3->SetVisible(!Label3->Caption().empty());
    if (Label3->Caption().empty()) {
        Label3->SetAutoSize(false);
        Label3->SetWidth(0);
    } else {
        Label3->SetAutoSize(true);
    }
    // "*", base, exponent and unit side by side, in this order.
    int x = 0;
    for (ui::TLabel* l : {l_point, Label1, Label2, Label3}) {
        l->SetAutoSize(false);
        l->SetAlign(ui::alNone);
        l->SetBounds(x, l == l_point ? ClientHeight() / 3 : 0, textwidth(l),
                     p_hoch->ClientHeight());
        x += l->Width();
    }
    // Sized last, because the label widths are known only after the loop.
    p_hoch->SetWidth(Label1->Width() + Label2->Width() + Label3->Width() + l_point->Width() + 2);
}

// Shows a count as a whole number up to 10000 and as a mantissa with a power of ten above that. A
// value of -0.4 rounds to zero and is shown as 0, while -0.6 rounds to -1 and leaves the label
// blank.
void Tfr_hochlabel::set_num_string(float value) {
    // A value that is no count (a damaged record: not finite, or below zero) shows no number.
    if (!std::isfinite(value) || std::nearbyint(value) < 0) {
        set_leer();
        p_hoch->SetVisible(false);
        finish();
        return;
    }
    double x = value;
    int e = 0;
    if (value > 10000) {
        x = value / 1000.0;
        e = 3;
        // 1234567 becomes 1234.567 with exponent 3, then 1.234567 with exponent 6, shown with two
        // decimals. A mantissa of exactly 1000 is not divided again, so 1000000 keeps exponent 3.
        while (x > 1000) {
            x /= 1000.0;
            e += 3;
        }
    }
    if (e != 0) {
        p_hoch->SetVisible(true);
        Label0->SetCaption(pic(x >= 100 ? "000" : x >= 10 ? "00.0" : "0.00", x));
        Label1->SetCaption("10");
        Label2->SetCaption(std::to_string(e));
    } else {
        // The plain number rounds halves to the even neighbour.
        Label0->SetCaption(
            std::to_string(static_cast<long long>(std::nearbyint(static_cast<double>(value)))));
        p_hoch->SetVisible(false);
    }
    finish();
}

// The decimals shrink as the value grows: 0.05 is written as 0.050, 12.5 as 12.50 and 250 as
// 250.0. The tests depend on their order, which leaves 100 to below 1000 for the last branch.
void Tfr_hochlabel::set_vol_string(float value) {
    std::string t;
    int e = 0;
    double v = value;
    if (!(std::isfinite(v) || v < 0))
        t = "";  // no volume (a damaged record)
    else if (v == 0)
        t = pic("0.000", v);
    else if (v < 0.0001)
        t = " < 0,1 nl";
    else if (v < 0.001)
        t = " < 1 nl";
    else if (v < 10)
        t = pic("0.000", v);  // nl stay readable above 1 \xB5l too: four digits
    else if (v < 100)
        t = pic("#0.00", v);
    else if (v >= 1000) {
        // Here 1000 itself is divided too, unlike in set_num_string(): 1000 becomes 1.00 and 25000
        // becomes 25.0, both with exponent 3.
        while (v >= 1000) {
            v /= 1000.0;
            e += 3;
        }
        t = pic(v >= 100 ? "####" : v >= 10 ? "###.0" : "0.00", v);
    } else {
        t = pic("##0.0", v);
    }
    Label0->SetCaption(t);
    if (e != 0) {
        p_hoch->SetVisible(true);
        Label1->SetCaption("10");
        Label2->SetCaption(std::to_string(e));
    } else {
        p_hoch->SetVisible(false);
    }
    finish();
}

// Only clears the captions; the caller still has to run finish() to hide and narrow the labels.
void Tfr_hochlabel::set_leer() {
    for (ui::TLabel* l : {Label0, Label1, Label2, Label3}) l->SetCaption("");
}

// Keeps the star a third of the way down, where finish() also places it.
void Tfr_hochlabel::FrameResize() {
    l_point->SetMargins({0, ClientHeight() / 3, 0, 0});
    l_point->SetTop(ClientHeight() / 3);
}
