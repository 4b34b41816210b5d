// The prototype arrays live apart so that a user of the flags does not carry them.
#include "mvvar.h"

namespace mvvar {
namespace {
template <class T>
std::array<T, kArrayLength> filled(T v) {
    std::array<T, kArrayLength> a;
    a.fill(v);
    return a;
}
}  // namespace

const std::array<bool, kArrayLength> bdat0{};
const std::array<int32_t, kArrayLength> idat0{};
const std::array<int32_t, kArrayLength> idatn1 = filled<int32_t>(-1);
const std::array<int8_t, kArrayLength> shidat0{};
const std::array<int16_t, kArrayLength> smidat0{};
const std::array<uint16_t, kArrayLength> wodat0{};
const std::array<uint32_t, kArrayLength> longw0{};
const std::array<double, kArrayLength> sdat0{};
const std::array<double, kArrayLength> sdat1 = filled(1.0);
const std::array<double, kArrayLength> ddat0{};
const std::array<float, kArrayLength> sidat0{};
const std::array<float, kArrayLength> sidat1 = filled(1.0f);
const std::array<complex_single, kArrayLength> codat0{};
const r_smess rsmess0{};

}  // namespace mvvar
