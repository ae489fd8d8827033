// The scan of one archive for the keyword.
#pragma once
#include <string>

class ScanAhead;
struct HitPlaces;

// Scans the next archive of the search (as listed, relative to the
// current folder, in the listing's order) for the word, A to Z without
// regard to case. Returns how many lines hold it and leaves them in
// rigatree, each stripped of its tree-drawing prefix, lower-cased and
// followed by ':'. Once a line has been compared the caller's word is
// lower-cased. An archive that cannot be opened has been told to the scan's
// sink, and the result is 0. `places` receives where the lines begin and
// what the archive was when it was read.
int find_in(ScanAhead& ahead, std::string& word, HitPlaces& places);

// Lower-cases both texts (A to Z) and counts the word's occurrences in the
// line from the left, without overlap; 0 for an empty word. A line matches
// when this is not 0. The scan answers that question for whole blocks of
// lines at once, and for a line over a block's end piece by piece; the
// plain line-by-line scan that it is checked against asks it of each line.
int confront(std::string& word, std::string& line);
