/*
 * Defines the matched-lines text that find_in refills for each archive.
 */
#include "search/ombrev.h"

std::string rigatree;
