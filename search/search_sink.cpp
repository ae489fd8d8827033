#include "search/search_sink.h"

#include "screen/conio.h"

void SearchScreenSink::progress() { console_idle(); }

// Shown where the progress line leaves the cursor; a key is awaited before
// the search goes on.
void SearchScreenSink::unopened(size_t) {
    cprintf("Impossibile aprire il file");
    cgetch();
}
