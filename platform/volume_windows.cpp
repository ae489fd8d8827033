/*
 * Identifies a Windows volume by its root's serial number and turns a folder into a slash path
 * below that root; finding it again tries each drive letter and takes the first whose serial
 * matches and where the folder exists.
 */
#include "platform/volume.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>

#include "platform/wide_windows.h"

namespace {

struct VolumeTags {
    std::string serial;   // empty for none
    std::string label;
};

// The serial number and label of the volume whose root is `root` ("D:\"):
// under wine, a drive mapped to a folder takes them from the files
// .windows-serial and .windows-label in that folder.
VolumeTags volume_tags(const std::wstring& root) {
    wchar_t label[MAX_PATH + 1] = L"";
    DWORD serial = 0;
    // A failed call and a serial of 0 both count as no identity.
    if (!GetVolumeInformationW(root.c_str(), label, MAX_PATH + 1, &serial, nullptr, nullptr, nullptr, 0) ||
        serial == 0) {
        return {};
    }
    char text[16];
    // 0x1234ABCD gives 1234-ABCD: the high and the low 16 bits, four upper-case hex digits each.
    std::snprintf(text, sizeof text, "%04lX-%04lX", (serial >> 16) & 0xFFFFUL, serial & 0xFFFFUL);
    return VolumeTags{text, wide_to_utf8(label)};
}

}   // namespace

VolumeIdentity volume_of(const std::string& folder) {
    const std::wstring wide = utf8_to_wide(folder);
    wchar_t root[MAX_PATH + 1];
    if (!GetVolumePathNameW(wide.c_str(), root, MAX_PATH + 1)) return {};
    const VolumeTags tags = volume_tags(root);
    if (tags.serial.empty()) return {};
    const std::wstring root_text = root;
    std::string inside = "/" + (wide.size() > root_text.size() ? wide_to_utf8(wide.substr(root_text.size())) : "");
    std::replace(inside.begin(), inside.end(), '\\', '/');
    if (inside.size() > 1 && inside.back() == '/') inside.pop_back();
    return VolumeIdentity{tags.serial, tags.label, inside};
}

std::string folder_on_volume(const std::string& id, const std::string& inside) {
    if (id.empty()) return {};
    const DWORD drives = GetLogicalDrives();
    for (int letter = 0; letter < 26; ++letter) {
        if ((drives & (1UL << letter)) == 0) continue;
        const std::wstring root = {static_cast<wchar_t>(L'A' + letter), L':', L'\\'};
        if (volume_tags(root).serial != id) continue;
        std::string folder = wide_to_utf8(root) + inside.substr(inside.empty() ? 0 : 1);
        std::replace(folder.begin(), folder.end(), '/', '\\');
        const DWORD attributes = GetFileAttributesW(utf8_to_wide(folder).c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return folder;
    }
    return {};
}
