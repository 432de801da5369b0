// The entry list's filter: the entries whose listed names contain a text, without regard
// to letter case. Names are 8-bit Latin-1 text; letter case is that of Latin-1 (A-Z and
// the accented letters), so "CAFÉ" finds "café".
#pragma once

#include <string>
#include <vector>

#include "archive/archive_table.h"

namespace zaltro {

// The Latin-1 lower case of every byte.
std::string FoldCase(std::string text);

// Whether listed contains needle, both compared by FoldCase. An empty needle is in every name.
bool NameContains(const std::string& listed, const std::string& needle);

// The indexes, ascending, of the entries whose listed names contain needle.
std::vector<int> FilterEntries(const std::vector<HogEntry>& entries, const std::string& needle);

// The order the list shows its rows in. It is the view's alone: the archive keeps its
// own order, which Archive shows.
enum class ViewOrder { Archive, Name, Size, Type };

// What the list's type column shows: the name's letters after its last ".", upper case
// ("RDL"); "" for a name without one.
std::string EntryType(const std::string& listed);

// Puts shown (indexes into entries) in the order by, ascending or descending. Names
// compare without regard to letter case; equal keys keep the archive's order (Type: then
// by name). Archive sorts the indexes themselves.
void OrderShown(const std::vector<HogEntry>& entries, std::vector<int>& shown, ViewOrder by,
                bool descending);

// "Number of files" while a filter is on: "3 of 12".
std::string FilteredCountText(size_t shown, size_t total);

}  // namespace zaltro
