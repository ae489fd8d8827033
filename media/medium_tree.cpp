#include "media/medium_tree.h"

#include <algorithm>
#include <utility>

#include "media/paged_list.h"
#include "text/messages.h"

namespace {

constexpr std::string_view ARCHIVE_SUFFIX = ".txt";

std::string place_of(const ListedArchive& medium, const std::vector<std::string>& folder) {
    std::string place = medium_shown(medium.shown);
    for (const std::string& name : folder) place += "/" + name;
    return place;
}

// The folder's entries on the screen, with the cursor on `lit`; or, when
// they cannot be had, why.
ListScreen folder_screen(FolderIndexes& indexes, const ListedArchive& medium, const std::vector<std::string>& folder,
                         const std::string& lit) {
    ListScreen screen;
    screen.kind = ListKind::folder;
    screen.place = place_of(medium, folder);
    const Result<FolderListing, IndexTrouble> listed = indexes.list(medium.on_disk, folder);
    if (!listed.ok()) {
        screen.notice = listed.why() == IndexTrouble::changed ? MEDIUM_CHANGED : CANNOT_OPEN_FILE;
        return screen;
    }
    if (!listed.value().exists) {
        screen.notice = FOLDER_NOT_IN_MEDIUM;
        return screen;
    }
    for (const FolderEntry& entry : listed.value().entries) screen.rows.push_back(ListRow{entry.name, entry.folder});
    const auto found =
        std::find_if(screen.rows.begin(), screen.rows.end(), [&lit](const ListRow& row) { return row.name == lit; });
    if (found != screen.rows.end()) screen.select(static_cast<int>(found - screen.rows.begin()));
    return screen;
}

}   // namespace

std::string medium_shown(const std::string& archive_shown) {
    if (archive_shown.size() < ARCHIVE_SUFFIX.size()) return archive_shown;
    return archive_shown.substr(0, archive_shown.size() - ARCHIVE_SUFFIX.size());
}

void walk_medium(FolderIndexes& indexes, const ListedArchive& medium, std::vector<std::string> folder,
                 const std::string& lit) {
    ListScreen screen = folder_screen(indexes, medium, folder, lit);
    for (;;) {
        draw_list_screen(screen);
        switch (list_keys(screen)) {
        case ListStep::back:
            return;
        case ListStep::enter:
            if (screen.cursor >= screen.count() || !screen.rows[static_cast<size_t>(screen.cursor)].folder) break;
            folder.push_back(screen.rows[static_cast<size_t>(screen.cursor)].name);
            screen = folder_screen(indexes, medium, folder, {});
            break;
        case ListStep::up_folder:
            if (folder.empty()) break;
            {
                const std::string left = std::move(folder.back());
                folder.pop_back();
                screen = folder_screen(indexes, medium, folder, left);
            }
            break;
        }
    }
}
