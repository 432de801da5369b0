// The entry list's filter: the entries whose listed names contain a text, without regard
// to letter case. Names are 8-bit Latin-1 text; letter case is that of Latin-1 (A-Z and
// the accented letters), so "CAFÉ" finds "café".
#pragma once

#include <string>
#include <vector>

#include "archive/hog_table.h"

namespace zaltro {

// The Latin-1 lower case of every byte.
std::string FoldCase(std::string text);

// Whether listed contains needle, both compared by FoldCase. An empty needle is in every name.
bool NameContains(const std::string& listed, const std::string& needle);

// The indexes, ascending, of the entries whose listed names contain needle.
std::vector<int> FilterEntries(const std::vector<HogEntry>& entries, const std::string& needle);

// "Number of files" while a filter is on: "3 of 12".
std::string FilteredCountText(size_t shown, size_t total);

}  // namespace zaltro
