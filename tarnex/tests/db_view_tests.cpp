// The database's table, edit and archive windows rendered through the Qt view.

#include <QAbstractScrollArea>
#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <cstdlib>
#include <set>

#include "Crvdbgrid.h"
#include "db_support.h"
#include "modal_press.h"
#include "png_support.h"
#include "uf_7z.h"
#include "ui_qt.h"

namespace {

// Saves a form as a picture and checks its size, that more than four colours are in it, so that it
// is not blank, and that no caption is cut off. Pending messages run first so that the picture
// shows the current state.
void look(ui::TForm& f, const std::string& png, const std::string& name) {
    ui::Application::ProcessMessages();
    // On failure this leaves only look, and the calling test goes on to its next window.
    ASSERT_TRUE(f.SaveToPng(png));
    QImage img(QString::fromStdString(png));
    EXPECT_EQ(img.width(), 1280);
    EXPECT_EQ(img.height(), 800);
    EXPECT_GT(colours(png), 4u);
    for (const auto& line : ui_qt::clippedCaptions(&f)) ADD_FAILURE() << name << ": " << line;
    keep(png, name);
}

}  // namespace

TEST_F(DbTest, TableEditAndArchiveWindowsRender) {
    // Qt reads the platform name when its application object is made, so it is set before install.
    // Offscreen needs no display.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ui_qt::install();
    const char* names[] = {"Anna Smith", "Bert Jones", "Carla Diaz", "Dirk Lang", "Eva Ross"};
    for (int i = 0; i < 5; ++i) {
        const double pid = 46000.25 + i;
        exec(
            "INSERT INTO Patient VALUES (?1, ?2, ?3, '12.03.1961', 'f', 'decompression study', "
            "'d', ?4)",
            {pid, "P-10" + std::to_string(i), std::string(names[i]), int64_t(i == 1 ? 8 : 0)});
        // Each MID lies a little above its PID, for example 46000.35, 46000.36 and 46000.37 for
        // the first patient. They stay distinct and below the next patient's 46001.25.
        for (int k = 0; k < 3; ++k)
            exec(
                "INSERT INTO Record VALUES (?1, ?2, 'Dr. Weber', 'dive profile 30 m', ?3, ?4, 'd', "
                "?5)",
                {pid + 0.1 + k * 0.01, "run " + std::to_string(k + 1),
                 int64_t(k == 0 && i == 1 ? 12 : 4), pid,
                 "PID" + Tf_db::PID2str(pid) + "_MID" + Tf_db::PID2str(pid + 0.1 + k * 0.01)});
    }
    dialog(false, [&] {
        // Row 1 is the patient with State 8, whose first record has 12. The pictures therefore
        // show marked rows beside plain ones.
        db->tabPat.MoveTo(1);
        look(tab(), dir.file("table.png"), "tarnex_db_table.png");
        tab().b_archive->Click();
        look(tab(), dir.file("archive_mode.png"), "tarnex_db_table_archive.png");
        tab().b_archback->Click();
        tab().b_edit->Click();
        look(edit(), dir.file("edit.png"), "tarnex_db_edit.png");
        edit().b_back->Click();
        // Queued before b_archiveform is clicked, because the archive form is answered as soon as
        // it opens. The picture is taken in the callback, while that form is up.
        ui::Responder::Push(ui::DialogAnswer::Form(
            102, [&](ui::TForm& f) { look(f, dir.file("archive.png"), "tarnex_db_archive.png"); }));
        tab().b_archive->Click();
        tab().b_archiveform->Click();
        tab().b_cancel->Click();
    });
}

namespace {

// Finds a key by the text on it and gives its Qt widget, so that a test can tap it with the mouse.
// An unknown caption gives nullptr, which the caller has to check.
QWidget* keyOf(TRvTouchKeyboard* kb, const std::string& caption) {
    for (int i = 0; i < kb->ControlCount(); ++i)
        if (kb->Controls(i)->Caption() == caption) return ui_qt::widgetOf(kb->Controls(i));
    return nullptr;
}

}  // namespace

TEST_F(DbTest, OnScreenKeyboardTypesIntoTheTappedField) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ui_qt::install();
    const double pid = 46000.25;
    exec("INSERT INTO Patient VALUES (?1, 'P-1', 'Anna', '12.03.1961', 'f', 'study', 'd', 0)",
         {pid});
    exec("INSERT INTO Record VALUES (?1, 'run 1', 'Dr. Weber', 'note', 4, ?2, 'd', 'x')",
         {pid + 0.1, pid});
    dialog(false, [&] {
        tab().b_edit->Click();
        ui::Application::ProcessMessages();
        QWidget* window = ui_qt::widgetOf(&edit());
        ASSERT_NE(window, nullptr);
        window->activateWindow();
        // Keyboard focus in Qt goes with the active window. The form is made active first so that
        // a tap on a field can give it the focus.
        QApplication::setActiveWindow(window);
        // Tap a field, then tap keys: the keys go to that field, never to the ident fields.
        struct Case {
            Tfr_dbedit* field;
            std::vector<std::string> keys;
            std::string expected;
        };
        // Keys act at the end of the text: four times "<-" empties "Anna" before "BE", "study"
        // grows to "studyX 1", and "Dr. Weber" loses its r before the Q.
        for (const Case& c : {Case{edit().fr_name, {"<-", "<-", "<-", "<-", "B", "E"}, "BE"},
                              Case{edit().fr_diagnose, {"X", "Space", "1"}, "studyX 1"},
                              Case{edit().fr_Observer, {"<-", "Q"}, "Dr. WebeQ"}}) {
            QWidget* field = ui_qt::widgetOf(c.field->DBEdit);
            ASSERT_NE(field, nullptr);
            // A real mouse click and not a set Target: the link from the tapped field to the
            // keyboard is part of what is tested.
            QTest::mouseClick(field, Qt::LeftButton);
            ui::Application::ProcessMessages();
            for (const std::string& k : c.keys) {
                QWidget* key = keyOf(edit().keyboard, k);
                ASSERT_NE(key, nullptr) << k;
                QTest::mouseClick(key, Qt::LeftButton);
                ui::Application::ProcessMessages();
            }
            EXPECT_EQ(c.field->DBEdit->Text(), c.expected);
            // The control and the Qt line edit each hold the text. Comparing both catches a key
            // that reaches only one of them.
            EXPECT_EQ(static_cast<QLineEdit*>(field)->text().toStdString(), c.expected);
        }
        EXPECT_EQ(edit().fr_pident->DBEdit->Text(), "P-1");
        EXPECT_EQ(edit().fr_mident->DBEdit->Text(), "run 1");
        edit().b_back->Click();
    });
    ui_qt::uninstall();
}

// The locked-database question in its real window: it offers Retry and Cancel, and Retry
// once the other program has let go stores what was typed.
TEST_F(DbTest, TheLockedDatabaseQuestionIsAnsweredRetryInItsWindow) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ui_qt::install();
    std::unique_ptr<Holder> holder;
    QStringList offered;
    bool pressed = false;
    dialog(false, [&] {
        tab().b_patadd->Click();
        ASSERT_TRUE(edit().Visible());
        edit().fr_name->DBEdit->UserSetText("Berta Typed");
        holder = std::make_unique<Holder>(dbfile());
        ASSERT_TRUE(holder->held());
        // The callback has the question's window in hand. It notes the visible buttons and lets
        // the lock go, so that the Retry pressed there finds the database free.
        ModalPress retry{"Retry", [&](QWidget* win) {
                             for (QPushButton* b : win->findChildren<QPushButton*>())
                                 if (b->isVisible()) offered << b->text();
                             holder->let_go();
                         }};
        // The click does not return until the question is answered, so it has to run inside retry,
        // which presses the button meanwhile.
        retry.run([&] { edit().b_back->Click(); });
        pressed = retry.pressed;
        EXPECT_TRUE(tab().Visible());
    });
    EXPECT_TRUE(pressed);
    // The order of the buttons can differ with the platform's style, so only the set of captions
    // is compared.
    offered.sort();
    EXPECT_EQ(offered, (QStringList{"Cancel", "Retry"}));
    const sqldb::Rows stored = rows("SELECT count(*) FROM Patient WHERE Name = 'Berta Typed'");
    ASSERT_FALSE(stored.rows.empty());
    EXPECT_EQ(stored.rows[0][0].value_or(""), "1");
    ui_qt::uninstall();
}

TEST_F(DbTest, TheDatabaseWindowShowsTheRecordsTexts) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ui_qt::install();
    const double pid = 46000.25;
    exec("INSERT INTO Patient VALUES (?1, 'P-1', 'Anna Smith', '12.03.1961', 'f', 'study', 'd', 0)",
         {pid});
    exec(
        "INSERT INTO Record VALUES (?1, 'run 1', 'Dr. Weber', 'dive profile 30 m', 4, ?2, 'd', "
        "'PID_MID')",
        {pid + 0.1, pid});
    // The rows were inserted behind the open tables, which show them only after a refresh. The
    // patients come first because the records shown depend on the current patient.
    db->tabPat.Refresh();
    db->tabrec2.Refresh();
    db->tabRec.Refresh();
    db->Show();
    ui::Application::ProcessMessages();
    for (TRvDBGrid* g : {db->dbg_rec2, db->dbg_rec}) {
        QWidget* w = ui_qt::widgetOf(g);
        ASSERT_NE(w, nullptr);
        // Cells with text hold many shades; empty cells only the grid's few colours. The
        // titles' row is left out.
        const QImage img = w->grab().toImage();
        std::set<QRgb> shades;
        // Starts below the title row, whose text would bring in enough shades by itself, and takes
        // every second pixel across.
        for (int y = g->RowHeights(0) + 2; y < img.height(); y += 1)
            for (int x = 0; x < img.width(); x += 2) shades.insert(img.pixel(x, y));
        EXPECT_GT(shades.size(), 12u) << g->Name();
    }
    const std::string png = dir.file("dbwindow.png");
    ASSERT_TRUE(db->SaveToPng(png));
    keep(png, "tarnex_db_window.png");
    db->Hide();
}

// "Backup Data": a tap on a mark button shows the mark on the rows it marks, on the screen as
// it stands (nothing else drawn again meanwhile), and on no other row.
TEST_F(DbTest, AMarkShowsOnItsRowsAtOnce) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ui_qt::install();
    const char* names[] = {"Anna Smith", "Bert Jones", "Carla Diaz"};
    for (int i = 0; i < 3; ++i) {
        const double pid = 46000.25 + i;
        exec("INSERT INTO Patient VALUES (?1, ?2, ?3, '12.03.1961', 'f', 'study', 'd', 0)",
             {pid, "P-10" + std::to_string(i), std::string(names[i])});
        for (int k = 0; k < 3; ++k)
            exec("INSERT INTO Record VALUES (?1, ?2, 'Dr. Weber', 'note', 4, ?3, 'd', ?4)",
                 {pid + 0.1 + k * 0.01, "run " + std::to_string(k + 1), pid,
                  "x" + std::to_string(i) + std::to_string(k)});
    }
    dialog(false, [&] {
        tab().b_archive->Click();
        ui::Application::ProcessMessages();
        // Gives the window time to be painted before the first picture is taken.
        QTest::qWait(50);
        // Marked text on a grid row, counted on the screen's picture of the window.
        const auto marked = [&](TRvDBGrid* g, int row) {
            ui::Application::ProcessMessages();
            QTest::qWait(50);
            auto* view = qobject_cast<QAbstractScrollArea*>(ui_qt::widgetOf(g));
            QWidget* win = view->window();
            // Takes the picture from the screen and not with the widget's grab, which would paint
            // the widget anew and so hide a missing update.
            const QImage shot =
                QGuiApplication::primaryScreen()->grabWindow(win->winId()).toImage();
            // Grid row 0 is the titles, so row 1 begins right below them and row 2 one row height
            // further down.
            const int top = g->RowHeights(0) + (row - 1) * g->DefaultRowHeight();
            const QPoint at = view->viewport()->mapTo(win, QPoint(0, top));
            int n = 0;
            // Two pixels are left out at the top and bottom so that grid lines and neighbouring
            // rows do not count.
            for (int y = at.y() + 2; y < at.y() + g->DefaultRowHeight() - 2; ++y)
                for (int x = at.x(); x < at.x() + view->viewport()->width(); ++x) {
                    const QColor c = shot.pixelColor(x, y);
                    // Counts a pixel if green and blue both exceed red by more than 50. Black,
                    // white and grey have equal parts and never count.
                    n += c.green() > c.red() + 50 && c.blue() > c.red() + 50;
                }
            return n;
        };
        auto tap = [](ui::TControl* b) {
            QWidget* w = ui_qt::widgetOf(b);
            QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
        };
        // The second record of the first patient.
        auto* view = qobject_cast<QAbstractScrollArea*>(ui_qt::widgetOf(tab().dbg_rec));
        // One and a half row heights below the titles is the middle of the second record, so small
        // differences in height do not hit a neighbour.
        QTest::mouseClick(
            view->viewport(), Qt::LeftButton, {},
            QPoint(300, tab().dbg_rec->RowHeights(0) + tab().dbg_rec->DefaultRowHeight() * 3 / 2));
        // RecNo counts from 0 and grid rows from 1 below the titles, so record 1 is row 2 in the
        // calls to marked.
        ASSERT_EQ(db->tabRec.RecNo(), 1);
        // Without a mark the row must give 0; otherwise the count after the tap would prove
        // nothing.
        EXPECT_EQ(marked(tab().dbg_rec, 2), 0);
        tap(tab().b_recmark);
        EXPECT_GT(marked(tab().dbg_rec, 2), 50) << "the marked record";
        EXPECT_GT(marked(tab().dbg_pat, 1), 50) << "its patient";
        // The neighbouring rows are checked too, since painting the whole grid in the mark's
        // colour would satisfy the checks above.
        EXPECT_EQ(marked(tab().dbg_rec, 1), 0);
        EXPECT_EQ(marked(tab().dbg_rec, 3), 0);
        EXPECT_EQ(marked(tab().dbg_pat, 2), 0);
        // Unmarked again: no mark left.
        tap(tab().b_recmark);
        // Both grids must lose the colour: the record was the patient's only marked one, so its
        // mark goes as well.
        EXPECT_EQ(marked(tab().dbg_rec, 2), 0);
        EXPECT_EQ(marked(tab().dbg_pat, 1), 0);
        tab().b_archback->Click();
        tab().b_cancel->Click();
    });
}
