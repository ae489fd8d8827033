// What the command line writes that comes from an archive or a name: no
// byte of it may act on the terminal that shows it, nor split a record.
#pragma once
#include <cstdio>
#include <string>
#include <string_view>

// How a record's text is written.
enum class RecordBytes {
    shown,   // for a reader: every control or format character and stray byte as '?'
    raw,     // for a program (-0 to a pipe or a file): as it is, but a NUL as '?'
};

// The UTF-8 text with each C0 control (U+0000 to U+001F, TAB and line feed
// among them), DEL and C1 control (U+0080 to U+009F, judged on the decoded
// code point) written as '?', each format character that can change how a
// line reads (the bidi embeddings, overrides and isolates, the line and
// paragraph separators, the zero-width space, the byte-order mark) as '?',
// and each byte that is not part of valid UTF-8 as '?' too.
std::string shown_safely(const std::string& utf8);

// The text as a record of this kind holds it.
std::string record_text(const std::string& utf8, RecordBytes bytes);

// Records ended by NUL go as they are, except to a terminal.
RecordBytes record_bytes_for(FILE* out, bool null_ended);

// How the command line's records are put together: each ended by a line
// feed, or by a NUL with -0, its texts filtered as the records' kind wants.
class RecordFormat {
public:
    RecordFormat(RecordBytes bytes, bool null_ended) : bytes_(bytes), end_(null_ended ? '\0' : '\n') {}
    // Appends "MEDIUM<TAB>WHAT" to `to`.
    void add_line(std::string& to, std::string_view medium, std::string_view what) const;
    // Appends one text alone.
    void add_record(std::string& to, std::string_view what) const;

private:
    RecordBytes bytes_;
    char end_;
};

// Where the command line writes its records, in the format that suits the
// output. A closed pipe ends the output quietly; any other failed write is
// told on `err`.
class RecordOutput {
public:
    RecordOutput(FILE* out, FILE* err, bool null_ended);
    // "MEDIUM<TAB>WHAT"; false once the output has failed.
    bool line(const std::string& medium, const std::string& what);
    // One text alone.
    bool record(const std::string& what);
    // Records put together in this output's format already.
    bool records(const std::string& text);
    bool finish();
    const RecordFormat& format() const { return format_; }

private:
    bool write(const std::string& record);
    void fail();

    FILE* out_;
    FILE* err_;
    RecordFormat format_;
    bool failed_ = false;
    std::string record_;   // the record being written, its room kept from one to the next
};
