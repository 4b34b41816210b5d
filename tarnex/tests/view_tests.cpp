// The message window and the settings form rendered through the Qt view.

#include <gtest/gtest.h>

#include <QImage>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "forms.h"
#include "mv_oreg.h"
#include "mvtools.h"
#include "test_util.h"
#include "uf_def.h"
#include "uf_message.h"
#include "uf_settings.h"
#include "ui_qt.h"

namespace {

// Distinct colours of a rendered form, sampled.
size_t colours(const std::string& png) {
    QImage img(QString::fromStdString(png));
    std::set<QRgb> c;
    for (int y = 0; y < img.height(); y += 3)
        for (int x = 0; x < img.width(); x += 3) c.insert(img.pixel(x, y));
    return c.size();
}

}  // namespace

TEST(CoreView, MessageWindowAndSettingsRenderToPng) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ui_qt::install();
    TempDir dir;
    mvtools::mvtools_init();
    delete mvtools::oreg;
    mvtools::oreg = new oreg_tool(dir.file("tarnex"));
    uf_def::mymessage(false, false, "Information", "no device connected\r(autorefresh is switched off)",
                      ui::mtInformation, ui::mbOK);
    ASSERT_NE(f_message, nullptr);
    EXPECT_EQ(f_message->Caption(), "Message");
    f_settings = ui::Application::CreateForm<Tf_settings>(nullptr);
    f_settings->Show();
    ui::Application::ProcessMessages();
    for (ui::TForm* f : std::initializer_list<ui::TForm*>{f_message, f_settings}) {
        const std::string png = dir.file(f->Name() + ".png");
        ASSERT_TRUE(f->SaveToPng(png)) << f->Name();
        EXPECT_GT(colours(png), 4u) << f->Name();
        for (const std::string& c : ui_qt::clippedCaptions(f)) ADD_FAILURE() << f->Name() << ": " << c;
        std::error_code ec;
        std::filesystem::copy_file(png, std::filesystem::path(MV_DIST_DIR) / ".." / ("tarnex_" + f->Name() + ".png"),
                                   std::filesystem::copy_options::overwrite_existing, ec);
    }
    uf_def::mymessage_hide();
    EXPECT_FALSE(f_message->Visible());
    f_settings->Hide();
    ui::Free(f_settings);
    f_settings = nullptr;
    delete f_message;
    f_message = nullptr;
    ui_qt::uninstall();
}
