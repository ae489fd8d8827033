/*
 * Each progress report lets the console refresh itself.
 */
#include "search/search_sink.h"

#include "screen/conio.h"

void SearchScreenSink::progress() { console_idle(); }
