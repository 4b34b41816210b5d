/*
 * Builds and runs a frame that holds one selectable set of four colours, and supplies the button,
 * label, head and row layout helpers that the position set frame uses too. The constructor creates
 * the controls, init gives them their look and state, and Resized places them. The panels and the
 * button are themselves the stored state: reg_read writes into them, and reg_write and the getters
 * read them back. Values already set when reg_read runs therefore serve as its defaults.
 */
#include "ufr_setcolor.h"

#include "colours.h"
#include "mv_oreg.h"

// Takes a pointer to the function, not a copy, so a frame can assign its fonselect after the
// button was made. The function object must stay in place for as long as the button can be
// pressed.
Tbswitch* make_set_button(ui::TWinControl* parent, const std::function<void()>* onselect) {
    auto* b = new Tbswitch(parent);
    b->SetName("b_check");
    b->SetParent(parent);
    b->set_switch(true);
    b->SetGroupIndex(1);
    b->SetAllowAllUp(true);
    // The handler the button already has is kept and called after onselect; replacing it outright
    // would lose the button's own reaction to the press.
    ui::TMouseEvent own = b->OnMouseDown;
    b->OnMouseDown = [own, onselect](ui::TObject* s, ui::TMouseButton mb, ui::TShiftState sh, int x,
                                     int y) {
        if (*onselect) (*onselect)();
        if (own) own(s, mb, sh, x, y);
    };
    return b;
}

ui::TLabel* make_set_label(ui::TFrame* frame) {
    frame->SetBounds(0, 0, 140, 230);
    auto* l = new ui::TLabel(frame);
    l->SetName("l_bezeichner");
    l->SetParent(frame);
    l->SetAlignment(ui::taCenter);
    return l;
}

// Sets colours, captions and state but places nothing, so both callers run their Resized
// afterwards.
void init_set_head(ui::TFrame* frame, ui::TLabel* name_label, Tbswitch* check,
                   const std::string& name, bool selected) {
    frame->SetWidth(140);
    frame->SetColor(cback);
    frame->Font().SetColor(cfont);
    name_label->SetColor(cback);
    name_label->Font().SetColor(cfont);
    check->SetColor(cback);
    check->SetColorDown(cback);
    check->SetColorHighLight(cback);
    check->SetColorShadow(cback);
    check->Font().SetColor(cfont);
    check->SetCaption("select");
    check->fcaption_checked = "selected";
    check->fcaption_notchecked = "select";
    name_label->SetCaption(name);
    check->SetDown(selected);
    check->show_checked();
}

// Works from the frame's present width: at 140 each control is 130 wide, with a margin of 5 on
// both sides.
void place_set_rows(ui::TFrame* frame, ui::TLabel* name_label, Tbswitch* check,
                    const std::array<ui::TControl*, 4>& rows) {
    const int w = frame->Width() - 10;
    name_label->SetBounds(5, 2, w, 24);
    check->SetBounds(5, 30, w, 30);
    // Rows are 34 high at a pitch of 40, which leaves gaps of 6. The last one starts at 66 + 3 *
    // 40 = 186 and ends at 220, inside the height of 230 given by make_set_label.
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i]->SetBounds(5, 66 + static_cast<int>(i) * 40, w, 34);
}

Tfr_setcolor::Tfr_setcolor(ui::TComponent* owner) : ui::TFrame(owner) {
    l_bezeichner = make_set_label(this);
    b_check = make_set_button(this, &fonselect);
    for (size_t i = 0; i < p.size(); ++i) {
        p[i] = new ui::TPanel(this);
        p[i]->SetName("p_" + std::to_string(i + 1));
        p[i]->SetParent(this);
        p[i]->SetBevelOuter(ui::bvNone);
        ui::TPanel* panel = p[i];
        p[i]->OnClick = [this, panel](ui::TObject*) { colorchange(panel); };
    }
    ColorDialog1 = new ui::TColorDialog(this);
    ColorDialog1->SetName("ColorDialog1");
}

void Tfr_setcolor::Resized() {
    ui::TFrame::Resized();
    // The constructor fills p[3] last, so once it is set the label, the button and the other
    // panels exist as well.
    if (!p[3]) return;  // while it is being built
    place_set_rows(this, l_bezeichner, b_check, {p[0], p[1], p[2], p[3]});
}

// Leaves the panel colours alone; they come from set_color or reg_read. The editable flag only
// stops colorchange, so both of those still work on a locked set.
void Tfr_setcolor::init(const std::string& name, bool selected, bool editable) {
    init_set_head(this, l_bezeichner, b_check, name, selected);
    fenable = editable;
    for (ui::TPanel* panel : p) panel->SetCaption("");
    Resized();
}

void Tfr_setcolor::set_color(int32_t c1, int32_t c2, int32_t c3, int32_t c4) {
    const int32_t c[4] = {c1, c2, c3, c4};
    for (size_t i = 0; i < p.size(); ++i) p[i]->SetColor(c[i]);
}

void Tfr_setcolor::colorchange(ui::TPanel* panel) {
    if (!fenable || !panel) return;
    // The dialog starts on the panel's present colour, and a cancelled dialog leaves the panel
    // unchanged.
    ColorDialog1->Color = panel->Color();
    if (ColorDialog1->Execute()) panel->SetColor(ColorDialog1->Color);
}

// Each present value is passed as the default for its key. Keys count from 1, so p[0] is read from
// Name() + "_color1". Frames sharing a section need different names, or they would share entries.
void Tfr_setcolor::reg_read(TRvmeminifile& reg, const std::string& section) {
    b_check->SetDown(reg.ReadBool(section, Name() + "_checked", b_check->Down()));
    b_check->show_checked();
    for (size_t i = 0; i < p.size(); ++i)
        p[i]->SetColor(
            reg.ReadInteger(section, Name() + "_color" + std::to_string(i + 1), p[i]->Color()));
}

void Tfr_setcolor::reg_write(TRvmeminifile& reg, const std::string& section) const {
    reg.WriteBool(section, Name() + "_checked", b_check->Down());
    for (size_t i = 0; i < p.size(); ++i)
        reg.WriteInteger(section, Name() + "_color" + std::to_string(i + 1), p[i]->Color());
}
