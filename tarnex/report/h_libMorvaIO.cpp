/*
 * Passes workbook calls on to the C interface of the writer and returns its codes unchanged; only
 * cell texts are altered on the way.
 */
#include "h_libMorvaIO.h"

#include "morvaio.h"

namespace h_libMorvaIO {

std::string printable(const std::string& text) {
    std::string s = text;
    for (char& c : s) {
        // Without the cast, bytes from 128 up could be negative where char is signed. As unsigned,
        // 0xE4 is 228 and becomes "#".
        const auto u = static_cast<unsigned char>(c);
        if (u < 32 || u > 126) c = '#';
    }
    return s;
}

int32_t XlsWriteStringData(uint32_t row, uint32_t col, const std::string& text) {
    return IOX_XlsWriteStringData(row, col, printable(text).c_str());
}
int32_t XlsWriteNumericData(uint32_t row, uint32_t col, float value, const std::string& format) {
    return IOX_XlsWriteNumericData(row, col, value, format.c_str());
}
int32_t XlsCreateWorkbook(const std::string& file) {
    return IOX_XlsCreateWorkbook(file.c_str());
}
int32_t XlsCreateNewWorksheet(const std::string& name) {
    return IOX_XlsCreateNewWorksheet(name.c_str());
}
int32_t XlsDestroyWorkbook() {
    return IOX_XlsDestroyWorkbook();
}

}  // namespace h_libMorvaIO
