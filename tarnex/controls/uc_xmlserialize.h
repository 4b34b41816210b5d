#pragma once
// XML component serializer: writes a component, the components it owns and the objects
// behind their published properties into an XML document and reads such a document back
// into existing components, property by property. Also the unit's helpers: Base64, the XML
// Schema date-time and number texts and the names of the variant value types.
//
// Texts are the system's 8-bit texts and pass through the document byte for byte.

#include <cstdint>
#include <functional>
#include <memory>
#include <pugixml.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "classes.h"
#include "stdctrls.h"

// ---- variant values -----------------------------------------------------------------------
enum : uint16_t {
    varEmpty = 0,
    varNull = 1,
    varSmallint = 2,
    varInteger = 3,
    varSingle = 4,
    varDouble = 5,
    varCurrency = 6,
    varDate = 7,
    varOleStr = 8,
    varDispatch = 9,
    varError = 10,
    varBoolean = 11,
    varVariant = 12,
    varUnknown = 13,
    varShortInt = 16,
    varByte = 17,
    varWord = 18,
    varLongWord = 19,
    varInt64 = 20,
    varStrArg = 72,
    varString = 256,
    varAny = 257,
    varUString = 258,
    varTypeMask = 4095,
    varArray = 8192,
    varByRef = 16384
};

// A property value with its variant type code: ordinal codes use I, floating-point codes
// (Single, Double, Currency, Date) use D, string codes use S.
struct TxsVariant {
    uint16_t VType = varEmpty;
    int64_t I = 0;
    double D = 0;
    std::string S;

    static TxsVariant Int(int64_t v, uint16_t type = varInteger) { return {type, v, 0, {}}; }
    static TxsVariant Float(double v, uint16_t type = varDouble) { return {type, 0, v, {}}; }
    static TxsVariant Str(std::string v) { return {varString, 0, 0, std::move(v)}; }
    bool IsOrdinal() const;
    bool IsFloat() const;
    bool IsString() const {
        return VType == varString || VType == varUString || VType == varOleStr;
    }
};

std::string VarTypeToString(int code);
int StringToVarType(const std::string& name);

// ---- helpers ------------------------------------------------------------------------------
class EXSSerializationException : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};
class EXSSetPropertyException : public EXSSerializationException {
  public:
    using EXSSerializationException::EXSSerializationException;
};
class EXSDateTimeException : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Base64 with "=" padding and CR LF after every 76 output characters.
std::string EncodeString(const std::string& bytes);
void EncodeStream(const std::vector<uint8_t>& input, std::vector<uint8_t>& output);
// Skips every character outside the alphabet.
std::string DecodeString(const std::string& text);
void DecodeStream(const std::vector<uint8_t>& input, std::vector<uint8_t>& output);

// Minutes to add to local time to get UTC (now, daylight saving included).
int GetTimeZoneBias();
std::string DateTimeToXMLTime(ui::TDateTime value, bool applyLocalBias = true);
ui::TDateTime XMLTimeToDateTime(const std::string& text, bool asUTC = false);
std::string SoapFloatToStr(double v);
double SoapStrToFloat(const std::string& s);

// A bitmap in bitmap file format (32 bits a pixel) and back.
std::vector<uint8_t> BitmapToBmp(const ui::TBitmap& bmp);
bool BmpToBitmap(const std::vector<uint8_t>& data, ui::TBitmap& bmp);

// ---- serializer ---------------------------------------------------------------------------
using TxsSpecialClasses = uint8_t;
enum TxsSpecialClassTypes : uint8_t { scTStrings = 1, scTCollection = 2, scTBitmap = 4 };
using TxsStorageOptions = uint8_t;
enum TxsStorageOptionTypes : uint8_t {
    soIncludeObjectLinks = 1,
    soSortProperties = 2,
    soIgnoreSetPropertyError = 4,
    soStoreParentInfo = 8,
    soResetDefaultValues = 16
};
enum TxsStandaloneType { No, Yes };

class TXMLSerialize;

class TxsXMLSettings : public ui::TPersistent {
    UI_CLASS(TxsXMLSettings)
  public:
    explicit TxsXMLSettings(TXMLSerialize* owner) : fOwner(owner) {}
    std::string Encoding() const;
    void SetEncoding(const std::string& e);
    TxsStandaloneType Standalone() const;
    void SetStandalone(TxsStandaloneType s);
    bool XSNormalization() const { return fXSNormalization; }
    void SetXSNormalization(bool v) { fXSNormalization = v; }
    bool WellFormated() const { return fWellFormated; }
    void SetWellFormated(bool v) { fWellFormated = v; }
    bool Assign(const ui::TPersistent& source) override;

  private:
    TXMLSerialize* fOwner;
    std::string fEncoding;  // wanted before the document exists
    TxsStandaloneType fStandalone = No;
    bool fXSNormalization = true;
    bool fWellFormated = false;
};

class TXMLSerialize : public ui::TComponent {
    UI_CLASS(TXMLSerialize)
  public:
    using ObjectSaveHook =
        std::function<void(TXMLSerialize* Sender, ui::TPersistent* Object, bool& Skip,
                           pugi::xml_node Node, const std::string& ObjectName)>;
    using ObjectDoneHook = std::function<void(TXMLSerialize* Sender, ui::TPersistent* Object,
                                              pugi::xml_node Node, const std::string& ObjectName)>;
    using PropertySaveHook =
        std::function<void(TXMLSerialize* Sender, ui::TPersistent* Object, bool& Skip,
                           const std::string& PropName, const std::string& ObjectName)>;
    using PropertyLoadHook = std::function<void(
        TXMLSerialize* Sender, ui::TPersistent* Object, bool& Skip, pugi::xml_node Node,
        const std::string& PropName, const std::string& ObjectName)>;
    using SetPropertyErrorHook =
        std::function<void(TXMLSerialize* Sender, const std::string& PropName, bool& Handled,
                           const std::exception& Error, pugi::xml_node Node)>;
    using Tcheckcolor_event = std::function<void(TXMLSerialize* Sender, TxsVariant& Value,
                                                 const std::string& PropName, bool& Handled)>;

    explicit TXMLSerialize(ui::TComponent* owner);
    ~TXMLSerialize() override;

    TxsSpecialClasses fSpecialClasses = 0;
    TxsStorageOptions fStorageOptions = soSortProperties | soStoreParentInfo | soResetDefaultValues;
    bool saveall = false;

    ObjectSaveHook OnStartObjectSave;
    ObjectDoneHook OnEndObjectSave;
    PropertySaveHook OnStartPropertySave;
    ObjectSaveHook OnStartObjectLoad;
    ObjectDoneHook OnEndObjectLoad;
    PropertyLoadHook OnStartPropertyLoad;
    SetPropertyErrorHook OnSetPropertyError;
    Tcheckcolor_event Oncheckcolor;

    TxsXMLSettings& XMLSettings() { return *fXMLSettings; }
    void SetXMLSettings(const TxsXMLSettings& s) { fXMLSettings->Assign(s); }
    void AssignTo(TXMLSerialize& other) const;

    pugi::xml_document& GetXMLData();
    pugi::xml_document& XMLData() { return GetXMLData(); }
    ui::TStringList GetXML();
    // Replaces the document; throws EXSSerializationException when the text is no XML.
    void SetXML(const ui::TStringList& lines);
    std::string XMLText();
    void SetXMLText(const std::string& text);
    bool LoadFromFile(const std::string& fileName);
    bool SaveToFile(const std::string& fileName);

    pugi::xml_node SaveComponent(ui::TComponent* component, const std::string& nodeName = {},
                                 bool reset = false, pugi::xml_node parent = {});
    pugi::xml_node LoadComponent(ui::TComponent* component, const std::string& nodeName = {},
                                 pugi::xml_node parent = {});
    pugi::xml_node SaveObject(ui::TPersistent* object, const std::string& nodeName = {},
                              bool reset = false, pugi::xml_node parent = {});
    pugi::xml_node LoadObject(ui::TPersistent* object, const std::string& nodeName = {},
                              pugi::xml_node parent = {});
    pugi::xml_node FindNode(const std::string& name);

    std::string VarToString(const TxsVariant& v) const;
    TxsVariant StringToVar(const std::string& text, int type) const;
    void RestoreDefaultValues(ui::TPersistent* object, const ui::TStringList& ignore);
    bool check_samevalue(const std::string& name, const TxsVariant& def,
                         const TxsVariant& value) const;
    bool del_class(const std::string& className, bool colourMode) const;
    bool del_Prop(const std::string& name) const;

    // The value of a property as a variant, and a variant set into a property.
    static TxsVariant PropToVar(const ui::PropInfo& p, const ui::PropValue& v);
    static ui::PropValue VarToProp(const ui::PropInfo& p, const TxsVariant& v);

  private:
    friend class TxsXMLSettings;
    void saveProperties(ui::TPersistent* object, pugi::xml_node classNode, const std::string& name);
    void saveSpecial(ui::TPersistent* object, pugi::xml_node classNode);
    void loadProperties(ui::TPersistent* object, pugi::xml_node classNode, const std::string& name);
    void loadSpecial(ui::TPersistent* object, pugi::xml_node classNode);
    ui::TComponent* findComponentByName(ui::TComponent* relativeTo, const std::string& name) const;
    void ensureDocument();

    pugi::xml_document fXMLDoc;
    bool docActive_ = false;
    std::unique_ptr<TxsXMLSettings> fXMLSettings;
    bool checkcol = false;
};
