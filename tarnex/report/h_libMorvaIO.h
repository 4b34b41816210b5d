#pragma once
// The main program's side of the Excel writer: its texts made printable before they go out.

#include <cstdint>
#include <string>

namespace h_libMorvaIO {

// Every character outside " " to "~" becomes "#"; then the text goes to the writer.
int32_t XlsWriteStringData(uint32_t row, uint32_t col, const std::string& text);
int32_t XlsWriteNumericData(uint32_t row, uint32_t col, float value, const std::string& format);
int32_t XlsCreateWorkbook(const std::string& file);
int32_t XlsCreateNewWorksheet(const std::string& name);
int32_t XlsDestroyWorkbook();
// The text as the string writer hands it over.
std::string printable(const std::string& text);

}  // namespace h_libMorvaIO
