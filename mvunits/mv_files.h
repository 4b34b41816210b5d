#pragma once
// Text files of single-byte characters, binary files read in blocks, and the item header
// that starts every measurement file.

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

// An untyped binary file counted in records of a fixed size (usually 1 byte).
class ufile {
  public:
    ufile() = default;
    ~ufile() { close(); }
    ufile(const ufile&) = delete;
    ufile& operator=(const ufile&) = delete;

    enum class Mode { ReadOnly, ReadWrite, Create };
    bool open(const std::string& name, Mode mode, int recordSize = 1);
    bool close();
    bool is_open() const { return fd_ >= 0; }
    int record_size() const { return recsize_; }

    // Whole records read or written; a short count at the end of the file or on failure. A
    // write that falls short (disc full) leaves no part of a record: what it added beyond
    // the last whole record is cut off again, and the position moves by whole records.
    int64_t blockread(void* buffer, int64_t records);
    int64_t blockwrite(const void* buffer, int64_t records);
    bool seek(int64_t record);
    int64_t filepos() const;   // in records
    int64_t filesize() const;  // in records
    bool eof() const { return filepos() >= filesize(); }
    bool truncate();  // cuts the file at the current position
    int last_error() const { return err_; }
    // A write fell short since the file was last opened (kept after close).
    bool write_failed() const { return write_failed_; }

  private:
    int fd_ = -1;
    int recsize_ = 1;
    int64_t pos_ = 0;  // bytes
    int err_ = 0;
    bool write_failed_ = false;
};

class o_fchar {
  public:
    bool fis_open = false;
    std::string fname;

    o_fchar() = default;
    ~o_fchar() { fclose(); }
    o_fchar(const o_fchar&) = delete;
    o_fchar& operator=(const o_fchar&) = delete;

    bool is_open() const { return fis_open; }
    bool fopen(const std::string& name);
    bool fappend(const std::string& name);
    bool fnew(const std::string& name);
    void fclose();
    void fwrite(std::string_view text);
    void fwriteln(std::string_view text);
    std::string freadln();
    void freadln(std::string& text) { text = freadln(); }
    bool feof() const;

    static std::string get_next(std::string& text, char separator);
    static double get_nextzahl(std::string& text, char separator);

  private:
    bool openMode(const std::string& name, const char* mode);
    std::FILE* f_ = nullptr;
};

class o_funt {
  public:
    bool fis_open = false;
    uint8_t fm = 2;  // 2 read and write, 0 read only
    ufile ff;
    std::string fname;
    int64_t fsize = 0;

    o_funt() = default;
    virtual ~o_funt() = default;
    o_funt(const o_funt&) = delete;
    o_funt& operator=(const o_funt&) = delete;

    bool is_open() const { return fis_open; }
    bool fassign(const std::string& name);
    bool fnew(const std::string& name);
    bool fopen(const std::string& name);
    bool nnew(const std::string& name, int recordSize);
    bool nopen(const std::string& name, int recordSize);
    void fclose();
    bool feof() const { return !fis_open || ff.eof(); }
    void fclearfiles(const std::string& extension);
    static void fclearfiles2(const std::string& file, const std::string& extension);
    void fdeletefiles();
};

class o_header : public o_funt {
  public:
    static constexpr int kDataSize = 16385;
    static constexpr uint16_t kMaxOff = kDataSize - 1;

    uint16_t banz = 5;
    int64_t fs = 0;
    char htz = '\r';
    char vtz = '=';
    uint16_t off = 5;
    int64_t startdata = 6;
    uint8_t data[kDataSize] = {};

    o_header() { clear(); }

    void clear();
    // Appending returns false (and adds nothing) when the item does not fit.
    bool add(std::string_view name, std::string_view value);
    bool add2(std::string_view item);
    bool fnew(const std::string& name);
    bool fopen(const std::string& name);
    // The header bytes as they lie in the file (length field included).
    std::string bytes() const;

    std::string get_next(int& position) const;
    std::string get_nextstring(int& position) const;
    double get_nextvalue(int& position) const;
    std::string find_id(int& position, std::string_view name) const;
    double get_value(int& position, std::string_view name) const;
    std::string get_string(int& position, std::string_view name) const;
    void get_string(int& position, std::string_view name, std::string& text) const {
        text = get_string(position, name);
    }

  private:
    void writeLengthField();
    bool findItem(int& position, std::string_view name, std::string& item) const;
};
