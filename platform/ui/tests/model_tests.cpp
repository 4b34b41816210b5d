// Component model: control behaviours, ownership, properties, string lists and ini files.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <locale>

#include "ui.h"

namespace fs = std::filesystem;
using namespace ui;

namespace {

// ev() captures the address of this Counter, not a copy of its count, so the Counter must stay
// where it is for as long as a control may still call the handler. The sender is ignored; tests
// that need to know who raised the event attach one handler at a time or read the controls' state.
struct Counter {
    int n = 0;
    TNotifyEvent ev() {
        return [this](TObject*) { ++n; };
    }
};

// The process id keeps test programs running at the same time apart; within one process the
// callers must pass different names, because a second call with the same name wipes the first
// folder. The caller removes the folder when done.
fs::path tempDir(const std::string& name) {
    fs::path p =
        fs::temp_directory_path() / ("ui_model_" + name + "_" + std::to_string(::getpid()));
    // An earlier process may have had the same id and left files here; remove_all accepts a path
    // that does not exist.
    fs::remove_all(p);
    fs::create_directories(p);
    return p;
}

// Each child names the form as its owner, while its parent can be another control: Edit and Check
// sit on Panel but belong to the form. The children are plain members, built in declaration order
// after the TForm base and destroyed before it, so the owner list has to start with Panel, Edit,
// Check, which the ownership test relies on.
class SampleForm : public TForm {
    UI_CLASS(SampleForm)
  public:
    explicit SampleForm(TComponent* owner) : TForm(owner) {
        SetName("SampleForm");
        Panel.SetName("Panel");
        Panel.SetParent(this);
        Edit.SetName("Edit");
        Edit.SetParent(&Panel);
        Check.SetName("Check");
        Check.SetParent(&Panel);
    }
    TPanel Panel{this};
    TEdit Edit{this};
    TCheckBox Check{this};
};
UI_DEFINE_CLASS(SampleForm, TForm, {})

}  // namespace

// Each case: what is done to a fresh control, and what the program then sees.
TEST(ControlBehaviour, ProgramChangesRaiseTheEventsTheVclRaises) {
    // run builds one control under the given owner, acts on it and stores a closure that reads the
    // final state. The closure holds bare pointers to controls made with new, so it may be called
    // only while the owner is alive; nothing here deletes the controls by hand.
    struct Case {
        const char* what;
        std::function<void(TComponent& owner, Counter& events,
                           std::function<std::string()>& result)>
            run;
        int events;
        std::string result;
    };
    std::vector<Case> cases = {
        {"check box Checked by program raises OnClick",
         [](TComponent& o, Counter& c, auto& r) {
             auto* cb = new TCheckBox(&o);
             cb->OnClick = c.ev();
             cb->SetChecked(true);
             cb->SetChecked(true);  // unchanged: nothing
             r = [cb] { return std::to_string(cb->Checked()); };
         },
         1, "1"},
        {"check box unchecked by program raises OnClick too",
         [](TComponent& o, Counter& c, auto& r) {
             auto* cb = new TCheckBox(&o);
             cb->SetChecked(true);
             // The handler is attached after the box has been checked, so the one counted event
             // belongs to the unchecking. Most of the cases below put their setup before the
             // handler in the same way.
             cb->OnClick = c.ev();
             cb->SetChecked(false);
             r = [cb] { return std::to_string(cb->Checked()); };
         },
         1, "0"},
        {"radio button checked by program raises OnClick and unchecks its siblings",
         [](TComponent& o, Counter& c, auto& r) {
             auto* p = new TPanel(&o);
             auto* a = new TRadioButton(&o);
             auto* b = new TRadioButton(&o);
             a->SetParent(p);
             b->SetParent(p);
             a->SetChecked(true);
             // Both buttons count into the same counter, so a total of 1 shows that checking b
             // raises b's event while a is unchecked silently. The result "01" is a off, b on.
             b->OnClick = c.ev();
             a->OnClick = c.ev();
             b->SetChecked(true);
             r = [a, b] { return std::to_string(a->Checked()) + std::to_string(b->Checked()); };
         },
         1, "01"},
        {"radio button unchecked by program raises nothing",
         [](TComponent& o, Counter& c, auto& r) {
             auto* a = new TRadioButton(&o);
             a->SetChecked(true);
             a->OnClick = c.ev();
             a->SetChecked(false);
             r = [a] { return std::to_string(a->Checked()); };
         },
         0, "0"},
        {"edit Text by program raises OnChange once per change",
         [](TComponent& o, Counter& c, auto& r) {
             auto* e = new TEdit(&o);
             e->OnChange = c.ev();
             e->SetText("12.5");
             // Setting an equal text is no change, so the count stays at 1.
             e->SetText("12.5");
             r = [e] { return e->Text(); };
         },
         1, "12.5"},
        {"memo lines changes raise OnChange",
         [](TComponent& o, Counter& c, auto& r) {
             auto* m = new TMemo(&o);
             m->OnChange = c.ev();
             m->Lines().Add("a");
             m->Lines().Add("b");
             // Text puts line breaks between the memo's lines and none after the last one, unlike
             // TStringList::Text in the string list test below, which ends each line with one.
             r = [m] { return m->Text(); };
         },
         2, "a\r\nb"},
        {"radio group index below -1 becomes -1",
         [](TComponent& o, Counter& c, auto& r) {
             auto* g = new TRadioGroup(&o);
             g->Items().SetCommaText("a,b,c");
             g->SetItemIndex(1);
             g->OnClick = c.ev();
             // The index really moves, from 1 to -1, and still no OnClick follows: clearing the
             // selection is silent, while the next case shows that landing on an item is not.
             g->SetItemIndex(-7);
             r = [g] { return std::to_string(g->ItemIndex()); };
         },
         0, "-1"},
        {"radio group index beyond the items becomes the last item and clicks",
         [](TComponent& o, Counter& c, auto& r) {
             auto* g = new TRadioGroup(&o);
             g->Items().SetCommaText("a,b,c");
             g->OnClick = c.ev();
             // With three items the last index is 2, so 9 becomes 2. The group starts without a
             // selection, which makes this a change and raises the one click.
             g->SetItemIndex(9);
             r = [g] { return std::to_string(g->ItemIndex()); };
         },
         1, "2"},
        {"drop-down index out of range means no selection and an empty text",
         [](TComponent& o, Counter& c, auto& r) {
             auto* cb = new TComboBox(&o);
             cb->SetStyle(csDropDownList);
             cb->Items().SetCommaText("x,y");
             cb->OnChange = c.ev();
             cb->SetItemIndex(1);
             // Unlike the radio group, the combo box does not pull 5 back to its last item: the
             // selection goes to -1 and the text empties. Neither of the two program changes
             // raises OnChange.
             cb->SetItemIndex(5);
             r = [cb] { return std::to_string(cb->ItemIndex()) + "[" + cb->Text() + "]"; };
         },
         0, "-1[]"},
        {"drop-down user choice raises OnChange when no OnSelect is set",
         [](TComponent& o, Counter& c, auto& r) {
             auto* cb = new TComboBox(&o);
             cb->Items().SetCommaText("x,y");
             cb->OnChange = c.ev();
             // UserSelect takes the path of a choice made by the user, which raises the event that
             // SetItemIndex in the case above leaves out.
             cb->UserSelect(1);
             r = [cb] { return cb->Text(); };
         },
         1, "y"},
        {"spin edit clamps to MaxValue and raises OnChange",
         [](TComponent& o, Counter& c, auto& r) {
             auto* s = new TSpinEdit(&o);
             s->SetMinValue(1);
             s->SetMaxValue(125);
             // Attached after the bounds are set, so only the change made by SetValue is counted:
             // 400 is cut to 125 and reported once.
             s->OnChange = c.ev();
             s->SetValue(400);
             r = [s] { return std::to_string(s->Value()); };
         },
         1, "125"},
        {"spin edit with equal bounds does not clamp",
         [](TComponent& o, Counter&, auto& r) {
             auto* s = new TSpinEdit(&o);
             // No bounds are set here, and the defaults are equal; equal bounds mean "no limit",
             // not "one allowed value", so -40 stays.
             s->SetValue(-40);
             r = [s] { return std::to_string(s->Value()); };
         },
         0, "-40"},
        {"spin edit whose text is no number reads MinValue",
         [](TComponent& o, Counter&, auto& r) {
             auto* s = new TSpinEdit(&o);
             s->SetMinValue(3);
             s->SetMaxValue(9);
             // The text is kept as typed and interpreted when Value is read: "abc" gives the lower
             // bound 3, not 0 and not an exception.
             s->SetText("abc");
             r = [s] { return std::to_string(s->Value()); };
         },
         0, "3"},
        {"float spin edit clamps to MinValue and shows its decimals",
         [](TComponent& o, Counter& c, auto& r) {
             auto* s = new TFloatSpinEdit(&o);
             s->SetMinValue(5.92);
             s->SetMaxValue(40);
             s->SetPrecision(2);
             s->OnChange = c.ev();
             // The result joins the number and the shown text, so the clamp to 5.92 must reach
             // both. Precision 2 is the number of decimals in the text.
             s->SetValue(-3);
             r = [s] { return FloatToStr(s->Value()) + " " + s->Text(); };
         },
         1, "5.92 5.92"},
        {"float spin edit steps by its increment within the range",
         [](TComponent& o, Counter& c, auto& r) {
             auto* s = new TFloatSpinEdit(&o);
             s->SetMinValue(-5);
             s->SetMaxValue(5);
             s->SetIncrement(0.5);
             s->SetValue(4.75);
             s->OnUpClick = c.ev();
             // 4.75 + 0.5 would be 5.25, beyond the maximum, so the value stops at 5. OnUpClick is
             // still raised for the step.
             s->StepUp();
             r = [s] { return FloatToStr(s->Value()); };
         },
         1, "5"},
        {"track bar position is clamped and raises OnChange",
         [](TComponent& o, Counter& c, auto& r) {
             auto* t = new TTrackBar(&o);
             t->SetMax(100);
             t->OnChange = c.ev();
             t->SetPosition(150);
             r = [t] { return std::to_string(t->Position()); };
         },
         1, "100"},
        {"progress bar steps and stops at Max",
         [](TComponent& o, Counter&, auto& r) {
             auto* p = new TProgressBar(&o);
             p->SetMax(25);
             // The step size is left at its default; five steps are enough to reach the maximum,
             // and the position must stop there instead of running on or starting again.
             for (int i = 0; i < 5; ++i) p->StepIt();
             r = [p] { return std::to_string(p->Position()); };
         },
         0, "25"},
        {"menu item with AutoCheck toggles on click; disabled items do nothing",
         [](TComponent& o, Counter& c, auto& r) {
             auto* m = new TMenuItem(&o);
             m->SetAutoCheck(true);
             m->OnClick = c.ev();
             m->Click();
             m->SetEnabled(false);
             // If the disabled item still reacted, the mark would go back to 0 and the count to 2,
             // so both expected values depend on this click being ignored.
             m->Click();
             r = [m] { return std::to_string(m->Checked()); };
         },
         1, "1"},
        {"up-down click steps within its range, then raises OnClick",
         [](TComponent& o, Counter& c, auto& r) {
             auto* u = new TUpDown(&o);
             u->SetMax(2);
             u->SetPosition(1);
             TUDBtnType last = btPrev;
             u->OnClick = [&c, &last](TObject*, TUDBtnType b) {
                 ++c.n;
                 last = b;
             };
             u->ClickButton(btNext);
             // The first click moves the position from 1 to 2. The second finds it at the maximum
             // and leaves it there, yet OnClick is raised again, hence two events for one step.
             u->ClickButton(btNext);
             r = [u] { return std::to_string(u->Position()); };
         },
         2, "2"},
        {"page control by program raises no OnChange",
         [](TComponent& o, Counter& c, auto& r) {
             auto* pc = new TPageControl(&o);
             auto* a = new TTabSheet(&o);
             auto* b = new TTabSheet(&o);
             a->SetPageControl(pc);
             b->SetPageControl(pc);
             pc->OnChange = c.ev();
             // The result "101" reads: active index 1, first sheet hidden, second sheet visible.
             // Changing the page therefore also switches the sheets' visibility, without OnChange.
             pc->SetActivePageIndex(1);
             r = [pc, a, b] {
                 return std::to_string(pc->ActivePageIndex()) + std::to_string(a->Visible()) +
                        std::to_string(b->Visible());
             };
         },
         0, "101"},
        {"page control OnChanging can refuse a user's tab",
         [](TComponent& o, Counter& c, auto& r) {
             auto* pc = new TPageControl(&o);
             (new TTabSheet(&o))->SetPageControl(pc);
             (new TTabSheet(&o))->SetPageControl(pc);
             pc->OnChange = c.ev();
             pc->OnChanging = [](TObject*, bool& allow) { allow = false; };
             // The user's path asks OnChanging first. With allow set to false the first page stays
             // active and OnChange is never reached.
             pc->UserSelectPage(1);
             r = [pc] { return std::to_string(pc->ActivePageIndex()); };
         },
         0, "0"},
        {"tool buttons of a group: one down at a time",
         [](TComponent& o, Counter& c, auto& r) {
             auto* bar = new TToolBar(&o);
             auto* a = new TToolButton(&o);
             auto* b = new TToolButton(&o);
             for (auto* t : {a, b}) {
                 t->SetParent(bar);
                 t->SetStyle(tbsCheck);
                 t->SetGrouped(true);
                 t->OnClick = c.ev();
             }
             // Each button raises OnClick for its own click. When b goes down, a is released by
             // the group without an event, so two clicks give two events and "01".
             a->Click();
             b->Click();
             r = [a, b] { return std::to_string(a->Down()) + std::to_string(b->Down()); };
         },
         2, "01"},
    };
    for (auto& k : cases) {
        SCOPED_TRACE(k.what);
        TComponent owner(nullptr);
        Counter events;
        std::function<std::string()> result;
        // The result closure is called after run has returned but before owner goes out of scope
        // at the end of this pass, which is what keeps its control pointers valid. A new owner for
        // each case stops controls from affecting the next one.
        k.run(owner, events, result);
        EXPECT_EQ(events.n, k.events);
        EXPECT_EQ(result(), k.result);
    }
}

TEST(ControlBehaviour, GridCellsStatusPanelsAndTimersKeepTheirState) {
    TComponent owner(nullptr);
    TStringGrid g(&owner);
    g.SetColCount(3);
    g.SetRowCount(4);
    g.SetCells(2, 3, "x");
    // Cells outside the grid are tolerated: the write is dropped and the read below gives an empty
    // text, neither grows the grid or throws.
    g.SetCells(9, 9, "ignored");
    EXPECT_EQ(g.Cells(2, 3), "x");
    EXPECT_EQ(g.Cells(9, 9), "");
    g.SetColWidths(0, 80);
    // Column 1 starts after the 80 pixels of column 0 and one more pixel between the columns, so
    // 81.
    EXPECT_EQ(g.CellRect(1, 0).Left, 81);
    g.SetRowCount(2);  // shrinking drops the rows
    g.SetRowCount(4);
    EXPECT_EQ(g.Cells(2, 3), "");
    bool refuse = true;
    // The handler reads refuse by reference, so one handler serves both the refused and the
    // accepted attempt.
    g.OnSelectCell = [&](TObject*, int, int, bool& can) { can = !refuse; };
    EXPECT_FALSE(g.UserSelectCell(2, 2));
    refuse = false;
    EXPECT_TRUE(g.UserSelectCell(2, 2));
    EXPECT_EQ(g.Row(), 2);
    // a grid opens at its first movable row and column, whatever its fixed ones
    for (int fixed : {0, 1, 2}) {
        TStringGrid s(&owner);
        s.SetRowCount(10);
        s.SetColCount(4);
        // The scroll position is moved away before the fixed rows are set, so the check shows that
        // SetFixedRows puts the top row back: with 0 fixed rows it goes from 5 to 0, with 2 to row
        // 2. In the opposite order the grid would stay scrolled at row 5.
        s.SetTopRow(5);
        s.SetFixedRows(fixed);
        s.SetFixedCols(fixed);
        EXPECT_EQ(s.TopRow(), fixed);
        EXPECT_EQ(s.LeftCol(), fixed);
    }

    TStatusBar sb(&owner);
    sb.AddPanel().SetText("one");
    sb.AddPanel().SetWidth(120);
    sb.Panels(1).SetText("<b>two</b>");
    EXPECT_EQ(sb.PanelCount(), 2);
    // The panel stores its text with the markup; HtmlToPlain removes the tags for places that show
    // plain text.
    EXPECT_EQ(HtmlToPlain(sb.Panels(1).Text()), "two");
}

TEST(Layout, AlignedChildrenShareTheClientAreaAndAnchorsFollowResizes) {
    TForm f(nullptr);
    f.SetBounds(0, 0, 400, 300);
    TPanel top(&f), bottom(&f), left(&f), client(&f);
    TButton anchored(&f);
    // The list names TControl* outright because panels and a button have different pointer types,
    // from which no common element type would be deduced.
    for (TControl* c : std::initializer_list<TControl*>{&top, &bottom, &left, &client, &anchored})
        c->SetParent(&f);
    top.SetHeight(40);
    top.SetAlign(alTop);
    bottom.SetHeight(20);
    bottom.SetAlign(alBottom);
    left.SetWidth(100);
    left.SetAlign(alLeft);
    client.SetAlign(alClient);
    anchored.SetBounds(300, 250, 80, 25);
    // Set while the form measures 400 x 300, so the distances to keep are 400 - 380 = 20 on the
    // right and 300 - 275 = 25 below. After the resize to 500 x 400 that gives left 500 - 20 - 80
    // = 400 and top 400 - 25 - 25 = 350, with the size unchanged.
    anchored.SetAnchors(akRight | akBottom);
    EXPECT_EQ(top.BoundsRect(), Rect(0, 0, 400, 40));
    EXPECT_EQ(bottom.BoundsRect(), Rect(0, 280, 400, 300));
    // Rect takes left, top, right, bottom, while Bounds takes left, top, width, height. Top and
    // bottom strips take the full width first, the left panel gets the height between them, 40 to
    // 280, and the client panel whatever is left.
    EXPECT_EQ(left.BoundsRect(), Rect(0, 40, 100, 280));
    EXPECT_EQ(client.BoundsRect(), Rect(100, 40, 400, 280));
    f.SetBounds(0, 0, 500, 400);
    EXPECT_EQ(client.BoundsRect(), Rect(100, 40, 500, 380));
    EXPECT_EQ(anchored.BoundsRect(), Bounds(400, 350, 80, 25));
    // A hidden control gives up its strip, so the left panel moves up into the 40 pixels that top
    // had taken.
    top.SetVisible(false);
    EXPECT_EQ(left.Top(), 0);
}

// A form shown centred keeps its centre when the program gives it another size (a wait window
// laid out for its next text), until the program places it elsewhere; where the view reports
// the window manager put it is taken as it is.
TEST(Layout, ACentredFormKeepsItsCentreWhenTheProgramResizesIt) {
    TForm f(nullptr);
    f.SetBounds(0, 0, 342, 96);
    f.SetPosition(poScreenCenter);
    f.Show();
    ASSERT_TRUE(f.Centred());
    const TRect shown = f.BoundsRect();
    // Gives twice the centre, so that odd sizes need no division: a form at left 10 and 301 wide
    // yields 321 instead of a rounded 160.
    const auto centre = [&] {
        return std::pair{2 * f.Left() + f.Width(), 2 * f.Top() + f.Height()};
    };
    const auto c0 = centre();
    for (const auto& [w, h] :
         {std::pair{342, 115}, std::pair{398, 115}, std::pair{301, 97}, std::pair{342, 96}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        // The loop's sizes are outer sizes, but the setters take the client area, so the frame's
        // share, Width minus ClientWidth, is taken off first. The two setters run one after the
        // other, so the centre is checked only after both.
        f.SetClientWidth(w - (f.Width() - f.ClientWidth()));
        f.SetClientHeight(h - (f.Height() - f.ClientHeight()));
        // A difference of 1 is half a pixel in these doubled units. It cannot be avoided when the
        // width changes between even and odd: 2 * Left + 342 is even, 2 * Left + 301 is odd.
        EXPECT_LE(std::abs(centre().first - c0.first), 1);
        EXPECT_LE(std::abs(centre().second - c0.second), 1);
        EXPECT_TRUE(f.Centred());
    }
    // The last size equals the first, so the form must be back on exactly the same pixels.
    // Rounding at the odd sizes in between may not add up to a drift.
    EXPECT_EQ(f.BoundsRect(), shown);
    // A report from the view is stored as it comes: the top left corner stays and the centre moves
    // with the new size. It does not count as a placement by the program, so Centred stays true.
    f.ViewMovedOrResized(f.Left(), f.Top(), 500, 200);
    EXPECT_EQ(f.BoundsRect(), Bounds(shown.Left, shown.Top, 500, 200));
    EXPECT_TRUE(f.Centred());
    // Placing the form from the program ends the centring; the width change after it must leave
    // the left edge at 10.
    f.SetLeft(10);
    f.SetWidth(100);
    EXPECT_EQ(f.Left(), 10);
    EXPECT_FALSE(f.Centred());
    f.Hide();
}

TEST(Components, OwnerFreesWhatItOwnsAndFindsByName) {
    auto* form = new SampleForm(nullptr);
    auto* extra = new TLabel(form);
    extra->SetName("Extra");
    bool extraGone = false;
    // The flag is the only way to see that the label was freed, since its pointer may not be used
    // after the form is deleted.
    extra->OnDestroyNotify = [&](TComponent*) { extraGone = true; };
    EXPECT_EQ(form->FindComponent("edit"), &form->Edit);
    EXPECT_EQ(form->Find<TCheckBox>("CHECK"), &form->Check);
    EXPECT_EQ(form->FindComponent("missing"), nullptr);
    // Names are unique within an owner, and Edit is taken. The refused call must leave the old
    // name in place, which the list of names below confirms with "Extra" at the end.
    EXPECT_THROW(extra->SetName("Edit"), EComponentError);
    std::vector<std::string> names;
    for (TComponent* c : form->ComponentList()) names.push_back(c->Name());
    EXPECT_EQ(names, (std::vector<std::string>{"Panel", "Edit", "Check", "Extra"}));
    EXPECT_EQ(form->Edit.Parent(), &form->Panel);
    // ParentForm is found although Edit's direct parent is the panel, not the form.
    EXPECT_EQ(form->Edit.ParentForm(), form);
    EXPECT_EQ(form->ClassName(), "SampleForm");
    EXPECT_TRUE(form->InheritsFrom("TWinControl"));
    delete form;
    EXPECT_TRUE(extraGone);
}

TEST(Components, PropertyRegistryReadsWritesAndDeclaresDefaults) {
    TComponent owner(nullptr);
    TRadioGroup g(&owner);
    // The items must exist before ItemIndex is set: an index beyond the items is cut to the last
    // one, so without them the 1 written below could not stay.
    g.Items().SetCommaText("a,b");
    const PropInfo* idx = g.Class().FindProperty("itemindex");
    ASSERT_NE(idx, nullptr);
    EXPECT_EQ(idx->Kind, TTypeKind::Integer);
    EXPECT_EQ(idx->Default, -1);
    // Property values travel in a variant whose whole-number alternative is int64_t, so the
    // literal is given that type, and std::get must ask for the same one.
    EXPECT_TRUE(g.SetProp("ItemIndex", int64_t(1)));
    EXPECT_EQ(std::get<int64_t>(g.GetProp("ItemIndex")), 1);
    const PropInfo* align = g.Class().FindProperty("Align");
    ASSERT_NE(align, nullptr);
    EXPECT_EQ(align->Kind, TTypeKind::Enumeration);
    EXPECT_EQ(align->OrdinalToText(alClient), "alClient");
    const PropInfo* font = g.Class().FindProperty("Font");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->Kind, TTypeKind::Class);
    // The Font property cannot be replaced, but reading it hands out the control's own font
    // object, as the pointer comparison below shows, so its settings can be changed through that.
    EXPECT_FALSE(font->Writable());
    auto* f = dynamic_cast<TFont*>(std::get<TPersistent*>(g.GetProp("Font")));
    ASSERT_EQ(f, &g.Font());
    // Base properties come first, then the class's own.
    auto all = g.Class().Properties();
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.front()->Name, "Name");
    EXPECT_NE(ClassInfo::FindClass("TStringGrid"), nullptr);
    // An unknown name is reported by the return value, not by an exception.
    EXPECT_FALSE(g.SetProp("NoSuchProperty", int64_t(1)));
}

TEST(StringList, TextCommaTextValuesSortingAndObjects) {
    TStringList l;
    // All three kinds of line end are accepted: CR LF, LF and a single CR. The break at the end
    // closes the line "c" and does not start a fourth, empty one.
    l.SetText("a\r\nb\nc\r");
    EXPECT_EQ(l.Count(), 3);
    EXPECT_EQ(l.Text(), "a\r\nb\r\nc\r\n");
    // The comma at the end stands for a fourth, empty item, and a doubled quote inside quotes is
    // one quote. Writing the list back gives the same text, so neither detail may be lost.
    l.SetCommaText("one,\"two words\",\"say \"\"hi\"\"\",");
    EXPECT_EQ(l.ToVector(), (std::vector<std::string>{"one", "two words", "say \"hi\"", ""}));
    EXPECT_EQ(l.CommaText(), "one,\"two words\",\"say \"\"hi\"\"\",");
    l.Clear();
    l.SetValues("Key", "1");
    // Names are compared without regard to case, so this replaces the existing value instead of
    // adding a second line.
    l.SetValues("key", "2");
    EXPECT_EQ(l.Count(), 1);
    EXPECT_EQ(l.Values("KEY"), "2");
    // Setting an empty value deletes the whole line, so "Key=" cannot be stored this way.
    l.SetValues("Key", "");
    EXPECT_EQ(l.Count(), 0);
    TStringList s;
    s.SetSorted(true);
    s.Add("b");
    s.Add("A");
    s.Add("c");
    s.Add("B");  // duplicate without regard to case: ignored
    EXPECT_EQ(s.ToVector(), (std::vector<std::string>{"A", "b", "c"}));
    EXPECT_EQ(s.IndexOf("C"), 2);
    TObject marker;
    int i = l.AddObject("x", &marker);
    EXPECT_EQ(l.Objects(i), &marker);
    EXPECT_THROW(l.Strings(5), EStringListError);
    int changes = 0;
    l.OnChange = [&](TObject*) { ++changes; };
    // Two additions between BeginUpdate and EndUpdate are reported as one change.
    l.BeginUpdate();
    l.Add("1");
    l.Add("2");
    l.EndUpdate();
    EXPECT_EQ(changes, 1);
}

TEST(Numbers, FloatTextsUseTheGeneralFormatAndReadEitherSeparator) {
    // The expected texts mark the limits of the plain form: 15 digits before the point are written
    // out, 1E15 needs 16 and gets an exponent; 0.00001 is still plain, 1E-6 is not. The sum 0.1 +
    // 0.2 differs from 0.3 only beyond the 15th digit, so it prints as "0.3".
    struct Case {
        double v;
        const char* text;
    };
    for (const Case& c : {Case{0.5, "0.5"}, Case{0, "0"}, Case{-12.25, "-12.25"},
                          Case{1e-6, "1E-6"}, Case{0.00001, "0.00001"}, Case{1.5e20, "1.5E20"},
                          Case{123456789012345.0, "123456789012345"}, Case{1e15, "1E15"},
                          Case{0.1 + 0.2, "0.3"}, Case{7.502442002, "7.502442002"}}) {
        EXPECT_EQ(FloatToStr(c.v), c.text) << c.v;
        EXPECT_EQ(FloatToStr(c.v, 15), c.text) << c.v;
        EXPECT_DOUBLE_EQ(StrToFloat(c.text), std::stod(c.text));
    }
    // The second argument counts significant digits. Nine digits do not fit into 8, so the value
    // is rounded and gets an exponent, while 99999999 just fits. Leading zeros after the point do
    // not count: -0.000123456789 keeps 1235.
    EXPECT_EQ(FloatToStr(123456789, 8), "1.2345679E8");
    EXPECT_EQ(FloatToStr(99999999, 8), "99999999");
    EXPECT_EQ(FloatToStr(-0.000123456789, 4), "-0.0001235");
    EXPECT_DOUBLE_EQ(StrToFloatDef(" 3,75 ", 0), 3.75);
    EXPECT_DOUBLE_EQ(StrToFloatDef("3.7.5", -1), -1);
    EXPECT_DOUBLE_EQ(StrToFloatDef("", -2), -2);
    // Here the 2 counts decimals, not significant digits as in FloatToStr.
    EXPECT_EQ(FloatToStrF(2.345, 2), "2.35");
    EXPECT_EQ(StrToIntDef("0x1F", 0), 31);
    EXPECT_EQ(StrToIntDef("$10", 0), 16);
    // A number followed by other characters is refused as a whole; the leading 12 is not used.
    EXPECT_EQ(StrToIntDef("12abc", -1), -1);
}

class IniFiles : public ::testing::TestWithParam<bool> {};

// Runs with the classic locale and with a global locale whose decimal point is ",".
TEST_P(IniFiles, RoundTripWritesDotsWhateverTheLocale) {
    // Only the decimal point is replaced, and the locale that receives the facet deletes it. With
    // it installed globally, a stream that formats numbers with the default locale would write
    // "125,5", which is what the ini code has to avoid.
    struct Comma : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
    };
    // std::locale::global returns the locale it replaces. It is kept and put back at the end,
    // because the setting holds for the whole process and later tests would otherwise run with the
    // comma.
    std::locale old = std::locale::global(
        GetParam() ? std::locale(std::locale::classic(), new Comma) : std::locale::classic());
    fs::path dir = tempDir(GetParam() ? "comma" : "dot");
    std::string file = (dir / "Settings.ini").string();
    {
        TMemIniFile ini(file);
        ini.WriteString("Tf_main", "caption", "Messung \xFC");
        ini.WriteInteger("Tf_main", "top", -12);
        ini.WriteBool("Tf_main", "cb_checked", true);
        ini.WriteFloat("HardwareParameter", "PRF_Time", 125.5);
        ini.WriteFloat("HardwareParameter", "Tiny", 1e-6);
        EXPECT_FALSE(fs::exists(file));  // memory ini: nothing before UpdateFile
        ASSERT_TRUE(ini.UpdateFile());
    }
    // Binary mode keeps the line ends as stored, since the search below includes the "\r\n".
    std::ifstream in(file, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    // The raw text is searched because reading the value back would not prove anything about the
    // separator: the reader accepts "125,5" as well.
    EXPECT_NE(text.find("PRF_Time=125.5\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Tiny=1E-6"), std::string::npos);
    EXPECT_NE(text.find("caption=Messung \xFC"), std::string::npos);

    TIniFile ini(file);
    // Sections and keys are found without regard to case, and the byte \xFC comes back unchanged.
    EXPECT_EQ(ini.ReadString("TF_MAIN", "Caption", ""), "Messung \xFC");
    EXPECT_EQ(ini.ReadInteger("Tf_main", "top", 0), -12);
    EXPECT_TRUE(ini.ReadBool("Tf_main", "cb_checked", false));
    EXPECT_DOUBLE_EQ(ini.ReadFloat("HardwareParameter", "PRF_Time", 0), 125.5);
    EXPECT_DOUBLE_EQ(ini.ReadFloat("HardwareParameter", "Missing", 7.25), 7.25);
    // TIniFile writes through; a comma value written by someone else is read too.
    ini.WriteString("HardwareParameter", "Gain", "5,92");
    TMemIniFile again(file);
    EXPECT_DOUBLE_EQ(again.ReadFloat("HardwareParameter", "Gain", 0), 5.92);
    EXPECT_EQ(again.ReadInteger("HardwareParameter", "Gain", 3), 3);  // not an integer
    TStringList keys, sections;
    again.ReadSection("HardwareParameter", keys);
    again.ReadSections(sections);
    // Keys and sections are listed in the order in which they were first written, with the late
    // "Gain" at the end.
    EXPECT_EQ(keys.ToVector(), (std::vector<std::string>{"PRF_Time", "Tiny", "Gain"}));
    EXPECT_EQ(sections.ToVector(), (std::vector<std::string>{"Tf_main", "HardwareParameter"}));
    again.EraseSection("Tf_main");
    again.DeleteKey("HardwareParameter", "Tiny");
    EXPECT_FALSE(again.SectionExists("Tf_main"));
    EXPECT_FALSE(again.ValueExists("HardwareParameter", "Tiny"));
    // The folder is removed while the deletions above are still only in memory, so the UpdateFile
    // that follows has something to write and nowhere to put it.
    fs::remove_all(dir);
    EXPECT_THROW(again.UpdateFile(), EIniFileError);  // its folder is gone
    std::locale::global(old);
}
INSTANTIATE_TEST_SUITE_P(Locales, IniFiles, ::testing::Values(false, true));

TEST(Canvas, BitmapsRecordWhatIsDrawnOnThem) {
    TBitmap b;
    b.SetSize(50, 20);
    b.Canvas().Pen().Color = clRed;
    b.Canvas().MoveTo(0, 0);
    b.Canvas().LineTo(49, 19);
    b.Canvas().TextOut(2, 2, "Hi");
    ASSERT_EQ(b.Ops().size(), 2u);
    // Setting the pen and MoveTo record nothing, so the line is the first operation. It carries
    // the pen's colour at the time of drawing.
    EXPECT_EQ(b.Ops()[0].kind, CanvasOp::Line);
    EXPECT_EQ(b.Ops()[0].penColor, clRed);
    EXPECT_EQ(b.Ops()[1].text, "Hi");
    b.Canvas().Brush().Color = clWhite;
    b.Canvas().FillRect(Rect(0, 0, 50, 20));  // covers everything: earlier drawing dropped
    EXPECT_EQ(b.Ops().size(), 1u);
}

TEST(Canvas, TurnedFontsReachTheTextOpsAndMoveThePenAlongTheirBaseLine) {
    TBitmap b;
    b.SetSize(100, 100);
    TCanvas& c = b.Canvas();
    // Measured before the font is turned; the expected end positions of the pen below, upwards and
    // to the right, are both computed from it.
    const int width = c.TextWidth("Flow");
    ASSERT_GT(width, 0);
    TFont turned;
    // Orientation counts tenths of a degree, so 900 is a quarter turn and the text runs upwards:
    // the pen ends at 80 - width with x unchanged.
    turned.SetOrientation(900);
    EXPECT_FALSE(turned == c.Font());
    c.Font().Assign(turned);  // differs in the turn only: still copied
    EXPECT_EQ(c.Font().Orientation(), 900);
    c.TextOut(10, 80, "Flow");
    c.TextRect(Rect(0, 0, 50, 50), 5, 45, "Up");
    ASSERT_EQ(b.Ops().size(), 2u);
    EXPECT_EQ(b.Ops()[0].fontOrientation, 900);
    EXPECT_EQ(b.Ops()[1].fontOrientation, 900);
    // The op keeps the unturned cell at the start point; the pen ends above it.
    EXPECT_EQ(b.Ops()[0].r, Bounds(10, 80, width, c.TextHeight("Flow")));
    EXPECT_EQ(c.PenPos(), (TPoint{10, 80 - width}));
    c.Font().SetOrientation(0);
    c.TextOut(10, 80, "Flow");
    EXPECT_EQ(b.Ops().back().fontOrientation, 0);
    EXPECT_EQ(c.PenPos(), (TPoint{10 + width, 80}));
}

TEST(Canvas, AFontCopiedFromAControlReportsItsChangesToItsOwnOwnerOnly) {
    TFont control, canvas;
    int controlChanges = 0, canvasChanges = 0;
    control.ChangeHook = [&] { ++controlChanges; };
    canvas.ChangeHook = [&] { ++canvasChanges; };
    control.SetSize(12);
    // Setting the size has called the control's hook; the count starts again here so that the
    // later zeros speak only about the copies.
    controlChanges = 0;
    canvas = control;  // as a cell drawing handler sets its canvas up
    EXPECT_EQ(canvas.Size(), 12);
    EXPECT_EQ(canvasChanges, 1);
    // If the assignment above had copied the hook along with the font's settings, this change
    // would be counted for the control. Three changes for the canvas, two assignments and this
    // one, and none for the control show that each font keeps its own hook.
    canvas.SetStyle(fsBold);
    canvas = control;
    EXPECT_EQ(canvasChanges, 3);
    EXPECT_EQ(controlChanges, 0);
    TFont copy(control);
    copy.SetColor(clRed);
    EXPECT_EQ(controlChanges, 0);
    EXPECT_EQ(copy.Size(), 12);
}

// A held automatic range: frames that move inside it keep it (the axes stay as they are); data
// beyond it, or spanning less than half of it, take the range again, out to whole steps.
TEST(Scope, HeldAutoRangeFollowsFramesOnlyWhenTheyLeaveIt) {
    TComponent owner(nullptr);
    TScope s(&owner);
    TScopeChannel& c = s.AddChannel("I", clBlue);
    s.XAxis().SetAutoScale(true);
    s.YAxis().SetAutoScale(true);
    s.SetAutoRangeHeld(true);
    struct Case {
        std::vector<double> y;
        double y0, y1;  // the shown range afterwards
    };
    // The order of the cases matters, because each starts from the range the one before left. In
    // the fourth, -2 .. 3 spans 5, a margin of 0.25 gives -2.25 .. 3.25, and whole steps of 1 make
    // it -3 .. 4. The fifth spans 1, less than half of that 7, so the range shrinks.
    const Case cases[] = {
        {{-2.0, 0.3, 2.0}, -2.5, 2.5},   // taken: -2.2 .. 2.2 out to steps of 0.5
        {{-1.9, 0.1, 1.7}, -2.5, 2.5},   // inside: held
        {{-2.1, 0.0, 2.1}, -2.5, 2.5},   // still inside
        {{-2.0, 0.0, 3.0}, -3.0, 4.0},   // beyond: taken again, in steps of 1
        {{-0.5, 0.0, 0.5}, -0.6, 0.6},   // less than half of it: taken again
        {{-0.4, 0.0, 0.45}, -0.6, 0.6},  // inside the new one
    };
    for (const Case& k : cases) {
        c.SetData(k.y);
        double x0, x1, y0, y1;
        s.ShownRange(x0, x1, y0, y1);
        s.ShownRange(x0, x1, y0, y1);  // asking again changes nothing
        EXPECT_EQ(x0, 0);
        // The x range is the point indexes 0 to 2, without the margin that the y range gets.
        EXPECT_EQ(x1, 2.0);
        EXPECT_NEAR(y0, k.y0, 1e-9) << k.y.back();
        EXPECT_NEAR(y1, k.y1, 1e-9) << k.y.back();
        double d0, d1, e0, e1;
        ASSERT_TRUE(s.DataRange(d0, d1, e0, e1));
        EXPECT_LE(y0, e0);  // every point shows
        EXPECT_GE(y1, e1);
    }
    // Not held: the data's own range with its margin, frame by frame.
    s.SetAutoRangeHeld(false);
    // The data spans 2 and the margin is a twentieth of that on each side, so -1.1 .. 1.1, with no
    // rounding out to steps.
    c.SetData(std::vector<double>{-1, 1});
    double x0, x1, y0, y1;
    s.ShownRange(x0, x1, y0, y1);
    EXPECT_NEAR(y0, -1.1, 1e-9);
    EXPECT_NEAR(y1, 1.1, 1e-9);
    // A fixed axis ignores what was held.
    s.SetAutoRangeHeld(true);
    s.YAxis().SetAutoScale(false);
    s.YAxis().SetRange(0, 10);
    s.ShownRange(x0, x1, y0, y1);
    EXPECT_EQ(y0, 0);
    EXPECT_EQ(y1, 10);
}

TEST(Scope, ChannelsRollAxesAutoScaleAndZoom) {
    TComponent owner(nullptr);
    TScope s(&owner);
    TScopeChannel& c = s.AddChannel("Bubble", clRed);
    c.SetMaxPoints(3);
    for (double y : {1.0, 2.0, 3.0, 4.0}) c.AddPoint(y);
    ASSERT_EQ(c.Count(), 3u);
    // Indexes go on counting when old points are dropped: the remaining points keep x = 1, 2, 3
    // and are not renumbered from 0.
    EXPECT_EQ(c.XAt(0), 1.0);  // the first point rolled out
    EXPECT_EQ(c.YAt(2), 4.0);
    double x0, x1, y0, y1;
    s.ShownRange(x0, x1, y0, y1);
    EXPECT_EQ(x0, 1.0);
    EXPECT_EQ(x1, 3.0);
    EXPECT_LT(y0, 2.0);
    EXPECT_GT(y1, 4.0);
    // Setting a range is enough to end automatic scaling on this axis; until here the y range had
    // a margin around 2 .. 4.
    s.YAxis().SetRange(0, 10);
    s.ShownRange(x0, x1, y0, y1);
    EXPECT_EQ(y0, 0);
    EXPECT_EQ(y1, 10);
    // The arguments are the two x values, then the two y values. The x pair is given in reverse,
    // and the shown range must still start at the smaller one, 1.
    s.ZoomTo(2, 1, 5, 6);
    s.ShownRange(x0, x1, y0, y1);
    EXPECT_EQ(x0, 1);
    EXPECT_EQ(y1, 6);
    s.ZoomReset();
    uint64_t v = s.Version();
    c.SetXYData(std::vector<double>{0, 1}, std::vector<double>{5, 6});
    EXPECT_GT(s.Version(), v);
    EXPECT_TRUE(c.IsXY());
    // The same points again leave nothing to draw; one value changed, a NaN, or the same
    // values as index points do.
    v = s.Version();
    const float fx[] = {0, 1}, fy[] = {5, 6};
    // Floats are compared by value with the stored points, so the other element type makes no
    // difference and the version stays.
    c.SetXYData(fx, fy, 2);
    EXPECT_EQ(s.Version(), v);
    c.SetXYData(std::vector<double>{0, 1}, std::vector<double>{5, 7});
    EXPECT_GT(s.Version(), v);
    v = s.Version();
    c.SetXYData(std::vector<double>{0, 1}, std::vector<double>{5, std::nan("")});
    EXPECT_GT(s.Version(), v);
    v = s.Version();
    // The same points as before still count as a change, because a NaN is not equal to itself.
    c.SetXYData(std::vector<double>{0, 1}, std::vector<double>{5, std::nan("")});
    EXPECT_GT(s.Version(), v);
    v = s.Version();
    c.SetData(std::vector<double>{5, 7});
    EXPECT_GT(s.Version(), v);
    EXPECT_FALSE(c.IsXY());
    c.SetXYData(std::vector<double>{0, 1}, std::vector<double>{5, 6});

    TWaterfall w(&owner);
    w.SetRows(4);
    w.SetMaxColumns(2);
    w.SetScale(0, 1);
    // The columns start with 0, 1 and 2. Only two are kept, so the first is dropped and Column(0)
    // is the one that starts with 1.
    for (int i = 0; i < 3; ++i) w.AddColumn(std::vector<double>{double(i), 0, 0, 1});
    EXPECT_EQ(w.ColumnCount(), 2);
    EXPECT_EQ(w.Column(0)[0], 1.0f);
    // Values outside the scale 0 .. 1 take the colour of the nearer end: black below, red above.
    EXPECT_EQ(w.ColorOf(-5), clBlack);
    EXPECT_EQ(w.ColorOf(5), clRed);
}
