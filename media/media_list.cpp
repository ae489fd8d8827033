/*
 * Lists the catalogue's archives as media and loops, drawing the list and reading its keys until
 * Esc. Enter walks the chosen medium from its top with no entry lit, and every walk shares the
 * indexes made here.
 */
#include "media/media_list.h"

#include <utility>
#include <vector>

#include "engine/folder_index.h"
#include "engine/search_run.h"
#include "media/medium_tree.h"
#include "media/paged_list.h"
#include "platform/folders.h"
#include "text/cp850.h"
#include "text/messages.h"

void browse_media() {
    const std::vector<ListedArchive> archives = catalogue_archives();
    ListScreen screen;
    screen.kind = ListKind::media;
    screen.place = utf8_to_cp850(current_folder().path);
    // Every medium is a folder row, so it is drawn in the folders' colour.
    for (const ListedArchive& archive : archives) screen.rows.push_back(ListRow{medium_shown(archive.shown), true});
    if (archives.empty()) screen.notice = NO_MEDIA;
    // The indexes of the media walked, kept while the list is.
    FolderIndexes indexes(FolderIndex::Spelling::cp850);
    for (;;) {
        draw_list_screen(screen);
        const ListStep step = list_keys(screen);
        if (step == ListStep::back) return;
        // The count check keeps Enter on an empty list from indexing past the archives.
        if (step == ListStep::enter && screen.cursor < screen.count())
            walk_medium(indexes, archives[static_cast<size_t>(screen.cursor)], {}, {});
    }
}
