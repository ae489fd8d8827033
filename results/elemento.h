// The result record of one medium with hits: how many lines matched, the
// archive's file name, and where its matched lines are: a record of the
// search reads them from the archive (`places`) when they are shown; a
// record made from a matched-lines text (each matched line, stripped and
// lower-cased, followed by ':') holds that text in `righe`.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/hit_paths.h"
#include "results/subpages.h"

class Elemento {
public:
    Elemento() = default;
    Elemento(int hits, std::string archive, std::string lines, HitPlaces places = {}, std::string word = {});

    // Shows the matched lines on the results page, one segment (the text
    // between two colons) per row and sixteen rows to a sub-page; the right
    // arrow turns to the next sub-page while segments remain. The cursor is
    // first moved to (x, y). Returns the key that ended the display, read
    // past its extended-key prefix.
    int print(int x, int y) const;
    // The same from sub-page `page` (the last one when it has fewer); gives
    // the key and the sub-page shown when it came.
    SubpageEnd print(int x, int y, size_t page) const;

    int trovate = 0;
    std::string supporto;
    std::string righe;
    HitPlaces places;
    std::string word;   // the search's word, to find the lines again
};
