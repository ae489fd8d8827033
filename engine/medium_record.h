// Where an archive's medium lies: written beside the archive NAME.txt in
// the catalogue folder as NAME.ombrev each time the archive is made, so
// that an update finds the medium again wherever it is mounted then. One
// "key=value" line each, which a person can read:
//
//   # ombrev: the medium of FOTO.txt
//   folder=/media/anna/CHIAVETTA/Foto
//   id=2c4e6f38-…
//   label=CHIAVETTA
//   inside=/Foto
//   captured=2026-12-13T09:05:41Z
//
// `id`, `label` and `inside` are there when the folder lies on a file
// system with an identity (platform/volume.h). A control byte or a '%' in a
// value is written as '%' and two hexadecimal digits.
#pragma once
#include <chrono>
#include <optional>
#include <string>

#include "platform/volume.h"

struct MediumRecord {
    std::string folder;      // the folder captured, a full path
    VolumeIdentity volume;   // its file system, when it has an identity
    std::string captured;    // when, in UTC: "YYYY-MM-DDTHH:MM:SSZ"
};

// The record's file name for the medium NAME (UTF-8): "NAME.ombrev".
std::string record_file_name(const std::string& medium);
// Whether the file name is a record's (and gives its medium, NAME).
std::optional<std::string> record_medium(const std::string& file_name);

// The record of the folder captured now: its file system asked for.
MediumRecord record_of(const std::string& folder, std::chrono::system_clock::time_point when);

// The record's text, and the record read back from it (none when it names
// no folder).
std::string record_text(const MediumRecord& record, const std::string& medium);
std::optional<MediumRecord> parse_record(const std::string& text);

// Writes the record of `medium` in `catalogue` as the archive writer
// writes an archive: whole or not at all. False when it could not.
bool write_record(const std::string& catalogue, const std::string& medium, const MediumRecord& record);
// The record of `medium` in `catalogue`; none when there is none, or it
// cannot be read.
std::optional<MediumRecord> read_record(const std::string& catalogue, const std::string& medium);
