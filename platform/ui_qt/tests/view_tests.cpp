// The Qt view offscreen: a form with every control kind, both directions of sync, timers
// through the Qt loop and the form's PNG.
#include <gtest/gtest.h>
#include <qcustomplot.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QEventLoop>
#include <QFontInfo>
#include <QImage>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPaintEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <thread>
#include <tuple>

#include "ui.h"
#include "ui_qt.h"

namespace fs = std::filesystem;
using namespace ui;

namespace {

class SampleForm : public TForm {
  public:
    explicit SampleForm(TComponent* owner) : TForm(owner) {
        SetName("SampleForm");
        SetCaption("Sample \xB5s");
        SetBounds(40, 40, 640, 480);
        Menu.SetName("Menu");
        File.SetCaption("&File");
        Exit.SetCaption("E&xit");
        Exit.SetShortCut(TextToShortCut("Ctrl+Q"));
        File.Add(&Exit);
        Line.SetCaption("-");
        File.Add(&Line);
        Menu.Items().Add(&File);
        SetMenu(&Menu);

        Top.SetParent(this);
        Top.SetHeight(60);
        Top.SetAlign(alTop);
        Top.SetCaption("Timing");
        Name.SetParent(&Top);
        Name.SetBounds(8, 8, 120, 21);
        Check.SetParent(&Top);
        Check.SetBounds(140, 8, 120, 17);
        Check.SetCaption("Receiver Enabled");
        Ok.SetParent(&Top);
        Ok.SetBounds(280, 8, 75, 25);
        Ok.SetCaption("OK");
        Html.SetParent(&Top);
        Html.SetBounds(370, 8, 200, 17);
        Html.SetCaption("<b>bold</b> <font color=\"#FF0000\">red</font>");

        Status.SetParent(this);
        Status.AddPanel().SetText("Ready");
        Status.AddPanel().SetWidth(200);

        Pages.SetParent(this);
        Pages.SetAlign(alClient);
        Sheet1.SetCaption("Controls");
        Sheet1.SetPageControl(&Pages);
        Sheet2.SetCaption("Scope");
        Sheet2.SetPageControl(&Pages);

        Group.SetParent(&Sheet1);
        Group.SetBounds(8, 8, 150, 90);
        Group.SetCaption("Mode");
        Group.Items().SetCommaText("PW,CW,Off");
        Group.SetItemIndex(0);
        Combo.SetParent(&Sheet1);
        Combo.SetBounds(170, 8, 120, 21);
        Combo.SetStyle(csDropDownList);
        Combo.Items().SetCommaText("1,2,4,8");
        List.SetParent(&Sheet1);
        List.SetBounds(300, 8, 100, 80);
        List.Items().SetCommaText("A,B,C");
        Spin.SetParent(&Sheet1);
        Spin.SetBounds(170, 40, 80, 21);
        Spin.SetMaxValue(125);
        Spin.SetMinValue(1);
        FSpin.SetParent(&Sheet1);
        FSpin.SetBounds(260, 100, 90, 21);
        FSpin.SetMinValue(-5);
        FSpin.SetMaxValue(5);
        Track.SetParent(&Sheet1);
        Track.SetBounds(8, 110, 150, 30);
        Progress.SetParent(&Sheet1);
        Progress.SetBounds(8, 150, 150, 16);
        Progress.SetPosition(60);
        Memo.SetParent(&Sheet1);
        Memo.SetBounds(410, 8, 180, 80);
        Memo.Lines().Add("line 1");
        Grid.SetParent(&Sheet1);
        Grid.SetBounds(8, 180, 300, 120);
        Grid.SetCells(1, 1, "3.5");
        Grid.OnDrawCell = [this](TObject*, int, int, TRect r, TGridDrawState) {
            Grid.Canvas().Brush().Color = clYellow;
            Grid.Canvas().FrameRect(r);
        };
        Paint.SetParent(&Sheet1);
        Paint.SetBounds(320, 180, 100, 100);
        Paint.OnPaint = [this](TObject*) {
            Paint.Canvas().Brush().Color = clNavy;
            Paint.Canvas().FillRect(Rect(0, 0, 100, 100));
            Paint.Canvas().Pen().Color = clYellow;
            Paint.Canvas().MoveTo(0, 0);
            Paint.Canvas().LineTo(99, 99);
            ++paints;
        };
        Image.SetParent(&Sheet1);
        Image.SetBounds(430, 180, 60, 60);
        Image.Canvas().Brush().Color = clLime;
        Image.Canvas().FillRect(Rect(0, 0, 60, 60));
        Date.SetParent(&Sheet1);
        Date.SetBounds(430, 250, 120, 21);
        Up.SetParent(&Sheet1);
        Up.SetBounds(560, 250, 17, 25);
        Speed.SetParent(&Sheet1);
        Speed.SetBounds(500, 180, 23, 22);
        Speed.SetCaption("S");
        Bar.SetParent(&Sheet1);
        Tool.SetParent(&Bar);
        Tool.SetCaption("T");

        Scope.SetParent(&Sheet2);
        Scope.SetAlign(alClient);
        TScopeChannel& ch = Scope.AddChannel("Doppler", clRed);
        for (int i = 0; i < 200; ++i) ch.AddPoint(std::sin(i / 10.0));
        Scope.AddCursor(ckVertical, 50, clBlue);
        Water.SetParent(&Sheet1);
        Water.SetBounds(8, 310, 200, 60);
        Water.SetRows(16);
        Water.SetScale(0, 1);
        for (int c = 0; c < 50; ++c) {
            std::vector<double> col(16);
            for (int r = 0; r < 16; ++r) col[size_t(r)] = ((r + c) % 16) / 15.0;
            Water.AddColumn(col);
        }
    }
    TMainMenu Menu{this};
    TMenuItem File{this}, Exit{this}, Line{this};
    TPanel Top{this};
    TEdit Name{this};
    TCheckBox Check{this};
    TButton Ok{this};
    THtmlLabel Html{this};
    TStatusBar Status{this};
    TPageControl Pages{this};
    TTabSheet Sheet1{this}, Sheet2{this};
    TRadioGroup Group{this};
    TComboBox Combo{this};
    TListBox List{this};
    TSpinEdit Spin{this};
    TFloatSpinEdit FSpin{this};
    TTrackBar Track{this};
    TProgressBar Progress{this};
    TMemo Memo{this};
    TStringGrid Grid{this};
    TPaintBox Paint{this};
    TImage Image{this};
    TDateTimePicker Date{this};
    TUpDown Up{this};
    TSpeedButton Speed{this};
    TToolBar Bar{this};
    TToolButton Tool{this};
    TScope Scope{this};
    TWaterfall Water{this};
    int paints = 0;
};

class QtView : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ui_qt::install();
    }
    void SetUp() override {
        Responder::Reset();
        Application::ResetTerminated();
    }
};

}  // namespace

TEST_F(QtView, AShownFormGetsWidgetsThatFollowTheModelBothWays) {
    SampleForm f(nullptr);
    f.Show();
    Application::ProcessMessages();
    auto* edit = qobject_cast<QLineEdit*>(ui_qt::widgetOf(&f.Name));
    auto* check = qobject_cast<QCheckBox*>(ui_qt::widgetOf(&f.Check));
    auto* combo = qobject_cast<QComboBox*>(ui_qt::widgetOf(&f.Combo));
    ASSERT_NE(edit, nullptr);
    ASSERT_NE(check, nullptr);
    ASSERT_NE(combo, nullptr);
    EXPECT_TRUE(ui_qt::widgetOf(&f)->isVisible());
    EXPECT_EQ(ui_qt::widgetOf(&f)->windowTitle(), QString::fromUtf8("Sample µs"));
    // A "-" item is a bare separator: the style would print a separator's text beside its line.
    int separators = 0;
    for (QMenu* m : ui_qt::widgetOf(&f)->findChildren<QMenu*>())
        for (QAction* a : m->actions())
            if (a->isSeparator()) {
                ++separators;
                EXPECT_TRUE(a->text().isEmpty()) << a->text().toStdString();
            }
    EXPECT_GE(separators, 1);
    // Every control has its widget.
    for (TComponent* c : f.ComponentList()) {
        if (auto* ctl = dynamic_cast<TControl*>(c)) {
            EXPECT_NE(ui_qt::widgetOf(ctl), nullptr) << c->ClassName();
        }
    }

    // Typing reaches the model and raises its events.
    int changes = 0;
    f.Name.OnChange = [&](TObject*) { ++changes; };
    edit->setFocus();
    QTest::keyClicks(edit, "12,5");
    EXPECT_EQ(f.Name.Text(), "12,5");
    EXPECT_EQ(changes, 4);
    // A float spin edit takes a number as it is typed, and nothing that cannot become one.
    auto* fspin = qobject_cast<QDoubleSpinBox*>(ui_qt::widgetOf(&f.FSpin));
    ASSERT_NE(fspin, nullptr);
    QLineEdit* fline = fspin->findChild<QLineEdit*>();
    ASSERT_NE(fline, nullptr);
    const struct {
        const char* typed;
        const char* shown;
    } numbers[] = {{"0.1.5", "0.15"}, {"-2,5", "-2,5"}, {"1a2", "12"}, {"3.25", "3.25"}};
    for (const auto& n : numbers) {
        fline->setFocus();
        fline->selectAll();
        QTest::keyClick(fline, Qt::Key_Delete);
        QTest::keyClicks(fline, n.typed);
        EXPECT_EQ(f.FSpin.Text(), n.shown) << n.typed;
    }
    int clicks = 0;
    f.Check.OnClick = [&](TObject*) { ++clicks; };
    QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(5, check->height() / 2));
    EXPECT_TRUE(f.Check.Checked());
    EXPECT_EQ(clicks, 1);
    combo->activated(2);
    EXPECT_EQ(f.Combo.ItemIndex(), 2);

    // Model changes reach the widgets.
    f.Name.SetText("\xB5s");
    EXPECT_EQ(edit->text(), QString::fromUtf8("µs"));
    f.Check.SetChecked(false);
    EXPECT_EQ(check->checkState(), Qt::Unchecked);
    f.Combo.SetItemIndex(7);
    EXPECT_EQ(combo->currentIndex(), -1);
    f.Name.SetBounds(10, 12, 140, 23);
    EXPECT_EQ(edit->geometry(), QRect(10, 12, 140, 23));
    f.Name.SetEnabled(false);
    EXPECT_FALSE(edit->isEnabled());
    f.Grid.SetCells(2, 2, "x");
    auto* grid = qobject_cast<QTableView*>(ui_qt::widgetOf(&f.Grid));
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->model()->index(2, 2).data().toString(), "x");

    // A control added to the shown form gets its widget; a freed one loses it.
    auto* late = new TLabel(&f);
    late->SetParent(&f.Top);
    late->SetCaption("late");
    auto* lateWidget = qobject_cast<QLabel*>(ui_qt::widgetOf(late));
    ASSERT_NE(lateWidget, nullptr);
    EXPECT_EQ(lateWidget->text(), "late");
    delete late;
    EXPECT_EQ(ui_qt::widgetOf(late), nullptr);

    // Closing the window goes through the model.
    bool asked = false;
    f.OnCloseQuery = [&](TObject*, bool& can) {
        asked = true;
        can = true;
    };
    ui_qt::widgetOf(&f)->close();
    Application::WaitFor([&] { return !f.Visible(); }, 2000);
    EXPECT_TRUE(asked);
    EXPECT_FALSE(ui_qt::widgetOf(&f)->isVisible());
}

TEST_F(QtView, AListItemDoubleClickReachesTheModelWithItsIndex) {
    SampleForm f(nullptr);
    std::vector<int> clicked;
    f.List.OnItemDblClick = [&](TObject* sender, int index) {
        EXPECT_EQ(sender, &f.List);
        clicked.push_back(index);
    };
    f.Show();
    Application::ProcessMessages();
    auto* list = qobject_cast<QListWidget*>(ui_qt::widgetOf(&f.List));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 3);
    emit list->itemDoubleClicked(list->item(2));
    f.List.SetEnabled(false);
    emit list->itemDoubleClicked(list->item(1));
    EXPECT_EQ(clicked, std::vector<int>{2});
    f.Hide();
}

TEST_F(QtView, TimersAndPostedCallsRunFromTheQtLoop) {
    TComponent owner(nullptr);
    TTimer t(&owner);
    t.SetInterval(10);
    int ticks = 0;
    std::atomic<bool> posted{false};
    // The worker may start late on a loaded machine: the loop ends once both have run.
    t.OnTimer = [&](TObject*) {
        if (++ticks >= 3 && posted) Application::Terminate();
    };
    std::thread worker([&] { Application::Queue([&] { posted = true; }); });
    QTimer::singleShot(60000, [] { QCoreApplication::quit(); });  // a stuck loop fails, never hangs
    Application::Run();
    worker.join();
    EXPECT_GE(ticks, 3);
    EXPECT_TRUE(posted);
}

TEST_F(QtView, AShownFormIsWrittenAsANonBlankPng) {
    SampleForm f(nullptr);
    f.Show();
    f.Pages.SetActivePageIndex(0);
    Application::ProcessMessages();
    fs::path dir = fs::temp_directory_path() / ("ui_qt_png_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::string file = (dir / "SampleForm.png").string();
    ASSERT_TRUE(f.SaveToPng(file));
    QImage img(QString::fromStdString(file));
    ASSERT_FALSE(img.isNull());
    EXPECT_GE(img.width(), 640);
    std::set<QRgb> colours;
    for (int y = 0; y < img.height(); y += 3)
        for (int x = 0; x < img.width(); x += 3) colours.insert(img.pixel(x, y));
    EXPECT_GT(colours.size(), 20u);
    EXPECT_GT(f.paints, 0);
    // The paint box drew its navy background where it lies.
    QPoint at = ui_qt::widgetOf(&f.Paint)->mapTo(ui_qt::widgetOf(&f), QPoint(50, 20));
    EXPECT_EQ(QColor(img.pixel(at)), QColor(0, 0, 128));
    f.Pages.SetActivePageIndex(1);
    ASSERT_TRUE(f.SaveToPng((dir / "Scope.png").string()));
    f.Hide();
    EXPECT_FALSE(f.SaveToPng((dir / "Hidden.png").string()));
    if (!std::getenv("UI_QT_KEEP_PNG")) fs::remove_all(dir);
}

TEST_F(QtView, DialogsWithoutAScriptedAnswerAreQtDialogs) {
    // A scripted answer still wins with the view installed.
    Responder::PushResult(mrYes);
    EXPECT_EQ(MessageDlg("Start measurement?", mtConfirmation, mbYesNo), mrYes);
    // Otherwise a real message box appears; press its No button.
    QTimer::singleShot(50, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
                box->button(QMessageBox::No)->click();
    });
    EXPECT_EQ(MessageDlg("Really?", mtWarning, mbYesNo), mrNo);
    auto shown = Responder::Shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].request.caption, "Warning");
    EXPECT_EQ(shown[1].answer.result, mrNo);
    // An input box is wide enough for its whole caption in the title bar; OK takes the text.
    int titleWidth = 0, boxWidth = 0;
    QTimer::singleShot(50, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QInputDialog*>(w); box && box->isVisible()) {
                QFont bold = box->font();
                bold.setBold(true);
                titleWidth = QFontMetrics(bold).horizontalAdvance(box->windowTitle());
                boxWidth = box->width();
                box->setTextValue("2");
                box->accept();
            }
    });
    EXPECT_EQ(InputBox("Select Connector", "Connector (1 or 2): ", "0"), "2");
    EXPECT_GT(titleWidth, 0);
    EXPECT_GE(boxWidth, titleWidth + 100);
}

TEST_F(QtView, AModalFormRunsUntilItsButtonSetsTheResult) {
    TForm f(nullptr);
    f.SetCaption("Modal");
    TButton ok(&f);
    ok.SetParent(&f);
    ok.SetModalResult(mrOk);
    QTimer::singleShot(50, [&] {
        if (auto* b = qobject_cast<QPushButton*>(ui_qt::widgetOf(&ok))) b->click();
    });
    QTimer::singleShot(5000, [&] { f.SetModalResult(mrAbort); });
    EXPECT_EQ(f.ShowModal(), mrOk);
    EXPECT_FALSE(f.Visible());
}

namespace {

// A form holding one scope with three channels.
class ScopeForm : public TForm {
  public:
    explicit ScopeForm(TComponent* owner) : TForm(owner) {
        SetBounds(0, 0, 400, 300);
        Scope.SetParent(this);
        Scope.SetAlign(alClient);
        Scope.SetShowLegend(true);
        Scope.SetChannelCount(3);
        for (int i = 0; i < 3; ++i)
            for (int k = 0; k < 50; ++k) Scope.Channels(i).AddPoint(100.0 * i + k);
        Scope.YAxis().SetTitle("Velocity");
    }
    QCustomPlot* Plot() { return qobject_cast<QCustomPlot*>(ui_qt::widgetOf(&Scope)); }
    TScope Scope{this};
};

// A scope form of the given size showing its first channel alone, without a legend, over
// axes that keep the ranges they are given.
void oneChannel(ScopeForm& f, int width, int height) {
    f.SetBounds(0, 0, width, height);
    f.Scope.SetShowLegend(false);
    f.Scope.Channels(1).SetVisible(false);
    f.Scope.Channels(2).SetVisible(false);
    f.Scope.XAxis().SetAutoScale(false);
    f.Scope.YAxis().SetAutoScale(false);
}

// Pixels of the plot as shown that differ (by more than `levels` in a colour) from the plot
// with its first graph drawn by QCustomPlot's own graph class instead.
int differingFromPlainGraph(QCustomPlot* plot, int levels) {
    plot->replot();
    const QImage ours = plot->grab().toImage();
    QCPGraph* own = plot->graph(0);
    auto* plain = new QCPGraph(own->keyAxis(), own->valueAxis());
    plain->setData(own->data());
    plain->setPen(own->pen());
    plain->setLineStyle(own->lineStyle());
    plain->setScatterStyle(own->scatterStyle());
    plain->setLayer(own->layer());
    own->setVisible(false);
    plot->replot();
    const QImage theirs = plot->grab().toImage();
    own->setVisible(true);
    plot->removeGraph(plain);
    plot->replot();
    if (ours.size() != theirs.size()) return -1;
    int differing = 0;
    for (int y = 0; y < ours.height(); ++y)
        for (int x = 0; x < ours.width(); ++x) {
            const QColor a(ours.pixel(x, y)), b(theirs.pixel(x, y));
            differing += std::abs(a.red() - b.red()) > levels ||
                         std::abs(a.green() - b.green()) > levels ||
                         std::abs(a.blue() - b.blue()) > levels;
        }
    return differing;
}

std::vector<QString> legendNames(QCustomPlot* plot) {
    std::vector<QString> names;
    for (int i = 0; i < plot->legend->itemCount(); ++i)
        if (auto* it = qobject_cast<QCPPlottableLegendItem*>(plot->legend->item(i)))
            names.push_back(it->plottable()->name());
    return names;
}

// A label that draws its caption itself, turned by `turn` tenths of a degree.
class TurnedLabel : public TLabel {
  public:
    using TLabel::TLabel;
    bool PaintsCaption() const override { return true; }
    int turn = 900;

  protected:
    void Paint() override {
        Canvas().Font().SetSize(14);
        Canvas().Font().SetOrientation(turn);
        Canvas().Brush().Style = bsClear;
        Canvas().TextOut(2, turn ? Height() - 2 : 2, Caption());
    }
};

// The box around the dark pixels of a control in the image of its form.
QRect inkBox(const QImage& img, TForm& f, TControl& c) {
    QWidget* w = ui_qt::widgetOf(&c);
    const QRect area(w->mapTo(ui_qt::widgetOf(&f), QPoint(0, 0)), w->size());
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (QColor(img.pixel(x, y)).lightness() < 100) box |= QRect(x, y, 1, 1);
    return box;
}

}  // namespace

TEST_F(QtView, TheScopeLegendListsOnlyVisibleChannelsInTheirOrder) {
    ScopeForm f(nullptr);
    f.Scope.Channels(1).SetVisible(false);
    f.Show();
    Application::ProcessMessages();
    QCustomPlot* plot = f.Plot();
    ASSERT_NE(plot, nullptr);
    EXPECT_EQ(legendNames(plot), (std::vector<QString>{"Channel 0", "Channel 2"}));
    f.Scope.Channels(1).SetVisible(true);
    f.Scope.Channels(0).SetVisible(false);
    Application::ProcessMessages();
    EXPECT_EQ(legendNames(plot), (std::vector<QString>{"Channel 1", "Channel 2"}));
    f.Scope.Channels(0).SetVisible(true);
    Application::ProcessMessages();
    EXPECT_EQ(legendNames(plot), (std::vector<QString>{"Channel 0", "Channel 1", "Channel 2"}));
    f.Hide();
}

TEST_F(QtView, ScopeAxesContrastWithThePlotColour) {
    ScopeForm f(nullptr);
    f.Show();
    struct Case {
        TColor plot;
        bool lightText;
    };
    for (Case c :
         {Case{clBlack, true}, Case{clNavy, true}, Case{clWhite, false}, Case{clYellow, false}}) {
        SCOPED_TRACE(c.plot);
        f.Scope.SetPlotColor(c.plot);
        Application::ProcessMessages();
        QCustomPlot* plot = f.Plot();
        ASSERT_NE(plot, nullptr);
        EXPECT_EQ(plot->yAxis->tickLabelColor().lightness() > 128, c.lightText);
        EXPECT_EQ(plot->yAxis->labelColor(), plot->yAxis->tickLabelColor());
        EXPECT_EQ(plot->xAxis->basePen().color(), plot->yAxis->tickLabelColor());
        EXPECT_EQ(plot->legend->textColor(), plot->yAxis->tickLabelColor());
        // The tick labels left of the axis stand out from the background as drawn.
        const QImage img = plot->toPixmap().toImage();
        const TColor rgb = ColorToRGB(c.plot);
        const QColor back(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
        int contrasting = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < plot->axisRect()->left() - 4; ++x)
                contrasting +=
                    std::abs(QColor(img.pixel(x, y)).lightness() - back.lightness()) > 100;
        EXPECT_GT(contrasting, 30);
    }
    f.Hide();
}

// New points and a moved cursor redraw the curves' layer alone (no full replot), and what is
// shown then is what a full replot draws; a changed look replots in full; a hidden channel's
// points are drawn when it is shown again.
TEST_F(QtView, NewPointsOrAMovedCursorRedrawTheCurvesAloneAsAFullReplotWouldDrawThem) {
    ScopeForm f(nullptr);
    f.Scope.XAxis().SetAutoScale(false);
    f.Scope.XAxis().SetRange(0, 60);
    f.Scope.YAxis().SetAutoScale(false);
    f.Scope.YAxis().SetRange(0, 300);
    f.Scope.AddCursor(ckVertical, 10, clBlue);
    f.Show();
    Application::ProcessMessages();
    QCustomPlot* plot = f.Plot();
    ASSERT_NE(plot, nullptr);
    // A plot whose look alone changed keeps a single buffer; the first change of points alone
    // moves the curves to their own layer.
    f.Scope.SetPlotColor(clNavy);
    Application::ProcessMessages();
    EXPECT_EQ(plot->layer("curves"), nullptr);
    f.Scope.Channels(0).AddPoint(5);
    Application::ProcessMessages();
    ASSERT_NE(plot->layer("curves"), nullptr);
    EXPECT_EQ(plot->graph(0)->layer(), plot->layer("curves"));
    int fullReplots = 0;
    QObject::connect(plot, &QCustomPlot::afterReplot, [&] { ++fullReplots; });
    auto differing = [](const QImage& a, const QImage& b) {
        int n = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                const QColor p(a.pixel(x, y)), q(b.pixel(x, y));
                n += std::abs(p.red() - q.red()) > 2 || std::abs(p.green() - q.green()) > 2 ||
                     std::abs(p.blue() - q.blue()) > 2;
            }
        return n;
    };
    struct Step {
        const char* what;
        std::function<void()> change;
        bool fullReplot;
        bool shows = true;  // false: nothing shown changes
    };
    const Step steps[] = {
        {"new points",
         [&] {
             for (int i = 0; i < 3; ++i) {
                 f.Scope.Channels(i).Clear();
                 for (int k = 0; k < 50; ++k)
                     f.Scope.Channels(i).AddPoint(100.0 * i + (k % 7) * 12);
             }
         },
         false},
        {"moved cursor", [&] { f.Scope.SetCursorPosition(0, 30); }, false},
        {"one more point", [&] { f.Scope.Channels(1).AddPoint(290); }, false},
        {"new colour", [&] { f.Scope.Channels(0).SetColor(clLime); }, true},
        {"hidden channel", [&] { f.Scope.Channels(2).SetVisible(false); }, true},
        {"hidden channel's new points",
         [&] {
             f.Scope.Channels(2).Clear();
             for (int k = 0; k < 40; ++k) f.Scope.Channels(2).AddPoint(150 + (k % 5) * 20);
         },
         false, false},
        {"shown again", [&] { f.Scope.Channels(2).SetVisible(true); }, true},
    };
    QImage before = plot->grab().toImage();
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const int full0 = fullReplots;
        step.change();
        Application::ProcessMessages();
        EXPECT_EQ(fullReplots > full0, step.fullReplot);
        const QImage shown = plot->grab().toImage();
        plot->replot();
        const QImage replotted = plot->grab().toImage();
        ASSERT_EQ(shown.size(), replotted.size());
        if (step.shows)
            EXPECT_GT(differing(shown, before), 20);  // the change is on screen
        else
            EXPECT_EQ(differing(shown, before), 0);
        EXPECT_EQ(differing(shown, replotted), 0);
        before = replotted;
    }
    // The channel shown again draws the points it got while hidden.
    const auto& data = *plot->graph(2)->data();
    ASSERT_EQ(data.size(), 40);
    for (int k = 0; k < 40; ++k) EXPECT_EQ((data.constBegin() + k)->value, 150 + (k % 5) * 20);
    f.Hide();
}

// What the window holds of a scope after each frame is what a full replot paints, to the
// pixel: new points or a moved cursor paint the plot area alone, new axis ranges the whole
// plot.
TEST_F(QtView, AScopesFramesShowInTheWindowAsAFullReplotPaintsThem) {
    ScopeForm f(nullptr);
    f.SetBounds(0, 0, 500, 320);
    f.Scope.SetPlotColor(clNavy);
    f.Scope.Channels(0).SetStyle(slLinePoints);
    f.Scope.Channels(0).SetPointSize(5);
    f.Scope.XAxis().SetAutoScale(false);
    f.Scope.XAxis().SetRange(0, 60);
    f.Scope.YAxis().SetAutoScale(false);
    f.Scope.YAxis().SetRange(0, 300);
    f.Scope.AddCursor(ckVertical, 10, clYellow);
    f.Show();
    Application::ProcessMessages();
    QCustomPlot* plot = f.Plot();
    ASSERT_NE(plot, nullptr);
    QWidget* window = ui_qt::widgetOf(&f);
    std::vector<QRect> painted;
    struct PaintLog : QObject {
        std::vector<QRect>* rects;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint)
                rects->push_back(static_cast<QPaintEvent*>(e)->region().boundingRect());
            return false;
        }
    } log;
    log.rects = &painted;
    plot->installEventFilter(&log);
    // Points from edge to edge of the value range, so that the curves reach the plot's borders.
    auto frame = [&](int seed) {
        for (int i = 0; i < 3; ++i) {
            f.Scope.Channels(i).Clear();
            for (int k = 0; k <= 60; ++k)
                f.Scope.Channels(i).AddPoint(((k * 7 + seed * 13 + i * 5) % 11) * 30.0);
        }
    };
    struct Step {
        const char* what;
        std::function<void()> change;
        bool whole;  // the whole plot is painted
    };
    const Step steps[] = {
        // The first points alone move the curves to a layer of their own: a full replot.
        {"first points", [&] { frame(1); }, true},
        {"next frame", [&] { frame(2); }, false},
        {"moved cursor", [&] { f.Scope.SetCursorPosition(0, 45); }, false},
        {"new value range", [&] { f.Scope.YAxis().SetRange(-30, 200); }, true},
        {"frame in the new range", [&] { frame(3); }, false},
        {"frame after it", [&] { frame(4); }, false},
        {"new key range", [&] { f.Scope.XAxis().SetRange(10, 50); }, true},
        {"frame in the new key range", [&] { frame(5); }, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        painted.clear();
        step.change();
        Application::ProcessMessages();
        QCoreApplication::processEvents();
        ASSERT_FALSE(painted.empty());
        QRect all;
        for (const QRect& r : painted) all |= r;
        if (step.whole)
            EXPECT_EQ(all, plot->rect());
        else
            EXPECT_TRUE(plot->axisRect()->rect().adjusted(-2, -2, 2, 2).contains(all));
        const QImage shown = window->screen()->grabWindow(window->winId()).toImage();
        plot->replot();
        const QImage replotted = plot->grab().toImage();
        const QPoint at = plot->mapTo(window, QPoint(0, 0));
        int differing = 0;
        for (int y = 0; y < replotted.height(); ++y)
            for (int x = 0; x < replotted.width(); ++x)
                differing += shown.pixel(at + QPoint(x, y)) != replotted.pixel(x, y);
        EXPECT_EQ(differing, 0);
        // The replot's own painting, before the next frame.
        QCoreApplication::processEvents();
    }
    plot->removeEventFilter(&log);
    f.Hide();
}

TEST_F(QtView, LinesThroughRunsOfEqualValuesDrawAsQCustomPlotsOwnGraphDrawsThem) {
    ScopeForm f(nullptr);
    oneChannel(f, 700, 300);
    f.Scope.XAxis().SetRange(0, 1800);
    f.Scope.YAxis().SetRange(0, 12);
    // A time course: a few busy seconds, a plateau, a gap, then zeros to the end of the axis
    // (many points per pixel at first, one long run at the end); and one across a vertical axis.
    std::vector<double> xs, ys;
    for (int i = 0; i <= 1800; ++i) {
        xs.push_back(i);
        ys.push_back(i < 40 ? (i * 7 % 11) : i < 300 ? 5 : i == 310 ? std::nan("") : 0);
    }
    f.Scope.Channels(0).SetXYData(xs, ys);
    f.Show();
    Application::ProcessMessages();
    QCustomPlot* plot = f.Plot();
    ASSERT_NE(plot, nullptr);
    for (const bool vertical : {false, true})
        for (const int width : {1, 2, 5}) {
            SCOPED_TRACE(std::to_string(width) + (vertical ? " vertical" : ""));
            f.Scope.SetVertical(vertical);
            f.Scope.Channels(0).SetLineWidth(width);
            Application::ProcessMessages();
            EXPECT_EQ(differingFromPlainGraph(plot, 0), 0);
        }
    f.Hide();
}

// A live scope's line with a disc at each point, points beyond the plot included, and other
// point shapes.
TEST_F(QtView, PointsDrawAsQCustomPlotsOwnGraphDrawsThem) {
    ScopeForm f(nullptr);
    oneChannel(f, 700, 300);
    f.Scope.XAxis().SetRange(0, 1024);
    f.Scope.YAxis().SetRange(-2, 2);
    std::vector<double> xs, ys;
    for (int i = 0; i < 1100; ++i) {
        xs.push_back(i - 20);
        ys.push_back(i % 97 == 0 ? 3.5 : (i * 7919 % 5) - 2);
    }
    f.Scope.Channels(0).SetXYData(xs, ys);
    f.Show();
    Application::ProcessMessages();
    QCustomPlot* plot = f.Plot();
    ASSERT_NE(plot, nullptr);
    for (const TScopePointShape shape : {psDisc, psPlus})
        for (const int size : {5, 9}) {
            SCOPED_TRACE(std::to_string(size) + (shape == psDisc ? " disc" : " plus"));
            f.Scope.Channels(0).SetPointShape(shape);
            f.Scope.Channels(0).SetPointSize(size);
            Application::ProcessMessages();
            EXPECT_EQ(plot->graph(0)->scatterStyle().shape() == QCPScatterStyle::ssPixmap,
                      shape == psDisc);
            EXPECT_EQ(differingFromPlainGraph(plot, 0), 0);
        }
    f.Hide();
}

// A plot that does not show (hidden, or covered all over by a panel) is not drawn while its
// points change; once it shows it is drawn with the newest points, as a full replot draws them.
TEST_F(QtView, APlotThatDoesNotShowIsDrawnWithItsNewestPointsWhenItShows) {
    ScopeForm f(nullptr);
    oneChannel(f, 400, 300);
    f.Scope.SetAlign(alNone);
    f.Scope.SetBounds(0, 0, 400, 300);
    TPanel cover(&f);
    cover.SetParent(&f);
    cover.SetBounds(0, 0, 400, 300);
    cover.SetColor(clYellow);
    cover.SetVisible(false);
    f.Show();
    Application::ProcessMessages();
    QCustomPlot* plot = f.Plot();
    ASSERT_NE(plot, nullptr);
    for (const bool covered : {false, true}) {
        SCOPED_TRACE(covered ? "covered" : "hidden");
        if (covered)
            cover.SetVisible(true);
        else
            f.Scope.SetVisible(false);
        Application::ProcessMessages();
        const int before = plot->graph(0)->dataCount();
        for (int n = 60; n < 80; ++n) {
            std::vector<double> ys;
            for (int k = 0; k < n; ++k) ys.push_back((k * 13 % 17) * 20.0);
            f.Scope.Channels(0).SetData(ys);
            Application::ProcessMessages();
        }
        EXPECT_EQ(plot->graph(0)->dataCount(), before);
        if (covered)
            cover.SetVisible(false);
        else
            f.Scope.SetVisible(true);
        for (int i = 0; i < 200 && plot->graph(0)->dataCount() != 79; ++i) {
            Application::ProcessMessages();
            QTest::qWait(10);
        }
        EXPECT_EQ(plot->graph(0)->dataCount(), 79);
        const QImage shown = plot->grab().toImage();
        plot->replot();
        EXPECT_TRUE(shown == plot->grab().toImage());
        f.Scope.Channels(0).Clear();
        Application::ProcessMessages();
    }
    f.Hide();
}

// A scope fed once a second draws new points at most once in its period; a moved cursor is
// drawn at once, with the newest points.
TEST_F(QtView, NewPointsOfAScopeFedOnceASecondWaitForItsPeriodACursorDoesNot) {
    ScopeForm f(nullptr);
    oneChannel(f, 400, 300);
    f.Scope.SetPointsPeriodMs(60000);
    f.Scope.AddCursor(ckVertical, 5, clRed);
    f.Show();
    Application::ProcessMessages();
    QCustomPlot* plot = f.Plot();
    ASSERT_NE(plot, nullptr);
    auto points = [&](int n) {
        std::vector<double> ys(size_t(n), 40.0);
        f.Scope.Channels(0).SetData(ys);
        Application::ProcessMessages();
        return plot->graph(0)->dataCount();
    };
    EXPECT_EQ(plot->graph(0)->dataCount(), 50);
    EXPECT_EQ(points(60), 50);
    EXPECT_EQ(points(61), 50);
    f.Scope.SetCursorPosition(0, 20);
    Application::ProcessMessages();
    EXPECT_EQ(plot->graph(0)->dataCount(), 61);
    EXPECT_EQ(points(62), 61);
    f.Hide();
}

// A live scope fed a burst of frames from a reading thread: it is painted at the display's
// rate, not once a frame, and once the burst is over it shows the last frame, drawn by the
// loop's own pending redraw.
TEST_F(QtView, AScopeFedABurstOfFramesIsPaintedAtTheDisplaysRateAndShowsTheLastFrame) {
    ScopeForm f(nullptr);
    oneChannel(f, 400, 300);
    f.Scope.XAxis().SetRange(0, 60);
    f.Scope.YAxis().SetRange(0, 120);
    f.Show();
    Application::ProcessMessages();
    QCustomPlot* plot = f.Plot();
    ASSERT_NE(plot, nullptr);
    int paints = 0;
    struct PaintCounter : QObject {
        int* n;
        explicit PaintCounter(int* count) : n(count) {}
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint) ++*n;
            return false;
        }
    } counter(&paints);
    plot->installEventFilter(&counter);

    constexpr int kFrames = 100;
    // Frame k: a ramp from k / 2 over the 50 points, so no two frames draw the same picture.
    auto frame = [](int k) {
        std::vector<double> ys(50);
        for (size_t i = 0; i < ys.size(); ++i) ys[i] = 0.5 * k + 0.4 * double(i);
        return ys;
    };
    // Handed over by a reading thread, each frame in a turn of the loop of its own.
    std::atomic<int> fed{0};
    const auto start = std::chrono::steady_clock::now();
    std::thread reader([&] {
        for (int k = 1; k <= kFrames; ++k)
            Application::Synchronize([&, k] { f.Scope.Channels(0).SetData(frame(k)); });
        fed = kFrames;
    });
    // Qt's loop alone (the check is a Qt timer of its own): only the view's pending redraw can
    // bring the last frame.
    const double last = frame(kFrames).front();
    auto lastShown = [&] {
        return fed == kFrames && plot->graph(0)->dataCount() == 50 &&
               plot->graph(0)->data()->at(0)->value == last;
    };
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, [&] {
        if (lastShown()) loop.quit();
    });
    check.start(5);
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);  // a lost frame fails, never hangs
    loop.exec();
    reader.join();
    plot->removeEventFilter(&counter);
    ASSERT_EQ(fed.load(), kFrames);
    ASSERT_EQ(plot->graph(0)->dataCount(), 50);
    EXPECT_EQ(plot->graph(0)->data()->at(0)->value, last);
    EXPECT_EQ(plot->graph(0)->data()->at(49)->value, frame(kFrames).back());
    // The picture shown is the last frame's, as a full replot draws it.
    QCoreApplication::processEvents();
    const QImage shown = plot->grab().toImage();
    plot->replot();
    EXPECT_TRUE(shown == plot->grab().toImage());
    // Frames come faster than the display's rate: at most about 25 paints a second of the
    // burst (generously bounded), however long the burst took.
    const auto burstMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::steady_clock::now() - start)
                             .count();
    EXPECT_GE(paints, 1);
    EXPECT_LE(paints, 3 + burstMs / 25) << "burst of " << burstMs << " ms";
    f.Hide();
}

// A long, busy time course (several seconds to a pixel, values all over the plot, gaps) is
// stroked in strips: the picture is the one the whole line gives, on either axis direction.
TEST_F(QtView, LongBusyTimeCoursesDrawAsQCustomPlotsOwnGraphDrawsThem) {
    ScopeForm f(nullptr);
    oneChannel(f, 500, 260);
    f.Scope.XAxis().SetRange(0, 3600);
    f.Scope.YAxis().SetRange(0, 120);
    std::vector<double> xs, ys;
    uint32_t noise = 7;
    for (int i = 0; i <= 3600; ++i) {
        noise = noise * 1103515245u + 12345u;
        xs.push_back(i);
        // Noise, a gap of one second and one of a minute, a stretch out over the top.
        const double y = 20 + double((noise >> 16) % 100);
        ys.push_back(i == 700 || (i >= 2000 && i < 2060) ? std::nan("")
                     : i > 3100 && i < 3200              ? 300
                                                         : y);
    }
    f.Scope.Channels(0).SetXYData(xs, ys);
    f.Show();
    Application::ProcessMessages();
    QCustomPlot* plot = f.Plot();
    ASSERT_NE(plot, nullptr);
    for (const bool vertical : {false, true})
        for (const bool reversed : {false, true})
            for (const int width : {2, 5}) {
                SCOPED_TRACE(std::to_string(width) + (vertical ? " vertical" : "") +
                             (reversed ? " reversed" : ""));
                f.Scope.SetVertical(vertical);
                f.Scope.XAxis().SetReversed(reversed);
                f.Scope.Channels(0).SetLineWidth(width);
                Application::ProcessMessages();
                EXPECT_EQ(differingFromPlainGraph(plot, 0), 0);
            }
    // Growing second by second (the line kept, only its end drawn again), a gap at its end, a
    // second in its middle changed.
    f.Scope.SetVertical(false);
    f.Scope.XAxis().SetReversed(false);
    f.Scope.Channels(0).SetLineWidth(2);
    const size_t from = 3000;
    for (size_t n = from; n <= from + 8; ++n) {
        SCOPED_TRACE(n);
        std::vector<double> x(xs.begin(), xs.begin() + long(n)),
            y(ys.begin(), ys.begin() + long(n));
        if (n == from + 4) y.back() = std::nan("");
        if (n == from + 6) y[1500] = 118;
        f.Scope.Channels(0).SetXYData(x, y);
        Application::ProcessMessages();
        EXPECT_EQ(differingFromPlainGraph(plot, 0), 0);
    }
    f.Hide();
}

// Wide lines that leave the plot are cut at a border well outside it; what shows differs from
// the whole line only in the smoothing of its edges, by a few of 255 levels (the cut points
// fall on the rasteriser's grid a little off the line).
TEST_F(QtView, WideLinesLeavingThePlotDrawAsQCustomPlotsOwnGraphDrawsThem) {
    ScopeForm f(nullptr);
    oneChannel(f, 300, 260);
    f.Show();
    Application::ProcessMessages();
    QCustomPlot* plot = f.Plot();
    ASSERT_NE(plot, nullptr);
    struct Case {
        const char* what;
        bool logarithmic;
        std::vector<double> x, y;
    };
    const Case cases[] = {
        // A size histogram: zeros on a logarithmic axis lie far below the plot.
        {"histogram", true, {10, 35, 75, 150, 350, 750, 1500, 1920}, {0, 1, 0, 2, 0, 5, 0, 3}},
        {"first point inside",
         true,
         {10, 35, 75, 150, 350, 750, 1500, 1920},
         {3, 1, 0.5, 2, 0, 0, 1, 0}},
        // Out over every side and its corners, and back.
        {"every side",
         false,
         {-500, 10, 35, 900, 1000, 1700, 2600, 3000},
         {30, 1, 20, -40, 5, 25, -30, 8}},
    };
    for (const Case& c : cases)
        for (const int width : {2, 8}) {
            SCOPED_TRACE(std::string(c.what) + " " + std::to_string(width));
            f.Scope.XAxis().SetRange(0, 2000);
            f.Scope.YAxis().SetLogarithmic(c.logarithmic);
            f.Scope.YAxis().SetRange(c.logarithmic ? 0.016 : 0, c.logarithmic ? 16 : 12);
            f.Scope.Channels(0).SetLineWidth(width);
            f.Scope.Channels(0).SetXYData(c.x, c.y);
            Application::ProcessMessages();
            EXPECT_EQ(differingFromPlainGraph(plot, 4), 0);
        }
    f.Hide();
}

// Bars from the zero line to values far outside the plot (warning marks kept out of sight)
// are cut along themselves: what shows is what the whole bars draw (a vertical scope's bars
// may end one level of 255 apart in the plot's last column).
TEST_F(QtView, BarsReachingFarOutsideThePlotDrawAsQCustomPlotsOwnGraphDrawsThem) {
    ScopeForm f(nullptr);
    oneChannel(f, 400, 260);
    f.Scope.Channels(0).SetStyle(slBars);
    f.Scope.XAxis().SetRange(0, 300);
    std::vector<double> xs, ys;
    for (int i = 0; i <= 300; ++i) {
        xs.push_back(i);
        ys.push_back(i % 37 == 5 ? 8 : i % 53 == 7 ? 40 : -411206.25);
    }
    f.Scope.Channels(0).SetXYData(xs, ys);
    f.Show();
    Application::ProcessMessages();
    QCustomPlot* plot = f.Plot();
    ASSERT_NE(plot, nullptr);
    for (const bool vertical : {false, true})
        for (const double bottom : {0.0, -1.0, 2.0})
            for (const int width : {1, 5}) {
                SCOPED_TRACE(std::to_string(bottom) + " " + std::to_string(width) +
                             (vertical ? " vertical" : ""));
                f.Scope.SetVertical(vertical);
                f.Scope.YAxis().SetRange(bottom, 12);
                f.Scope.Channels(0).SetLineWidth(width);
                Application::ProcessMessages();
                EXPECT_EQ(differingFromPlainGraph(plot, vertical ? 1 : 0), 0);
            }
    f.Hide();
}

TEST_F(QtView, APlotPartlyCoveredByAPanelDrawsWhatItDrawsUncovered) {
    ScopeForm f(nullptr);
    f.SetBounds(0, 0, 500, 320);
    TPanel cover(&f);
    cover.SetParent(&f);
    cover.SetColor(clYellow);
    cover.SetBounds(150, 20, 200, 40);
    f.Scope.XAxis().SetAutoScale(false);
    f.Scope.XAxis().SetRange(0, 60);
    f.Scope.YAxis().SetAutoScale(false);
    f.Scope.YAxis().SetRange(0, 300);
    f.Show();
    Application::ProcessMessages();
    // New points alone: the curves get a buffer of their own between the others.
    f.Scope.Channels(1).AddPoint(140);
    Application::ProcessMessages();
    QCustomPlot* plot = f.Plot();
    ASSERT_NE(plot, nullptr);
    ASSERT_NE(plot->layer("curves"), nullptr);
    plot->replot();
    const QImage alone = plot->grab().toImage();
    QWidget* window = ui_qt::widgetOf(&f);
    // What the window's backing store holds: the plot painted in its region around the panel.
    plot->repaint();
    const QImage shown = window->screen()->grabWindow(window->winId()).toImage();
    const QPoint at = plot->mapTo(window, QPoint(0, 0));
    const QRect covered(ui_qt::widgetOf(&cover)->mapTo(window, QPoint(0, 0)),
                        ui_qt::widgetOf(&cover)->size());
    int differing = 0, compared = 0, yellow = 0;
    for (int y = 0; y < alone.height(); ++y)
        for (int x = 0; x < alone.width(); ++x) {
            const QPoint p = at + QPoint(x, y);
            if (covered.contains(p)) {
                yellow += QColor(shown.pixel(p)) == QColor(Qt::yellow);
                continue;
            }
            ++compared;
            differing += shown.pixel(p) != alone.pixel(x, y);
        }
    EXPECT_GT(compared, alone.width() * alone.height() / 2);
    EXPECT_EQ(differing, 0);
    EXPECT_GT(yellow, covered.width() * covered.height() / 2);  // the panel is drawn over it
    f.Hide();
}

TEST_F(QtView, TickLabelsShowTheValueAtTheirTickAndAUnitOnce) {
    ScopeForm f(nullptr);
    f.Show();
    struct Case {
        double max;
        int decimals;
        int height;
    };
    // Ranges whose automatic step would be 2.5 (or 0.25) of what the decimals show.
    for (Case c : {Case{15, 0, 300}, Case{16, 0, 220}, Case{1.5, 1, 300}, Case{150, 0, 400}}) {
        SCOPED_TRACE(c.max);
        f.SetHeight(c.height);
        f.Scope.YAxis().SetAutoScale(false);
        f.Scope.YAxis().SetRange(0, c.max);
        f.Scope.YAxis().SetDecimals(c.decimals);
        Application::ProcessMessages();
        QCustomPlot* plot = f.Plot();
        ASSERT_NE(plot, nullptr);
        plot->replot();
        const QVector<double> ticks = plot->yAxis->tickVector();
        const QVector<QString> labels = plot->yAxis->tickVectorLabels();
        ASSERT_GE(ticks.size(), 3);
        for (int i = 0; i < ticks.size(); ++i)
            EXPECT_NEAR(labels[i].toDouble(), ticks[i], 1e-9) << labels[i].toStdString();
    }
    // A unit label for the ticks near the end stands at the last of them only.
    f.Scope.XAxis().SetAutoScale(false);
    f.Scope.XAxis().SetRange(0, 2000);
    f.Scope.XAxis().SetTickStep(200);
    f.Scope.XAxis().OnCustomLabel = [](TObject*, double v, std::string& l) {
        if (v > 1500) l = "\xB5m";  // more than one tick
    };
    f.Scope.Channels(0).AddPoint(2000);
    Application::ProcessMessages();
    QCustomPlot* plot = f.Plot();
    plot->replot();
    const QVector<double> ticks = plot->xAxis->tickVector();
    const QVector<QString> labels = plot->xAxis->tickVectorLabels();
    ASSERT_GE(ticks.size(), 2);
    ASSERT_EQ(ticks.back(), 2000);
    EXPECT_EQ(labels.back(), QString::fromUtf8("\u00B5m"));
    EXPECT_EQ(labels.count(QString::fromUtf8("\u00B5m")), 1);
    EXPECT_EQ(labels[labels.size() - 2].toDouble(), ticks[ticks.size() - 2]);
    f.Hide();
}

TEST_F(QtView, ALabelsColoursFontAndHintFollowEachChangeBetweenCaptionUpdates) {
    TForm f(nullptr);
    f.SetBounds(0, 0, 300, 100);
    TLabel l(&f);
    l.SetParent(&f);
    l.SetBounds(10, 10, 200, 40);
    l.SetShowHint(true);
    f.Show();
    Application::ProcessMessages();
    QWidget* w = ui_qt::widgetOf(&l);
    ASSERT_NE(w, nullptr);
    struct Step {
        TColor back, fore;
        int size;
        const char* hint;
    };
    auto qcolor = [](TColor c) {
        const TColor rgb = ColorToRGB(c);
        return QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
    };
    for (const Step& s : {Step{clYellow, clNavy, 12, "first"}, Step{clYellow, clNavy, 12, "first"},
                          Step{clAqua, clRed, 20, "second"}, Step{clWhite, clBlack, 9, ""}}) {
        l.SetColor(s.back);
        l.Font().SetColor(s.fore);
        l.Font().SetSize(s.size);
        l.SetHint(s.hint);
        for (int i = 0; i < 3; ++i)
            l.SetCaption("caption " + std::to_string(i));  // nothing else changes
        Application::ProcessMessages();
        EXPECT_EQ(w->palette().color(QPalette::Window), qcolor(s.back));
        EXPECT_EQ(w->palette().color(QPalette::WindowText), qcolor(s.fore));
        EXPECT_EQ(w->font().pointSize(), s.size);
        EXPECT_EQ(w->toolTip(), QString(s.hint));
    }
    f.Hide();
}

TEST_F(QtView, TurnedCanvasTextIsDrawnUpright) {
    TForm f(nullptr);
    f.SetBounds(0, 0, 300, 200);
    f.SetColor(clWhite);
    TurnedLabel up(&f), flat(&f);
    for (TurnedLabel* l : {&up, &flat}) {
        l->SetParent(&f);
        l->SetAutoSize(false);
        l->SetCaption("Vertical");
    }
    up.SetBounds(10, 10, 40, 160);
    flat.SetBounds(80, 10, 160, 40);
    flat.turn = 0;
    f.Show();
    Application::ProcessMessages();
    EXPECT_EQ(qobject_cast<QLabel*>(ui_qt::widgetOf(&up)), nullptr);  // drawn by the label itself
    fs::path dir = fs::temp_directory_path() / ("ui_qt_turn_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string file = (dir / "Turned.png").string();
    ASSERT_TRUE(f.SaveToPng(file));
    const QImage img(QString::fromStdString(file));
    ASSERT_FALSE(img.isNull());
    const QRect upBox = inkBox(img, f, up), flatBox = inkBox(img, f, flat);
    ASSERT_FALSE(upBox.isEmpty());
    ASSERT_FALSE(flatBox.isEmpty());
    EXPECT_GT(upBox.height(), 2 * upBox.width());
    EXPECT_GT(flatBox.width(), 2 * flatBox.height());
    // The same text, turned a quarter: the sides swap.
    EXPECT_NEAR(upBox.height(), flatBox.width(), 3);
    EXPECT_NEAR(upBox.width(), flatBox.height(), 3);
    f.Hide();
    if (!std::getenv("UI_QT_KEEP_PNG")) fs::remove_all(dir);
}

// The fonts the forms name are shown with installed fonts of the same widths, whatever the
// case of the name; the model's default font is one of them.
TEST_F(QtView, FormFontNamesAreShownWithFontsOfTheSameWidths) {
    const struct {
        const char* name;
        const char* family;
    } cases[] = {{"Arial", "Liberation Sans"},
                 {"Helvetica", "Liberation Sans"},
                 {"Courier New", "Liberation Mono"},
                 {"courier new", "Liberation Mono"},
                 {"Tahoma", "Tahoma"},
                 {"Segoe UI", "Tahoma"}};
    TForm f(nullptr);
    f.SetBounds(0, 0, 300, 300);
    std::vector<TLabel*> labels;
    for (const auto& c : cases) {
        auto* l = new TLabel(&f);
        l->SetParent(&f);
        l->SetTop(int(labels.size()) * 30);
        l->Font().SetName(c.name);
        l->SetCaption(c.name);
        labels.push_back(l);
    }
    f.Show();
    Application::ProcessMessages();
    for (size_t i = 0; i < labels.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        QWidget* w = ui_qt::widgetOf(labels[i]);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(QFontInfo(w->font()).family(), QString(cases[i].family));
    }
    EXPECT_EQ(QFontInfo(QApplication::font()).family(), QString("Tahoma"));
    EXPECT_EQ(QApplication::font().pointSize(), 8);
    f.Hide();
}

// A FONT tag of an HTML text: face mapped like a font name, size in points, colour by the
// colour constant's name.
TEST_F(QtView, HtmlFontTagsTakeFaceSizeAndColourNames) {
    TForm f(nullptr);
    f.SetBounds(0, 0, 300, 100);
    THtmlLabel l(&f);
    l.SetParent(&f);
    l.SetCaption("<FONT color=\"clRed\"  size=\"12\" face=\"Helvetica\">Error</FONT> <b>bold</b>");
    f.Show();
    Application::ProcessMessages();
    auto* q = qobject_cast<QLabel*>(ui_qt::widgetOf(&l));
    ASSERT_NE(q, nullptr);
    QTextDocument doc;
    doc.setHtml(q->text());
    EXPECT_EQ(doc.toPlainText(), QString("Error bold"));
    QTextCursor at(&doc);
    at.setPosition(1);
    const QTextCharFormat cf = at.charFormat();
    EXPECT_EQ(cf.foreground().color(), QColor(255, 0, 0));
    EXPECT_EQ(cf.font().pointSize(), 12);
    EXPECT_EQ(QFontInfo(cf.font()).family(), QString("Liberation Sans"));
    at.setPosition(8);
    EXPECT_EQ(at.charFormat().fontWeight(), QFont::Bold);
    f.Hide();
}

// A live status line of one font tag around plain words is drawn from a layout of its own;
// what shows is what Qt's rich text draws of the same text, and other texts are still that.
TEST_F(QtView, StatusPanelsShowTheirHtmlAsRichTextDrawsIt) {
    TForm f(nullptr);
    f.SetBounds(0, 0, 700, 200);
    TStatusBar bar(&f);
    bar.SetParent(&f);
    bar.SetAlign(alTop);
    bar.SetHtml(true);
    bar.SetSizeGrip(false);
    bar.AddPanel().SetStyle(psHTML);
    const std::string font = "<FONT face=\"Segoe UI\" size=\"11\">";
    const std::string live =
        "TRX_A  [0/324]  [I: 2048.0  1.2][Q: 2048.0  1.2][M: 1.6 0.7 0.0 2.8][REF1: 4095.0 0.0]";
    struct Case {
        int height;
        std::string text;
    };
    // Words in one font tag (laid out by the panel), then texts left to rich text.
    const Case cases[] = {
        {36, font + live + "</FONT>"},
        {60, font + live + live + live + "</FONT>"},  // three lines
        {36, font + live + live + live + "</FONT>"},  // the third line cut
        {36, "<FONT face=\"Tahoma\">short</FONT>"},
        {36, font + "[\xB5T\xB0: 58] " + live + "</FONT>"},
        {36, "<FONT size=\"14\">" + live + live + "</FONT>"},
        {36, font + "[Audio:1->ON] " + live + "</FONT>"},
        {36, font + " leading and trailing </FONT>"},
        {36, font + "a &amp; b</FONT>"},
        {36, font + "<b>bold</b> and not</FONT>"},
        {36, "<FONT color=\"clRed\" face=\"Segoe UI\">red</FONT>"},
        {36, "plain words"},
        {20, font + live + "</FONT>"},  // one line, centred
    };
    f.Show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        bar.SetHeight(c.height);
        bar.Panels(0).SetText(c.text);
        Application::ProcessMessages();
        QWidget* w = ui_qt::widgetOf(&bar);
        ASSERT_NE(w, nullptr);
        const QList<QLabel*> parts = w->findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
        ASSERT_EQ(parts.size(), 1);
        QLabel* q = parts.front();
        auto picture = [](QLabel* l) {
            QImage img(l->size(), QImage::Format_ARGB32_Premultiplied);
            img.fill(Qt::white);
            l->render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
            return img;
        };
        const QImage shown = picture(q);
        QLabel ref;
        ref.setFont(q->font());
        ref.setPalette(q->palette());
        ref.setFrameShape(q->frameShape());
        ref.resize(q->size());
        ref.setWordWrap(q->wordWrap());
        ref.setAlignment(q->alignment());
        ref.setTextFormat(q->textFormat());
        ref.setText(q->text());
        EXPECT_TRUE(shown == picture(&ref));
    }
    f.Hide();
}

// Captions wider or higher than the room their control gives them are listed by control;
// hidden controls and captions that fit are not.
TEST_F(QtView, CaptionsThatDoNotFitTheirControlAreListed) {
    TForm f(nullptr);
    f.SetName("Fit");
    f.SetBounds(0, 0, 400, 400);
    const std::string longText = "Doppler (NF) Gain [dB]";
    enum Kind { Label, Check, Radio, Button };
    const struct {
        const char* name;
        Kind kind;
        int width, height;
        bool visible, listed;
    } cases[] = {
        {"WideLabel", Label, 300, 24, true, false},   {"NarrowLabel", Label, 60, 24, true, true},
        {"FlatLabel", Label, 300, 5, true, true},     {"HiddenLabel", Label, 60, 24, false, false},
        {"WideCheck", Check, 300, 24, true, false},   {"NarrowCheck", Check, 80, 24, true, true},
        {"WideRadio", Radio, 300, 24, true, false},   {"NarrowRadio", Radio, 80, 24, true, true},
        {"WideButton", Button, 300, 24, true, false}, {"NarrowButton", Button, 60, 24, true, true},
    };
    int top = 0;
    for (const auto& c : cases) {
        TControl* ctl = nullptr;
        switch (c.kind) {
            case Label: {
                auto* l = new TLabel(&f);
                l->SetAutoSize(false);
                l->SetAlignment(taRightJustify);
                ctl = l;
                break;
            }
            case Check:
                ctl = new TCheckBox(&f);
                break;
            case Radio:
                ctl = new TRadioButton(&f);
                break;
            case Button:
                ctl = new TButton(&f);
                break;
        }
        ctl->SetName(c.name);
        ctl->SetParent(&f);
        ctl->SetCaption(longText);
        ctl->SetBounds(0, top, c.width, c.height);
        ctl->SetVisible(c.visible);
        top += 30;
    }
    // A radio group's items are radio buttons of their own.
    TRadioGroup group(&f);
    group.SetName("Group");
    group.SetParent(&f);
    group.SetBounds(0, top, 200, 50);
    group.SetColumns(2);
    group.Items().SetText("Reflection\nTransmission mode");
    // Panel rows: a caption and an edit; centred, the caption runs under the edit.
    TPanel centred(&f), left(&f);
    TEdit centredEdit(&f), leftEdit(&f);
    for (auto [row, edit, name] : {std::tuple{&centred, &centredEdit, "CentredRow"},
                                   std::tuple{&left, &leftEdit, "LeftRow"}}) {
        row->SetName(name);
        row->SetParent(&f);
        row->SetCaption("Wait Time btw. Write/Read [ms]");
        top += 56;
        row->SetBounds(0, top, 330, 28);
        edit->SetParent(row);
        edit->SetBounds(240, 2, 80, 24);
    }
    left.SetAlignment(taLeftJustify);
    f.Show();
    Application::ProcessMessages();
    const std::vector<std::string> listed = ui_qt::clippedCaptions(&f);
    auto names = [&](const std::string& name) {
        return std::count_if(listed.begin(), listed.end(), [&](const std::string& l) {
            return l.rfind("Fit." + name + " \"", 0) == 0;
        });
    };
    for (const auto& c : cases) EXPECT_EQ(names(c.name), c.listed ? 1 : 0) << c.name;
    EXPECT_EQ(names("Group"), 1);  // "Transmission mode" in half of 192 pixels
    EXPECT_EQ(names("CentredRow"), 1);
    EXPECT_EQ(names("LeftRow"), 0);
    EXPECT_EQ(listed.size(), 7u);
    for (const std::string& l : listed) EXPECT_NE(l.find(" needs "), std::string::npos) << l;
    f.Hide();
}

TEST_F(QtView, AHandlersExceptionBecomesTheErrorBoxAndTheViewGoesOn) {
    Responder::SetHandler([](const DialogRequest& r) -> std::optional<DialogAnswer> {
        if (r.kind == DialogKind::Message) return DialogAnswer::Result(mrOk);
        return std::nullopt;
    });
    SampleForm f(nullptr);
    int clicks = 0;
    f.Ok.OnClick = [&](TObject*) {
        if (++clicks == 1) throw std::invalid_argument("'x' is not a valid integer value");
    };
    f.Show();
    Application::ProcessMessages();
    auto* ok = qobject_cast<QPushButton*>(ui_qt::widgetOf(&f.Ok));
    ASSERT_NE(ok, nullptr);
    QTest::mouseClick(ok, Qt::LeftButton);
    const auto shown = Responder::Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].request.type, mtError);
    EXPECT_EQ(shown[0].request.text, "'x' is not a valid integer value");
    // The window and its events live on.
    EXPECT_TRUE(ui_qt::widgetOf(&f)->isVisible());
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(Responder::Shown().size(), 1u);
    f.Hide();
}

// A log kept to its last lines changes in place (the lines it keeps stay the widget's own
// blocks, laid out once); any change shows the model's text.
TEST_F(QtView, AMemoKeptToItsLastLinesIsChangedInPlace) {
    SampleForm f(nullptr);
    f.Show();
    TStringList& lines = f.Memo.Lines();
    lines.Clear();
    for (int i = 0; i < 5; ++i) lines.Add("line " + std::to_string(i));
    Application::ProcessMessages();
    auto* memo = qobject_cast<QPlainTextEdit*>(ui_qt::widgetOf(&f.Memo));
    ASSERT_NE(memo, nullptr);
    struct Case {
        const char* what;
        int drop;                        // lines deleted from the start (-1: all)
        std::vector<std::string> added;  // then added at the end
        bool inPlace;
    };
    const Case cases[] = {
        {"one added", 0, {"a"}, true},
        {"one dropped, one added", 1, {"b"}, true},
        {"three dropped, two added", 3, {"c", "d"}, true},
        {"dropped alone", 1, {}, true},
        {"all dropped, new ones", -1, {"e", "f"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The widget's last block is marked; a text set anew loses the mark.
        QTextBlock last = memo->document()->lastBlock();
        const QString marked = last.text();
        last.setUserState(7);
        for (int i = 0, n = c.drop < 0 ? lines.Count() : c.drop; i < n; ++i) lines.Delete(0);
        for (const std::string& a : c.added) lines.Add(a);
        Application::ProcessMessages();
        QString expected;
        for (int i = 0; i < lines.Count(); ++i)
            expected += (i ? "\n" : "") + QString::fromStdString(lines[i]);
        EXPECT_EQ(memo->toPlainText(), expected);
        bool kept = false;
        for (QTextBlock b = memo->document()->begin(); b.isValid(); b = b.next())
            kept = kept || (b.text() == marked && b.userState() == 7);
        EXPECT_EQ(kept, c.inPlace);
    }
    EXPECT_FALSE(memo->document()->isUndoAvailable());
    f.Hide();
}

TEST_F(QtView, MergedCellsSpanAndAMemoKeepsItsLastLineInView) {
    SampleForm f(nullptr);
    f.Grid.SetColCount(4);
    f.Grid.SetRowCount(6);
    f.Grid.SetCells(0, 0, "Title over all columns");
    f.Grid.MergeCells(0, 0, 4, 1);
    f.Show();
    Application::ProcessMessages();
    auto* grid = qobject_cast<QTableView*>(ui_qt::widgetOf(&f.Grid));
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->columnSpan(0, 0), 4);
    EXPECT_EQ(grid->rowSpan(0, 0), 1);
    EXPECT_EQ(grid->model()->index(0, 0).data().toString(), "Title over all columns");
    // Merges beyond a smaller grid go with it.
    f.Grid.SetColCount(2);
    EXPECT_TRUE(f.Grid.Merges().empty());
    EXPECT_EQ(grid->columnSpan(0, 0), 1);

    auto* memo = qobject_cast<QPlainTextEdit*>(ui_qt::widgetOf(&f.Memo));
    ASSERT_NE(memo, nullptr);
    for (int i = 0; i < 200; ++i) {
        f.Memo.Lines().Add("line " + std::to_string(i));
        f.Memo.ScrollToEnd();
    }
    Application::ProcessMessages();
    QScrollBar* bar = memo->verticalScrollBar();
    EXPECT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_EQ(memo->textCursor().block().text(), "line 199");
    // New text without the request keeps the caret where it was.
    f.Memo.Lines().Add("one more");
    Application::ProcessMessages();
    EXPECT_EQ(memo->textCursor().block().text(), "line 199");
    EXPECT_TRUE(memo->viewport()->rect().contains(memo->cursorRect()));
    // A log of long lines brought to its end shows the last line from its start, not scrolled
    // sideways to where the line ends.
    f.Memo.SetWordWrap(false);
    f.Memo.Lines().Add("a long line " + std::string(400, 'x'));
    f.Memo.ScrollToEnd();
    Application::ProcessMessages();
    EXPECT_GT(memo->horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(memo->horizontalScrollBar()->value(), 0);
    EXPECT_EQ(bar->value(), bar->maximum());
    f.Hide();
}

// A word-wrapped label's path in the form font, bold as messages show it, and plain: no gap
// inside the text as wide as a blank (after a "/" say), and the bold text is drawn heavier.
TEST_F(QtView, APathInALabelKeepsItsCharactersTogetherPlainAndBold) {
    TForm f(nullptr);
    f.SetBounds(0, 0, 640, 200);
    f.SetColor(clWhite);
    const char* texts[] = {"Exports/sysinfo_2026.12.28_08.19.53.txt", "/home/user/Exports/a/b"};
    std::vector<TLabel*> labels;
    for (int bold = 0; bold < 2; ++bold)
        for (const char* t : texts) {
            auto* l = new TLabel(&f);
            l->SetParent(&f);
            l->SetAutoSize(false);
            l->SetWordWrap(true);
            l->SetAlignment(taCenter);
            l->Font().SetHeight(-19);
            l->Font().SetColor(clBlack);
            if (bold) l->Font().SetStyle(fsBold);
            l->SetBounds(10, 10 + int(labels.size()) * 40, 600, 30);
            l->SetCaption(t);
            labels.push_back(l);
        }
    f.Show();
    Application::ProcessMessages();
    fs::path dir = fs::temp_directory_path() / ("ui_qt_path_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string file = (dir / "Paths.png").string();
    ASSERT_TRUE(f.SaveToPng(file));
    const QImage img(QString::fromStdString(file));
    ASSERT_FALSE(img.isNull());
    std::vector<int> inked;
    for (size_t i = 0; i < labels.size(); ++i) {
        SCOPED_TRACE(labels[i]->Caption() + (i >= 2 ? " bold" : ""));
        QWidget* w = ui_qt::widgetOf(labels[i]);
        ASSERT_NE(w, nullptr);
        const QRect area(w->mapTo(ui_qt::widgetOf(&f), QPoint(0, 0)), w->size());
        std::vector<bool> column;
        int ink = 0;
        for (int x = area.left(); x <= area.right(); ++x) {
            bool any = false;
            for (int y = area.top(); y <= area.bottom(); ++y)
                if (QColor(img.pixel(x, y)).lightness() < 128) {
                    any = true;
                    ++ink;
                }
            column.push_back(any);
        }
        inked.push_back(ink);
        const auto first = std::find(column.begin(), column.end(), true);
        const auto last = std::find(column.rbegin(), column.rend(), true).base();
        ASSERT_TRUE(first < last);
        int gap = 0, widest = 0;
        for (auto it = first; it != last; ++it) {
            gap = *it ? 0 : gap + 1;
            widest = std::max(widest, gap);
        }
        const int blank = QFontMetrics(w->font()).horizontalAdvance(' ');
        EXPECT_LT(widest, blank - 1) << "a gap of " << widest << " px in one line of text";
    }
    for (size_t i = 0; i < 2; ++i) EXPECT_GT(inked[i + 2], inked[i] * 6 / 5);
    f.Hide();
    if (!std::getenv("UI_QT_KEEP_PNG")) fs::remove_all(dir);
}
