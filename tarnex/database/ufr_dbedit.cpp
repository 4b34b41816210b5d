/*
 * Puts one database field on a form: a bold caption at the left and an edit box filling the rest.
 * The constructor only builds and nests the controls; init has to follow, as it gives colours,
 * height, caption and the link to the table.
 */
#include "ufr_dbedit.h"

#include "colours.h"

Tfr_dbedit::Tfr_dbedit(ui::TComponent* owner) : ui::TFrame(owner) {
    p_dbedit = new ui::TPanel(this);
    p_dbedit->SetParent(this);
    p_dbedit->SetAlign(ui::alClient);
    p_dbedit->SetBevelOuter(ui::bvNone);
    p_dbedit->SetShowCaption(false);
    l_dbedit = new ui::TLabel(this);
    l_dbedit->SetParent(p_dbedit);
    l_dbedit->SetAlign(ui::alLeft);
    l_dbedit->SetAutoSize(false);
    l_dbedit->SetLayout(ui::tlCenter);
    p_rand = new ui::TPanel(this);
    p_rand->SetParent(p_dbedit);
    p_rand->SetAlign(ui::alClient);
    p_rand->SetBevelOuter(ui::bvNone);
    p_rand->SetShowCaption(false);
    p_rand->SetBevelWidth(2);
    DBEdit = new TRvDBEdit(this);
    DBEdit->SetParent(p_rand);
    DBEdit->SetAlign(ui::alClient);
    DBEdit->Font().SetHeight(-20);
    l_dbedit->Font().SetHeight(-18);
    l_dbedit->Font().SetStyle(ui::fsBold);
}

// The field's name serves as the caption too. Giving stacked frames the same label width lines up
// their edit boxes.
void Tfr_dbedit::init(int labelwidth, int maxlen, dbl::TRvTable* table, const std::string& field) {
    maxlength = maxlen;
    SetColor(cback);
    p_dbedit->SetColor(cback);
    p_dbedit->Font().SetColor(cfont);
    l_dbedit->Font().SetColor(cfont);
    p_rand->SetColor(cedit);
    DBEdit->SetColor(cedit);
    SetHeight(34);
    // Without a table the edit box stays unbound, while colours and caption are still set.
    if (table) DBEdit->Bind(table, field);
    l_dbedit->SetCaption(field);
    l_dbedit->SetWidth(labelwidth);
}
