#include "media/update_screen.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/update_media.h"
#include "media/paged_list.h"
#include "platform/folders.h"
#include "screen/conio.h"
#include "screen/keys.h"
#include "screen/palette.h"
#include "screen/screen_draw.h"
#include "text/cp850.h"
#include "text/messages.h"
#include "text/progress_sink.h"

namespace {

// Each line: the medium's name, then its state, both cut to their fields
// inside the frame.
constexpr int NAME_COLUMN = 3;
constexpr int NAME_FIELD = 10;
constexpr int STATE_COLUMN = 14;
constexpr int STATE_FIELD = 65;
constexpr int LINE_FIELD = STATE_COLUMN + STATE_FIELD - NAME_COLUMN;
constexpr int HEADING_ROW = 4;
// The progress of a capture is looked at every so many lines, and drawn
// (and Esc looked for) at most once in this time, so that it never slows
// the capture down.
constexpr unsigned long long LOOK_EVERY = 256;
constexpr auto REDRAW_TIME = std::chrono::milliseconds(100);

struct MediumLine {
    std::string name;    // code page 850
    std::string state;   // code page 850; empty while the medium waits its turn
    int attribute = PLAIN;
};

// The field's text cut to its width, every byte as its glyph.
void draw_field(int column, int row, std::string_view text, int field, int attribute) {
    gotoxy(column, row);
    colore_glyphs(text.substr(0, static_cast<size_t>(field)), attribute);
}

void draw_state(int row, const std::string& state, int attribute) {
    gotoxy(STATE_COLUMN, row);
    rigac(STATE_FIELD, ' ');
    draw_field(STATE_COLUMN, row, state, STATE_FIELD, attribute);
}

// A capture's progress on its medium's line: the lines captured so far;
// and Esc, typed meanwhile, asks the capture to stop.
class LineProgress : public ProgressSink {
public:
    explicit LineProgress(int row) : row_(row) { show(); }

    void progress() override {
        if (++lines_ % LOOK_EVERY != 0) return;
        const auto now = std::chrono::steady_clock::now();
        if (now - shown_at_ < REDRAW_TIME) return;
        shown_at_ = now;
        show();
    }
    bool stop_asked() override { return stopped_; }

private:
    void show() {
        stopped_ = stopped_ || console_esc_typed();
        draw_state(row_, UPDATING + std::to_string(lines_) + ENTRIES_SO_FAR, PROGRESS);
        console_idle();
    }

    int row_;
    unsigned long long lines_ = 0;
    std::chrono::steady_clock::time_point shown_at_ = std::chrono::steady_clock::now();
    bool stopped_ = false;
};

const char* capture_failure(ArchiveFailure why) {
    switch (why) {
    case ArchiveFailure::no_capture:
        return CANNOT_OPEN_FILE;
    case ArchiveFailure::no_archive:
        return CANNOT_CREATE_FILE;
    case ArchiveFailure::no_first_line:
        return LINE_COUNT_ERROR_1;
    case ArchiveFailure::no_second_line:
        return LINE_COUNT_ERROR_2;
    }
    return CANNOT_CREATE_FILE;
}

const char* failure(const MediumUpdate& update) {
    switch (update.fault) {
    case UpdateFault::bad_name:
        return BAD_MEDIUM_NAME;
    case UpdateFault::no_record:
        return NO_MEDIUM_RECORD;
    case UpdateFault::cannot_enter:
        return CANNOT_ENTER_MEDIUM;
    case UpdateFault::cannot_return:
        return CANNOT_ENTER_CATALOGUE;
    case UpdateFault::capture:
        return capture_failure(update.capture_failure);
    case UpdateFault::cannot_compare:
        return CANNOT_COMPARE;
    }
    return CANNOT_CREATE_FILE;
}

// "+A -R", and what went amiss beside it.
std::string changes_of(const MediumUpdate& update) {
    std::string state = "+" + std::to_string(update.changes.added) + " -" + std::to_string(update.changes.removed);
    if (update.unreadable_folders > 0) {
        state += "  " + std::to_string(update.unreadable_folders) + " " + SHORT_UNREADABLE_FOLDERS;
    }
    if (!update.recorded) state += std::string("  ") + MEDIUM_RECORD_NOT_SAVED;
    return state;
}

// The line of a medium whose update ended (not stopped).
MediumLine ended_line(const std::string& name, const MediumUpdate& update) {
    switch (update.end) {
    case UpdateEnd::done:
        return {name, changes_of(update), SUCCESS};
    case UpdateEnd::not_connected:
        return {name, NOT_CONNECTED, PLAIN};
    case UpdateEnd::failed:
    case UpdateEnd::stopped:
        break;
    }
    return {name, failure(update), PLAIN};
}

enum class EndKey { prefix, next_page, previous_page };

// After the update: the arrows and page keys turn the pages (their
// prefix waits for their second code); any other key ends the screen.
constexpr KeyEntry<EndKey> END_KEYS[] = {
    {keycode::prefix_extended, EndKey::prefix}, {keycode::prefix_function, EndKey::prefix},
    {keycode::down, EndKey::next_page},         {keycode::page_down, EndKey::next_page},
    {keycode::up, EndKey::previous_page},       {keycode::page_up, EndKey::previous_page},
};

// The screen's lines, the page shown, and the media updated so far.
class UpdateScreen {
public:
    UpdateScreen(std::string catalogue, std::vector<std::string> media)
        : catalogue_(std::move(catalogue)), media_(std::move(media)) {
        for (const std::string& name : media_) lines_.push_back({utf8_to_cp850(name), {}, PLAIN});
    }

    // Updates the media one after the other (none: tells so); false when
    // Esc stopped it.
    bool update_all(const Shell& shell) {
        draw(true);
        for (int k = 0; k < count(); ++k) {
            if (!on_page(k)) {
                page_start_ = k / LIST_ROWS * LIST_ROWS;
                draw(true);
            }
            LineProgress progress(list_row(k));
            UpdateWork work;
            work.progress = &progress;
            const MediumUpdate update = update_medium(shell, catalogue_, media_[static_cast<size_t>(k)], work);
            if (update.end == UpdateEnd::stopped) return false;
            if (update.end == UpdateEnd::done) ++updated_;
            lines_[static_cast<size_t>(k)] = ended_line(lines_[static_cast<size_t>(k)].name, update);
            draw_line(k);
            console_idle();
            if (console_esc_typed()) return false;
        }
        return true;
    }

    // Turns the pages until a key that does not.
    void page_through() {
        for (;;) {
            draw(false);
            const KeyEntry<EndKey>* entry = key_entry(END_KEYS, cgetch());
            if (!entry) return;
            if (entry->does == EndKey::prefix) continue;
            const int start = page_start_ + (entry->does == EndKey::next_page ? LIST_ROWS : -LIST_ROWS);
            if (start >= 0 && start < count()) page_start_ = start;
        }
    }

private:
    int count() const { return static_cast<int>(lines_.size()); }
    bool on_page(int index) const { return index >= page_start_ && index < page_start_ + LIST_ROWS; }

    void draw_line(int index) const {
        const MediumLine& line = lines_[static_cast<size_t>(index)];
        draw_field(NAME_COLUMN, list_row(index), line.name, NAME_FIELD, PLAIN);
        draw_state(list_row(index), line.state, line.attribute);
    }

    // The status bar: during the update, Esc; after it, how many were
    // updated, the page keys when there are pages, and the key that ends.
    void draw_status(bool working) const {
        draw_page_status(page_start_, count());
        if (working) {
            draw_hint("ESC", " interrompe l'aggiornamento");
            return;
        }
        if (count() > 0) {
            char text[40];
            std::snprintf(text, sizeof text, MEDIA_UPDATED, updated_, count());
            colore(text, STATUS_BAR);
        }
        if (list_pages(count()) > 1) draw_hint("Pag\x1E\x1F", " pagine - ");
        draw_hint("Un tasto", " torna alla ricerca");
    }

    // The frame, the heading and the page of lines.
    void draw(bool working) const {
        draw_place_frame("Catalogo:", utf8_to_cp850(catalogue_));
        gotoxy(NAME_COLUMN, HEADING_ROW);
        colore("Aggiornamento dei supporti collegati", HEADING);
        for (int k = page_start_; k < count() && on_page(k); ++k) draw_line(k);
        if (count() == 0) draw_field(NAME_COLUMN, LIST_FIRST_ROW, NO_RECORDED_MEDIA, LINE_FIELD, PLAIN);
        draw_status(working);
    }

    std::string catalogue_;
    std::vector<std::string> media_;   // UTF-8, as recorded
    std::vector<MediumLine> lines_;
    int page_start_ = 0;   // index of the line on the page's first row
    int updated_ = 0;
};

}   // namespace

void update_connected_media(const Shell& shell) {
    UpdateScreen screen(current_folder().path, recorded_media(current_folder().path));
    if (screen.update_all(shell)) screen.page_through();
}
