/*
 * Turns a MediumRecord into the text of a NAME.ombrev file and back, and writes or reads that file
 * in a catalogue folder. record_text writes one key=value line per field with escaped values,
 * parse_record splits lines and undoes the escaping, and write_record and read_record wrap them
 * around ArchiveWriter and InputFile.
 */
#include "engine/medium_record.h"

#include <array>
#include <cstdio>
#include <string_view>

#include "engine/archive_writer.h"
#include "text/input_file.h"

namespace {

const char RECORD_SUFFIX[] = ".ombrev";
constexpr size_t SUFFIX_SIZE = sizeof RECORD_SUFFIX - 1;
// A record is a few lines: a larger file is no record of ours.
constexpr size_t MOST_BYTES = 64 * 1024;

std::string escaped(const std::string& value) {
    std::string text;
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        // Control bytes, DEL and '%' itself become '%' and two upper-case hex digits: a newline is
        // written as %0A and '%' as %25, so no value can break a line or be read back as an
        // escape.
        if (byte < 0x20 || byte == 0x7F || c == '%') {
            std::array<char, 4> hex{};
            std::snprintf(hex.data(), hex.size(), "%%%02X", byte);
            text += hex.data();
        } else {
            text += c;
        }
    }
    return text;
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::string unescaped(std::string_view value) {
    std::string text;
    for (size_t i = 0; i < value.size(); ++i) {
        // A '%' is decoded only when two hex digits of either case follow it; otherwise, as in
        // "%G1" or a '%' among the last two bytes, it is kept as it stands.
        const int high = value[i] == '%' && i + 2 < value.size() ? hex_digit(value[i + 1]) : -1;
        const int low = high >= 0 ? hex_digit(value[i + 2]) : -1;
        if (low < 0) {
            text += value[i];
            continue;
        }
        text += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return text;
}

std::string utc_text(std::chrono::system_clock::time_point when) {
    using namespace std::chrono;
    // Seconds are floored before the day is split off, so 09:05:41.9 shows as 09:05:41, and a time
    // before the epoch still falls on the right day.
    const auto seconds = floor<std::chrono::seconds>(when);
    const auto day = floor<days>(seconds);
    const year_month_day date{day};
    const hh_mm_ss time{seconds - day};
    std::array<char, 32> text{};
    std::snprintf(text.data(), text.size(), "%04d-%02u-%02uT%02ld:%02ld:%02lldZ", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<long>(time.hours().count()), static_cast<long>(time.minutes().count()),
                  static_cast<long long>(time.seconds().count()));
    return text.data();
}

}   // namespace

std::string record_file_name(const std::string& medium) { return medium + RECORD_SUFFIX; }

std::optional<std::string> record_medium(const std::string& file_name) {
    // A name that is only the suffix or begins with '.' is no record: "FOTO.ombrev" gives FOTO,
    // while ".ombrev" and ".x.ombrev" give none.
    if (file_name.size() <= SUFFIX_SIZE || !file_name.ends_with(RECORD_SUFFIX) || file_name.starts_with('.')) {
        return std::nullopt;
    }
    return file_name.substr(0, file_name.size() - SUFFIX_SIZE);
}

MediumRecord record_of(const std::string& folder, std::chrono::system_clock::time_point when) {
    return MediumRecord{folder, volume_of(folder), utc_text(when)};
}

std::string record_text(const MediumRecord& record, const std::string& medium) {
    std::string text = "# ombrev: the medium of " + escaped(medium) + ".txt\n";
    text += "folder=" + escaped(record.folder) + "\n";
    if (!record.volume.id.empty()) {
        text += "id=" + escaped(record.volume.id) + "\n";
        text += "label=" + escaped(record.volume.label) + "\n";
        text += "inside=" + escaped(record.volume.inside) + "\n";
    }
    text += "captured=" + record.captured + "\n";
    return text;
}

std::optional<MediumRecord> parse_record(const std::string& text) {
    MediumRecord record;
    size_t from = 0;
    while (from < text.size()) {
        const size_t end = std::min(text.find('\n', from), text.size());
        const std::string_view line = std::string_view(text).substr(from, end - from);
        from = end + 1;
        const size_t equals = line.find('=');
        // Only the first '=' splits a line, so a value may hold '='; a last line without a newline
        // is still read, a key seen twice keeps its later value, and unknown keys are passed over.
        if (line.starts_with('#') || equals == std::string_view::npos) continue;
        const std::string_view key = line.substr(0, equals);
        const std::string value = unescaped(line.substr(equals + 1));
        if (key == "folder") record.folder = value;
        if (key == "id") record.volume.id = value;
        if (key == "label") record.volume.label = value;
        if (key == "inside") record.volume.inside = value;
        if (key == "captured") record.captured = value;
    }
    if (record.folder.empty()) return std::nullopt;
    // An id without an inside line is dropped, so such a record reads as one whose folder has no
    // identity.
    if (record.volume.inside.empty()) record.volume.id.clear();
    return record;
}

bool write_record(const std::string& catalogue, const std::string& medium, const MediumRecord& record) {
    ArchiveWriter writer(catalogue, record_file_name(medium));
    const std::string text = record_text(record, medium);
    return writer.is_open() && writer.write(text.data(), text.size()) && writer.commit();
}

std::optional<MediumRecord> read_record(const std::string& catalogue, const std::string& medium) {
    InputFile file(catalogue + "/" + record_file_name(medium), InputFile::Kind::regular_only);
    if (!file.is_open()) return std::nullopt;
    std::string text(MOST_BYTES, '\0');
    size_t filled = 0;
    // got starts at 1 only to enter the loop; reading stops at end of file or when the buffer is
    // full, and any read error gives none.
    for (long got = 1; got > 0 && filled < text.size();) {
        got = file.read_some(text.data() + filled, text.size() - filled);
        if (got < 0) return std::nullopt;
        filled += static_cast<size_t>(got);
    }
    text.resize(filled);
    return parse_record(text);
}
