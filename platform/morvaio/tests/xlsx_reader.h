/*
 * Turns an xlsx file into sheets of cells that a test can look up by row and column. xlsxEntries
 * unpacks the whole archive into memory by entry name; readXlsx then loads shared strings and
 * number formats first, because cells refer to both by index, and follows the workbook's
 * relationships to each sheet. Cell references become zero-based pairs through xlsxRef.
 */
#pragma once
// Reads an xlsx workbook back for tests: the archive with libarchive, its sheets, shared
// strings and number formats with pugixml.

#include <archive.h>
#include <archive_entry.h>

#include <map>
#include <pugixml.hpp>
#include <string>
#include <utility>
#include <vector>

struct XlsxCell {
    bool isText = false;
    std::string text;    // text cells (UTF-8)
    double number = 0;   // numeric cells
    std::string format;  // the number format code; empty for the general format
};

struct XlsxSheet {
    std::string name;
    std::map<std::pair<int, int>, XlsxCell> cells;  // (row, column), zero-based
    // The pointer leads into cells, so it must not outlive the sheet; null means there is no such
    // cell.
    const XlsxCell* at(int row, int col) const {
        auto it = cells.find({row, col});
        return it == cells.end() ? nullptr : &it->second;
    }
    // Empty for a missing or numeric cell too; only at tells these from an empty text.
    std::string text(int row, int col) const {
        const XlsxCell* c = at(row, col);
        return c && c->isText ? c->text : std::string();
    }
};

inline std::map<std::string, std::string> xlsxEntries(const std::string& file) {
    std::map<std::string, std::string> out;
    archive* a = archive_read_new();
    archive_read_support_format_zip(a);
    if (archive_read_open_filename(a, file.c_str(), 10240) == ARCHIVE_OK) {
        archive_entry* e;
        while (archive_read_next_header(a, &e) == ARCHIVE_OK) {
            std::string data;
            char buf[8192];
            // The read ends at 0 for the end of the entry or below 0 for an error; what came
            // before is kept.
            la_ssize_t n;
            while ((n = archive_read_data(a, buf, sizeof buf)) > 0) data.append(buf, size_t(n));
            out[archive_entry_pathname(e)] = data;
        }
    }
    archive_read_free(a);
    return out;
}

// "B3" -> (2, 1).
inline std::pair<int, int> xlsxRef(const std::string& ref) {
    // Letters count in base 26 with A as 1, so AA1 gives 1 * 26 + 1 = 27 and, less one, column 26.
    int col = 0, row = 0;
    size_t i = 0;
    for (; i < ref.size() && ref[i] >= 'A' && ref[i] <= 'Z'; ++i)
        col = col * 26 + (ref[i] - 'A' + 1);
    for (; i < ref.size(); ++i) row = row * 10 + (ref[i] - '0');
    return {row - 1, col - 1};
}

// The sheets in workbook order; empty when the file is no workbook.
inline std::vector<XlsxSheet> readXlsx(const std::string& file) {
    std::vector<XlsxSheet> sheets;
    auto entries = xlsxEntries(file);
    if (!entries.count("xl/workbook.xml")) return sheets;
    std::vector<std::string> shared;
    pugi::xml_document sst;
    // operator[] yields an empty text for a missing entry, which pugixml refuses to load, so
    // shared then stays empty.
    if (sst.load_string(entries["xl/sharedStrings.xml"].c_str()))
        for (auto si : sst.child("sst").children("si")) {
            std::string s;
            // A string with mixed formatting is split into several t elements, joined here.
            for (auto t : si.select_nodes(".//t")) s += t.node().text().get();
            shared.push_back(s);
        }
    // Number formats by style index.
    std::vector<std::string> styleFormat;
    pugi::xml_document styles;
    if (styles.load_string(entries["xl/styles.xml"].c_str())) {
        std::map<int, std::string> codes;
        for (auto f : styles.child("styleSheet").child("numFmts").children("numFmt"))
            codes[f.attribute("numFmtId").as_int()] = f.attribute("formatCode").value();
        for (auto xf : styles.child("styleSheet").child("cellXfs").children("xf")) {
            const int id = xf.attribute("numFmtId").as_int();
            // numFmts lists only the codes the workbook defines; an id not in it, such as 0 for
            // general, gives an empty text.
            styleFormat.push_back(codes.count(id) ? codes[id] : std::string());
        }
    }
    pugi::xml_document rels;
    rels.load_string(entries["xl/_rels/workbook.xml.rels"].c_str());
    std::map<std::string, std::string> targets;
    for (auto r : rels.child("Relationships").children("Relationship"))
        targets[r.attribute("Id").value()] = r.attribute("Target").value();
    pugi::xml_document wb;
    wb.load_string(entries["xl/workbook.xml"].c_str());
    for (auto s : wb.child("workbook").child("sheets").children("sheet")) {
        XlsxSheet sheet;
        sheet.name = s.attribute("name").value();
        std::string target = targets[s.attribute("r:id").value()];
        // A target may be absolute or relative: "/xl/worksheets/sheet1.xml" loses its slash and
        // "worksheets/sheet1.xml" gets "xl/" in front, so both name the same entry.
        if (target.rfind("/xl/", 0) == 0)
            target = target.substr(1);
        else
            target = "xl/" + target;
        pugi::xml_document ws;
        ws.load_string(entries[target].c_str());
        for (auto row : ws.child("worksheet").child("sheetData").children("row"))
            for (auto c : row.children("c")) {
                XlsxCell cell;
                const std::string t = c.attribute("t").value();
                const std::string v = c.child("v").text().get();
                if (t == "s") {
                    cell.isText = true;
                    // For type s the value is an index into shared, not the text itself; one past
                    // the end gives an empty text.
                    const size_t idx = size_t(std::stoul(v));
                    cell.text = idx < shared.size() ? shared[idx] : std::string();
                } else if (t == "inlineStr" || t == "str") {
                    cell.isText = true;
                    cell.text = t == "str" ? v : c.child("is").child("t").text().get();
                } else
                    cell.number = std::stod(v.empty() ? "0" : v);
                // A cell without a style attribute takes style 0, the first entry.
                const int st = c.attribute("s").as_int(0);
                if (st >= 0 && size_t(st) < styleFormat.size())
                    cell.format = styleFormat[size_t(st)];
                sheet.cells[xlsxRef(c.attribute("r").value())] = cell;
            }
        sheets.push_back(std::move(sheet));
    }
    return sheets;
}
