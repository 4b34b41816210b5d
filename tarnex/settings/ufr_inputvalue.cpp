/*
 * Holds a number within a range and edits it as text. User input, set_value and reg_read all end
 * in e_valueExit, which parses the text, clamps it, reformats it and brings fvalue into line. Call
 * init first, because it supplies the limits and decimals used there.
 */
#include "ufr_inputvalue.h"

#include "colours.h"
#include "mv_oreg.h"
#include "mv_ostrings.h"
#include "mvtools.h"
#include "mymessage.h"

namespace {

// The whole text as a number in the point notation, else the sentinel.
float point_number(const std::string& text) {
    double v = 0;
    // Failure is reported in band, so a text that spells the sentinel's own value also counts as
    // unreadable.
    if (text.empty() || !tryStrToFloat(text, v, '.')) return Tfr_inputvalue::sentinel;
    return static_cast<float>(v);
}

bool allowed(char c) {
    return c == ',' || c == '-' || c == '.' || (c >= '0' && c <= '9');
}

}  // namespace

Tfr_inputvalue::Tfr_inputvalue(ui::TComponent* owner) : ui::TFrame(owner) {
    SetBounds(0, 0, 470, 32);
    p_input = new ui::TPanel(this);
    p_input->SetName("p_input");
    p_input->SetParent(this);
    p_input->SetAlign(ui::alClient);
    p_input->SetCaption("");
    l_bez = new ui::TLabel(p_input);
    l_bez->SetName("l_bez");
    l_bez->SetParent(p_input);
    l_bez->SetLayout(ui::tlCenter);
    e_value = new ui::TEdit(p_input);
    e_value->SetName("e_value");
    e_value->SetParent(p_input);
    e_value->SetAlignment(ui::taCenter);
    e_value->OnExit = [this](ui::TObject*) { e_valueExit(); };
    // Enter (code 13) commits the text without leaving the field.
    e_value->OnKeyDown = [this](ui::TObject*, uint16_t& key, ui::TShiftState) {
        if (key == 13) e_valueExit();
    };
    e_value->OnKeyPress = [this](ui::TObject*, char& key) {
        if (key == 13) e_valueExit();
    };
}

void Tfr_inputvalue::init(const std::string& caption, int labelwidth, int editwidth,
                          ui::TNotifyEvent click, ui::TNotifyEvent exit, uint8_t decimals,
                          float minimum, float maximum) {
    p_input->SetBevelOuter(ui::bvNone);
    p_input->SetColor(cedit);
    p_input->Font().SetColor(cfont);
    l_bez->SetTransparent(false);
    l_bez->SetColor(cback);
    l_bez->Font().SetColor(cedit);
    e_value->SetColor(cedit);
    e_value->Font().SetColor(cback);
    SetParentColor(true);
    l_bez->SetCaption(" " + caption);
    anz_stellen = decimals;
    mini = minimum;
    maxi = maximum;
    // With a fixed edit width the label takes the rest and labelwidth is ignored; with 0 the label
    // is fixed and the edit box stretches.
    if (editwidth != 0) {
        e_value->SetAlign(ui::alRight);
        e_value->SetWidth(editwidth);
        l_bez->SetAlign(ui::alClient);
    } else {
        l_bez->SetAlign(ui::alLeft);
        l_bez->SetWidth(labelwidth);
        e_value->SetAlign(ui::alClient);
    }
    if (click) {
        OnClick = OnDblClick = click;
        e_value->OnClick = e_value->OnDblClick = click;
        l_bez->OnClick = l_bez->OnDblClick = click;
    }
    // The caller's exit handler goes on the frame alone, so e_value keeps the constructor's
    // handler that does the parsing.
    OnExit = std::move(exit);
    fcolor = e_value->Font().Color();
    is_init = true;
}

void Tfr_inputvalue::set_value(float v) {
    fvalue = v;
    e_value->SetText(floatToStrFixed(v, 6, 2));
    e_valueExit();
}

// Repairs are tried one after another, each only while the text is still unreadable, and each
// writes its result back to the box. If all fail, fvalue keeps its last value.
void Tfr_inputvalue::e_valueExit() {
    std::string text = e_value->Text();
    float v = point_number(text);
    if (v == sentinel) {
        // Dropping foreign characters rescues input with a unit, such as "12.5 mm", which becomes
        // "12.5".
        std::string kept;
        for (char c : text)
            if (allowed(c)) kept += c;
        text = kept;
        e_value->SetText(text);
        v = point_number(text);
    }
    if (v == sentinel) {
        text = mvtools::ostr->kommazupunkt(text);
        e_value->SetText(text);
        v = point_number(text);
    }
    if (v == sentinel) {
        text = mvtools::ostr->punkt2komma(text);
        e_value->SetText(text);
        v = point_number(text);
    }
    if (v != sentinel) {
        if (v < mini || v > maxi) {
            // With limits 0 and 10, an entry of 12 becomes 10 and the user is told.
            v = v < mini ? mini : maxi;
            uf_def::mymessage(false, false, "Warning !", "value set to range", ui::mtWarning,
                              ui::mbOK);
        }
        e_value->SetText(floatToStrFixed(v, 10, anz_stellen));
        // set_value calls back into this method, and the recursion ends once the parsed text
        // equals fvalue. For set_value(1.234) the box gets "1.23", which differs, so a second pass
        // stores 1.23 and stops.
        if (v != fvalue) set_value(v);
    } else {
        uf_def::mymessage(false, false, "Error !!!", "Input is not a real number", ui::mtError,
                          ui::mbOK);
    }
    // Runs after failed input too, and once for each nested pass.
    if (FOnvalChange) FOnvalChange(this);
}

void Tfr_inputvalue::reg_read(TRvmeminifile& reg, const std::string& section,
                              const std::string& def) {
    e_value->SetText(reg.ReadString(section, key(), def));
    // Stored text gets the same parsing and clamping as typed text.
    e_valueExit();
}

void Tfr_inputvalue::reg_write(TRvmeminifile& reg, const std::string& section) const {
    // Saves the text as displayed, rounded to anz_stellen decimals, rather than fvalue.
    reg.WriteString(section, key(), e_value->Text());
}
