#pragma once
// What every persisted control shares: the switches reg_read and reg_write and the settings
// object of the running store or restore.

#include <string>
#include <vector>

#include "classes.h"

class TRvmeminifile;

// Persistence switch: an (0) on, aus (1) off.
enum m_anaus { an = 0, aus = 1 };

// The settings object of the program's settings tool while a store or restore runs. Opened on
// first use; the scope that opened it writes the file back and releases it.
class TRegScope {
  public:
    TRegScope();
    ~TRegScope();
    TRegScope(const TRegScope&) = delete;
    TRegScope& operator=(const TRegScope&) = delete;
    TRvmeminifile& reg() const { return *reg_; }

  private:
    TRvmeminifile* reg_ = nullptr;
    bool opened_ = false;
};

// Property table entries of the two switches, for classes that publish them.
template <class C>
std::vector<ui::PropInfo> regSwitchProps() {
    static const std::vector<std::string> names{"an", "aus"};
    return {
        ui::prop::Enum("reg_read", "m_anaus", names, &C::get_reg_read, &C::set_reg_read, an),
        ui::prop::Enum("reg_write", "m_anaus", names, &C::get_reg_write, &C::set_reg_write, an)};
}

// Adds the switch members to a control class.
#define MV_REG_SWITCHES            \
  public:                          \
    m_anaus freg_read = an;        \
    m_anaus freg_write = an;       \
    int get_reg_read() const {     \
        return freg_read;          \
    }                              \
    void set_reg_read(int v) {     \
        freg_read = v ? aus : an;  \
    }                              \
    int get_reg_write() const {    \
        return freg_write;         \
    }                              \
    void set_reg_write(int v) {    \
        freg_write = v ? aus : an; \
    }
