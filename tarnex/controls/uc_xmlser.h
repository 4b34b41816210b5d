#pragma once
// Fixed colour set and component XML files over the XML component serializer.

#include <string>
#include <vector>

#include "uc_xmlserialize.h"

struct comp_rec {
    bool selber = false;  // the component itself is processed, not only the controls inside it
    ui::TComponent* comp = nullptr;
};

class Txmlser : public ui::TComponent {
    UI_CLASS(Txmlser)
  public:
    explicit Txmlser(ui::TComponent* owner);

    int compol = 0;
    std::vector<comp_rec> comparr;
    static constexpr const char* fext = ".xml";

    struct ColorPair {
        ui::TColor constant = 0;
        ui::TColor fixed = 0;
    };
    // Entries 1 to 31 (index 0 unused), rebuilt before every colour operation.
    ColorPair colors[32];

    void clear_arr();
    void add_arr(ui::TComponent* component, bool itself);
    void DefaultSettings(TXMLSerialize& serializer) const;
    void set_colors();
    void checkcolor(TxsVariant& value, const std::string& propName, bool& handled) const;
    void colors_comp(ui::TComponent* component, const std::string& fileName, bool save);
    void colors_arr(const std::string& fileName, bool save);
    int Save_comp(ui::TComponent* component, const std::string& fileName, bool itself);
    int load_comp(ui::TComponent* component, const std::string& fileName);
    int Save_arr(const std::string& fileName);
    int load_arr(const std::string& fileName);

  private:
    void process(TXMLSerialize& s, bool save);
};

// The program-wide instance.
extern Txmlser* axmlser;
