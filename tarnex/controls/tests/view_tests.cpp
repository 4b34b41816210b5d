#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "forms.h"
#include "program_folder.h"
#include "test_util.h"
#include "uc_collapse.h"
#include "uc_ev.h"
#include "uc_navi.h"
#include "uc_values.h"
#include "ui_qt.h"

using namespace ui;

namespace {

// A panel of the own controls, shown through the Qt view.
class TfPanel : public TForm {
  public:
    explicit TfPanel(TComponent* owner) : TForm(owner) {
        SetName("f_panel");
        SetCaption("Controls");
        SetBounds(0, 0, 420, 330);
        SetColor(clWhite);
        ev = put<Tev>("ev1", 10, 10, 300, 24);
        ev->settext("Gain");
        ev->setsingle(1, 100);
        ev->setinteger(3, 2);
        ev->setsingle(3, 12.5);
        evp = put<Tevp>("evp1", 10, 40, 300, 24);
        evp->settext("Probe A/B");
        evp->setsingle(3, 50);
        evp->setbool(2, true);
        evp->setvalue(1, 3);
        evp->setvalue(2, 4);
        sv = put<Tsv>("sv1", 10, 72, 300, 24);
        sv->settext(0, "Flow");
        sv->settext(1, "12.4");
        sv->settext(2, "ml/s");
        sv->setcolor(2, clYellow);
        mcb = put<Tmcb>("mcb1", 10, 102, 120, 22);
        mcb->set_checked(true);
        bp = put<Tbp>("bp1", 140, 100, 100, 26);
        bp->SetCaption("Hold");
        bp->set_checked(true);
        sw = put<Tbswitch>("sw1", 250, 100, 100, 26);
        sw->SetCaption("Scope");
        sw->show_checked();
        fb = put<Tfbutton>("fb1", 10, 132, 100, 26);
        fb->SetCaption("Start");
        cp = put<Tcp>("cp1", 10, 166, 300, 80);
        cp->Setheadercaption("Details");
        navi = put<TNavi>("navi1", 10, 260, 200, 20);
        navi->SetAlign(alNone);
        navi->SetBounds(10, 260, 200, 20);
        vl = put<TVerticalLabel>("vl1", 330, 10, 20, 100);
        vl->SetCaption("Vertical");
    }
    Tev* ev;
    Tevp* evp;
    Tsv* sv;
    Tmcb* mcb;
    Tbp* bp;
    Tbswitch* sw;
    Tfbutton* fb;
    Tcp* cp;
    TNavi* navi;
    TVerticalLabel* vl;

  private:
    template <class T>
    T* put(const char* name, int l, int t, int w, int h) {
        T* c = new T(this);
        c->SetName(name);
        c->SetParent(this);
        c->SetBounds(l, t, w, h);
        return c;
    }
};

TEST(ControlsView, APanelOfTheControlsRendersToPng) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ui_qt::install();
    TempDir dir;
    auto* f = new TfPanel(nullptr);
    f->Show();
    Application::ProcessMessages();
    EXPECT_NE(ui_qt::widgetOf(f->ev->edit), nullptr);
    const std::string png = dir.file("controls.png");
    ASSERT_TRUE(f->SaveToPng(png));
    QImage img(QString::fromStdString(png));
    ASSERT_FALSE(img.isNull());
    EXPECT_GE(img.width(), 400);
    std::set<QRgb> colours;
    for (int y = 0; y < img.height(); y += 3)
        for (int x = 0; x < img.width(); x += 3) colours.insert(img.pixel(x, y));
    EXPECT_GT(colours.size(), 8u);  // not blank
    for (const std::string& c : ui_qt::clippedCaptions(f)) ADD_FAILURE() << c;
    // The vertical label's text reads upwards: its ink is taller than wide.
    QWidget* vl = ui_qt::widgetOf(f->vl);
    ASSERT_NE(vl, nullptr);
    const QRect area(vl->mapTo(ui_qt::widgetOf(f), QPoint(0, 0)), vl->size());
    QRect ink;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (QColor(img.pixel(x, y)).lightness() < 128) ink |= QRect(x, y, 1, 1);
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_GT(ink.height(), 2 * ink.width());
    // Kept beside the test programs for a look.
    std::error_code ec;
    std::filesystem::copy_file(png,
                               mvtest::programFolder().parent_path() / "tarnex_controls_panel.png",
                               std::filesystem::copy_options::overwrite_existing, ec);
    f->Hide();
    Free(f);
    ui_qt::uninstall();
}

}  // namespace
