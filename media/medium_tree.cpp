/*
 * Walks one medium's folders offline, one screen per folder. walk_medium keeps the path from the
 * medium's top as a list of names and redraws its screen after each key. folder_screen turns that
 * path into a screen by asking the shared indexes for its entries, drawing the reading's progress
 * over it and turning failures into a notice. When Esc stops a reading, no screen comes back and
 * the path is set back, so it still names the folder shown.
 */
#include "media/medium_tree.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>

#include "media/paged_list.h"
#include "screen/screen_draw.h"
#include "screen/walk_progress.h"
#include "text/messages.h"

namespace {

constexpr std::string_view ARCHIVE_SUFFIX = ".txt";

// For example, medium "DISCO1.txt" with folder {"a", "b"} gives "DISCO1/a/b".
std::string place_of(const ListedArchive& medium, const std::vector<std::string>& folder) {
    std::string place = medium_shown(medium.shown);
    for (const std::string& name : folder) place += "/" + name;
    return place;
}

// The folder's entries on the screen, with the cursor on `lit`; or, when
// they cannot be had, why; none when Esc stopped the reading of the
// archive, which shows its progress on the folder's screen once it takes a
// while.
std::optional<ListScreen> folder_screen(FolderIndexes& indexes, const ListedArchive& medium,
                                        const std::vector<std::string>& folder, const std::string& lit) {
    ListScreen screen;
    screen.kind = ListKind::folder;
    screen.place = place_of(medium, folder);
    WalkProgress reading(
        [&screen] {
            // A copy carries the reading notice, so the screen returned keeps only its own notice.
            ListScreen shown = screen;
            shown.notice = READING_FOLDERS;
            draw_list_screen(shown);
            draw_list_page(shown);
        },
        LIST_FIRST_ROW);
    const Result<FolderListing, IndexTrouble> listed = indexes.list(
        medium.on_disk, folder, [&reading](uint64_t done, uint64_t total) { return !reading.stopped(done, total); });
    // Esc during the reading gives no screen at all, unlike the failures below, which give an
    // empty screen with a notice.
    if (!listed.ok() && listed.why() == IndexTrouble::stopped) return std::nullopt;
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
    // When no entry is named lit, the cursor stays on the first; select also turns to the page
    // that holds it.
    if (found != screen.rows.end()) screen.select(static_cast<int>(found - screen.rows.begin()));
    return screen;
}

}   // namespace

std::string medium_shown(const std::string& archive_shown) {
    // Drops as many bytes as ".txt" has, so "DISCO1.txt" gives "DISCO1"; a shorter name is kept
    // whole.
    if (archive_shown.size() < ARCHIVE_SUFFIX.size()) return archive_shown;
    return archive_shown.substr(0, archive_shown.size() - ARCHIVE_SUFFIX.size());
}

void walk_medium(FolderIndexes& indexes, const ListedArchive& medium, std::vector<std::string> folder,
                 const std::string& lit) {
    std::optional<ListScreen> first = folder_screen(indexes, medium, folder, lit);
    if (!first) return;
    ListScreen screen = std::move(*first);
    for (;;) {
        draw_list_screen(screen);
        switch (list_keys(screen)) {
        case ListStep::back:
            return;
        case ListStep::enter:
            // Enter on a file, or on an empty folder, leaves the screen as it is.
            if (screen.cursor >= screen.count() || !screen.rows[static_cast<size_t>(screen.cursor)].folder) break;
            folder.push_back(screen.rows[static_cast<size_t>(screen.cursor)].name);
            if (std::optional<ListScreen> inside = folder_screen(indexes, medium, folder, {})) {
                screen = std::move(*inside);
            } else {   // stopped: the folder stays the one shown
                folder.pop_back();
            }
            break;
        case ListStep::up_folder:
            // At the medium's top Backspace does nothing.
            if (folder.empty()) break;
            {
                // The folder left is lit in the one above, so the cursor lands back on it.
                std::string left = std::move(folder.back());
                folder.pop_back();
                if (std::optional<ListScreen> above = folder_screen(indexes, medium, folder, left)) {
                    screen = std::move(*above);
                } else {
                    folder.push_back(std::move(left));
                }
            }
            break;
        }
    }
}
