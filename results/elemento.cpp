/*
 * Builds a result record, moving the archive name, lines, places and word in.
 */
#include "results/elemento.h"

#include <utility>

Elemento::Elemento(int hits, std::string archive, std::string lines, HitPlaces places, std::string word)
    : trovate(hits),
      supporto(std::move(archive)),
      righe(std::move(lines)),
      places(std::move(places)),
      word(std::move(word)) {}
