#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "extctrls.h"
#include "forms.h"
#include "menus.h"
#include "sysutils.h"
#include "test_support.h"
#include "uc_ev.h"
#include "uc_values.h"
#include "uc_xmlser.h"
#include "uc_xmlserialize.h"

using namespace ui;

namespace {

// A form with a small component tree: panel, numeric edit, memo, date picker, image, label
// and a pop-up menu the panel refers to.
struct XmlForm {
    TForm* form;
    TPanel* panel;
    Tev* ev;
    TMemo* memo;
    TDateTimePicker* date;
    TImage* image;
    TLabel* label;
    TPopupMenu* popup;

    explicit XmlForm(const char* name) {
        form = new TForm(nullptr);
        form->SetName(name);
        panel = make<TPanel>("panel1", form);
        ev = make<Tev>("ev1", panel);
        memo = make<TMemo>("memo1", panel);
        date = make<TDateTimePicker>("date1", form);
        image = make<TImage>("image1", form);
        label = make<TLabel>("label1", panel);
        popup = new TPopupMenu(form);
        popup->SetName("popup1");
    }
    ~XmlForm() { Free(form); }
    template <class T>
    T* make(const char* name, TWinControl* parent) {
        T* c = new T(form);
        c->SetName(name);
        c->SetParent(parent);
        return c;
    }
};

// Fixed-offset time zones for the date-time texts ("XXX-1" is one hour east of UTC).
struct Zone {
    explicit Zone(const char* tz) {
        if (const char* old = std::getenv("TZ")) old_ = old;
        ::setenv("TZ", tz, 1);
        ::tzset();
    }
    ~Zone() {
        if (old_.empty())
            ::unsetenv("TZ");
        else
            ::setenv("TZ", old_.c_str(), 1);
        ::tzset();
    }
    std::string old_;
};

int countClass(pugi::xml_node parent, const char* name) {
    int n = 0;
    for (pugi::xml_node c = parent.child("class"); c; c = c.next_sibling("class"))
        if (std::string_view(c.attribute("name").value()) == name) ++n;
    return n;
}

TEST(XmlSerialize, ComponentTreeRoundTrip) {
    Zone z("XXX-1");
    XmlForm a("f_xml");
    a.panel->SetColor(0x123456);
    a.panel->SetCaption("Pan\xE9l & <1>");
    a.panel->SetPopupMenu(a.popup);
    a.panel->SetVisible(false);
    a.ev->setsingle(1, 100);
    a.ev->setinteger(3, 3);
    a.ev->setsingle(3, 12.345);
    a.memo->Lines().SetText("first\r\nsecond line\r\n");
    a.date->SetDateTime(EncodeDateTime(2024, 3, 1, 12, 30, 15, 250));
    a.image->Picture().Bitmap().SetRaster(
        3, 2, {0xFF102030, 0xFF405060, 0x80FFFFFF, 0, 0xFFABCDEF, 0x12345678});
    a.label->SetAlign(alBottom);
    a.label->SetTransparent(false);

    TXMLSerialize s(nullptr);
    s.fSpecialClasses = scTStrings | scTCollection | scTBitmap;
    s.fStorageOptions |= soIncludeObjectLinks;
    s.XMLSettings().SetWellFormated(true);
    s.SaveComponent(a.form);
    s.SaveComponent(a.form);  // stored twice under the same parent: one element
    const pugi::xml_node root = s.XMLData().document_element();
    EXPECT_STREQ(root.name(), "classes");
    EXPECT_EQ(countClass(root, "f_xml"), 1);

    const pugi::xml_node panelNode = s.FindNode("panel1");
    ASSERT_TRUE(panelNode);
    EXPECT_STREQ(panelNode.attribute("classname").value(), "TPanel");
    EXPECT_STREQ(panelNode.parent().name(), "components");
    std::vector<std::string> names;
    for (pugi::xml_node p = panelNode.child("properties").child("property"); p;
         p = p.next_sibling("property"))
        names.push_back(p.attribute("name").value());
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.front(), "Parent");  // parent information first
    EXPECT_TRUE(std::is_sorted(
        names.begin() + 1, names.end(),
        [](const std::string& x, const std::string& y) { return CompareText(x, y) < 0; }));
    for (const char* never : {"ParentColor", "TabOrder", "Hint", "Align"})
        EXPECT_EQ(std::count(names.begin(), names.end(), never), 0) << never;
    const pugi::xml_node link =
        panelNode.child("properties").find_child_by_attribute("property", "name", "PopupMenu");
    ASSERT_TRUE(link);
    EXPECT_STREQ(link.attribute("type").value(), "ObjectLink");
    EXPECT_STREQ(link.text().get(), "popup1");
    const pugi::xml_node dt = s.FindNode("date1")
                                  .child("properties")
                                  .find_child_by_attribute("property", "name", "DateTime");
    EXPECT_STREQ(dt.attribute("type").value(), "Date");
    EXPECT_STREQ(dt.text().get(), "2024-03-01T12:30:15.250+01:00");
    const pugi::xml_node vis =
        panelNode.child("properties").find_child_by_attribute("property", "name", "Visible");
    EXPECT_STREQ(vis.attribute("type").value(), "Enumeration");
    EXPECT_STREQ(vis.text().get(), "False");
    const pugi::xml_node font =
        panelNode.child("properties").find_child_by_attribute("property", "name", "Font");
    EXPECT_FALSE(font);  // fonts are excluded

    // Into a second form through the document text.
    const std::string text = s.XMLText();
    EXPECT_NE(text.find("ISO-8859-1"), std::string::npos);
    EXPECT_NE(text.find("Pan\xE9l &amp; &lt;1&gt;"), std::string::npos);  // 8-bit bytes as they are
    XmlForm b("f_xml");
    b.panel->SetParent(nullptr);
    TXMLSerialize r(nullptr);
    r.fSpecialClasses = s.fSpecialClasses;
    r.fStorageOptions = s.fStorageOptions;
    r.SetXMLText(text);
    r.LoadComponent(b.form);
    EXPECT_EQ(b.panel->Parent(), b.form);  // from the parent information
    EXPECT_EQ(b.panel->Color(), 0x123456);
    EXPECT_EQ(b.panel->Caption(), "Pan\xE9l & <1>");
    EXPECT_FALSE(b.panel->Visible());
    EXPECT_EQ(b.panel->PopupMenu(), b.popup);
    EXPECT_DOUBLE_EQ(b.ev->value(), 12.345);
    EXPECT_EQ(b.ev->anzstellen(), 3);
    EXPECT_EQ(b.memo->Lines().Text(), "first\r\nsecond line\r\n");
    EXPECT_DOUBLE_EQ(b.date->DateTime(), a.date->DateTime());
    EXPECT_EQ(b.image->Picture().Bitmap().Raster(), a.image->Picture().Bitmap().Raster());
    EXPECT_EQ(b.image->Picture().Width(), 3);
    EXPECT_TRUE(b.label->Transparent());  // excluded from storing
    EXPECT_EQ(b.label->Align(), alNone);  // excluded from storing
}

TEST(XmlSerialize, LinksDefaultsAndSetErrors) {
    XmlForm a("f_links");
    a.panel->SetPopupMenu(a.popup);
    TXMLSerialize s(nullptr);
    s.fStorageOptions = soSortProperties;
    s.SaveComponent(a.form);
    EXPECT_FALSE(s.FindNode("panel1")
                     .child("properties")
                     .find_child_by_attribute("property", "name", "PopupMenu"));

    // A document without "Visible": reset to the declared default only with soResetDefaultValues.
    s.fStorageOptions = soSortProperties | soStoreParentInfo;
    s.SaveComponent(a.form, {}, true);
    for (bool reset : {false, true}) {
        a.panel->SetVisible(false);
        TXMLSerialize r(nullptr);
        r.fStorageOptions = reset ? soResetDefaultValues : 0;
        r.SetXMLText(s.XMLText());
        r.LoadComponent(a.form);
        EXPECT_EQ(a.panel->Visible(), reset);
    }

    // A value that cannot be set.
    TXMLSerialize bad(nullptr);
    bad.SetXMLText(
        "<?xml version=\"1.0\"?><classes><class classname=\"Tev\" name=\"ev1\"><properties>"
        "<property name=\"value\" type=\"Double\">twelve</property>"
        "<property name=\"anzstellen\" "
        "type=\"Integer\">4</property></properties></class></classes>");
    EXPECT_THROW(bad.LoadObject(a.ev), EXSSetPropertyException);
    std::string failed;
    bad.OnSetPropertyError = [&](TXMLSerialize*, const std::string& name, bool& handled,
                                 const std::exception&, pugi::xml_node) {
        failed = name;
        handled = true;
    };
    bad.LoadObject(a.ev);
    EXPECT_EQ(failed, "value");
    EXPECT_EQ(a.ev->anzstellen(), 4);
    a.ev->setinteger(3, 0);
    bad.OnSetPropertyError = nullptr;
    bad.fStorageOptions = soIgnoreSetPropertyError;
    bad.LoadObject(a.ev);
    EXPECT_EQ(a.ev->anzstellen(), 4);
    EXPECT_THROW(bad.SetXMLText("<classes><class"), EXSSerializationException);
}

TEST(XmlSerialize, VariantTypeNames) {
    const std::pair<int, const char*> names[] = {{0, "Empty"},    {3, "Integer"},  {5, "Double"},
                                                 {7, "Date"},     {11, "Boolean"}, {20, "Int64"},
                                                 {256, "String"}, {258, "String"}, {16384, "ByRef"},
                                                 {14, ""},        {300, ""}};
    for (const auto& [code, name] : names) EXPECT_EQ(VarTypeToString(code), name) << code;
    EXPECT_EQ(StringToVarType("string"), 256);
    EXPECT_EQ(StringToVarType("Decimal"), 0);
    EXPECT_EQ(StringToVarType("date"), 7);
    TXMLSerialize s(nullptr);
    EXPECT_EQ(s.VarToString(TxsVariant::Float(1234567.25)), "1234567.25");
    EXPECT_DOUBLE_EQ(s.StringToVar("0.125", varCurrency).D, 0.125);
    EXPECT_EQ(s.StringToVar("-17", varInteger).I, -17);
    EXPECT_EQ(s.StringToVar("True", varBoolean).I, 1);
}

TEST(XmlSerialize, Base64) {
    const std::pair<std::string, std::string> vectors[] = {{"", ""},
                                                           {"f", "Zg=="},
                                                           {"fo", "Zm8="},
                                                           {"foo", "Zm9v"},
                                                           {"foob", "Zm9vYg=="},
                                                           {"foobar", "Zm9vYmFy"},
                                                           {std::string("\0\xFF\x10", 3), "AP8Q"}};
    for (const auto& [plain, coded] : vectors) {
        EXPECT_EQ(EncodeString(plain), coded);
        EXPECT_EQ(DecodeString(coded), plain);
    }
    std::string bytes;
    for (int i = 0; i < 200; ++i) bytes += static_cast<char>(i * 7);
    const std::string coded = EncodeString(bytes);
    EXPECT_EQ(coded.find("\r\n"), 76u);
    EXPECT_EQ(coded.find("\r\n", 78), 78u + 76u);
    EXPECT_EQ(coded.substr(coded.size() - 2) == "\r\n", false);
    std::string spaced;
    for (char c : coded) {
        spaced += c;
        if (c == 'A') spaced += " \n\t";
    }
    EXPECT_EQ(DecodeString(spaced), bytes);
    std::vector<uint8_t> in(bytes.begin(), bytes.end()), enc, dec;
    EncodeStream(in, enc);
    DecodeStream(enc, dec);
    EXPECT_EQ(dec, in);
    // A picture's bitmap bytes survive.
    TBitmap bmp;
    bmp.SetRaster(2, 2, {0x11223344, 0x55667788, 0x99AABBCC, 0xDDEEFF00});
    const std::vector<uint8_t> file = BitmapToBmp(bmp);
    ASSERT_EQ(file.size(), 54u + 16u);
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[54], 0xCC);  // bottom row first, little-endian
    TBitmap back;
    ASSERT_TRUE(BmpToBitmap(file, back));
    EXPECT_EQ(back.Raster(), bmp.Raster());
}

TEST(XmlSerialize, DateTimes) {
    const TDateTime noon = EncodeDateTime(2024, 3, 1, 12, 0, 0, 0);
    {
        Zone z("XXX-1");
        EXPECT_EQ(GetTimeZoneBias(), -60);
        EXPECT_EQ(DateTimeToXMLTime(noon), "2024-03-01T12:00:00.000+01:00");
        EXPECT_EQ(DateTimeToXMLTime(noon, false), "2024-03-01T12:00:00.000Z");
        EXPECT_DOUBLE_EQ(XMLTimeToDateTime("2024-03-01T12:00:00.000+01:00"), noon);
        EXPECT_DOUBLE_EQ(XMLTimeToDateTime("2024-03-01T12:00:00.000+01:00", true), noon - 1.0 / 24);
    }
    {
        Zone z("XXX-2");
        EXPECT_NEAR(XMLTimeToDateTime("2024-03-01T12:00:00.000+01:00"), noon + 1.0 / 24, 1e-9);
        EXPECT_NEAR(XMLTimeToDateTime("2024-03-01T12:00:00Z"), noon + 2.0 / 24, 1e-9);
    }
    {
        Zone z("UTC0");
        EXPECT_EQ(DateTimeToXMLTime(noon), "2024-03-01T12:00:00.000Z");
        EXPECT_DOUBLE_EQ(XMLTimeToDateTime("2024-03-01"), EncodeDateTime(2024, 3, 1, 0, 0, 0, 0));
        EXPECT_DOUBLE_EQ(XMLTimeToDateTime("-12024-03-01T08:15:30"),
                         EncodeDateTime(2024, 3, 1, 8, 15, 30, 0));
        EXPECT_NEAR(XMLTimeToDateTime("2024-03-01T08:15:30.5"),
                    EncodeDateTime(2024, 3, 1, 8, 15, 30, 500), 1e-9);
        EXPECT_NEAR(XMLTimeToDateTime("2024-03-01T08:15:30.1239"),
                    EncodeDateTime(2024, 3, 1, 8, 15, 30, 123), 1e-9);
    }
    const std::pair<const char*, const char*> bad[] = {
        {"2024-13-01T10:00:00", "'2024-13-01' ist kein g\xFCltiges Datum"},
        {"2024-02-30Tx", "'2024-02-30 x' ist keine g\xFCltige Datums- und Uhrzeitangabe"},
        {"2024-02-28T10:00", "'10:00' ist keine g\xFCltige Uhrzeit"},
        {"2024-02-28T10:00:00.", "'10:00:00.' ist keine g\xFCltige Uhrzeit"},
    };
    for (const auto& [text, message] : bad) {
        try {
            XMLTimeToDateTime(text);
            ADD_FAILURE() << text;
        } catch (const EXSDateTimeException& e) {
            EXPECT_STREQ(e.what(), message);
        }
    }
}

// ---- fixed colours and component files --------------------------------------------------------

TEST(Xmlser, ColourOperationFixesSystemColours) {
    TForm form(nullptr);
    form.SetName("f_colours");
    auto* panel = new Tsv(&form);
    panel->SetName("sv1");
    panel->SetParent(&form);
    panel->SetColorHighLight(clBtnFace);
    panel->SetColorShadow(clBlack);
    panel->SetColor(clSilver);
    auto* label = new TLabel(&form);
    label->SetName("label1");
    label->SetParent(&form);
    label->Font().SetColor(clWindowText);
    label->SetColor(clGray);
    label->SetCaption("keep");
    TempDir dir;
    const std::string none = dir.file("none.xml");
    Txmlser x(nullptr);
    x.colors_comp(&form, none, false);
    EXPECT_EQ(panel->ColorHighLight(), 0xE9E9E9);
    EXPECT_EQ(panel->ColorShadow(), clBlack);         // not in the table
    EXPECT_EQ(panel->Color(), ColorToRGB(clSilver));  // through entry 25
    EXPECT_EQ(label->Color(), 0xA0A0A0);              // grey through entry 23
    EXPECT_EQ(label->Font().Color(), clWindowText);   // fonts are not converted
    EXPECT_EQ(label->Caption(), "keep");
    EXPECT_EQ(panel->fl_na->Color(), clBtnFace);  // unnamed parts are not stored
    EXPECT_FALSE(std::filesystem::exists(none));
    // With save the document is written, and a later run reads it.
    panel->SetColorHighLight(clBtnFace);
    x.colors_comp(&form, none, true);
    EXPECT_TRUE(std::filesystem::exists(none));
    panel->SetColorHighLight(clBtnFace);
    x.colors_comp(&form, none, false);
    EXPECT_EQ(panel->ColorHighLight(), 0xE9E9E9);
}

TEST(Xmlser, ComponentFiles) {
    TempDir dir;
    TForm form(nullptr);
    form.SetName("f_files");
    auto* group = new TPanel(&form);
    group->SetName("group1");
    group->SetParent(&form);
    auto* inner = new TPanel(&form);
    inner->SetName("inner1");
    inner->SetParent(group);
    auto* ev = new Tev(&form);
    ev->SetName("ev_in");
    ev->SetParent(inner);
    ev->setsingle(1, 100);
    ev->setsingle(3, 42);
    auto* outside = new Tev(&form);
    outside->SetName("ev_out");
    outside->SetParent(&form);
    outside->setsingle(1, 100);
    outside->setsingle(3, 5);
    group->SetColor(0x010203);

    Txmlser x(nullptr);
    const std::string base = dir.file("layout");
    std::ofstream(base + ".xml") << "old";
    EXPECT_EQ(x.Save_comp(group, base, true), 0);
    const std::string text = readAll(base + ".xml");
    EXPECT_NE(text.find("ev_in"), std::string::npos);
    EXPECT_EQ(text.find("ev_out"), std::string::npos);  // not inside the group
    EXPECT_EQ(text.find("old"), std::string::npos);

    ev->setsingle(3, 1);
    outside->setsingle(3, 2);
    group->SetColor(clRed);
    EXPECT_EQ(x.load_comp(group, base), 0);
    EXPECT_DOUBLE_EQ(ev->value(), 42);
    EXPECT_DOUBLE_EQ(outside->value(), 2);
    EXPECT_EQ(group->Color(), 0x010203);
    EXPECT_EQ(x.load_arr(dir.file("missing")), -1);
    EXPECT_DOUBLE_EQ(ev->value(), 42);

    // A form is stored with everything it owns.
    EXPECT_EQ(x.Save_comp(&form, dir.file("whole.xml"), false), 0);
    outside->setsingle(3, 9);
    EXPECT_EQ(x.load_comp(&form, dir.file("whole.xml")), 0);
    EXPECT_DOUBLE_EQ(outside->value(), 2);
    EXPECT_NE(axmlser, nullptr);
}

}  // namespace
