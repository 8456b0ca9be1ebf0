#pragma once
// "edinfo": the editor's own file in the track folder, which keeps the
// gradients between runs. One line per gradient, then one per profile point:
//   add_gradient <start x> <start z> <end x> <end z>
//   add_point <segment type 0 Line, 1 Curve> <distance> <height>
#include <string>

struct ScanSource;

// Appends the gradients of the text to the editor's (the last one read stays
// selected). Lines that do not parse, numbers that are not finite or beyond
// kEditorMaxCoordinate, points that do not lie beyond their predecessor and
// points before the first gradient are skipped; at most kEditorMaxGradients
// gradients of kEditorMaxProfilePoints points are kept.
void edit_edinfo_read(const ScanSource& src);
// Reads "@" + folder + "/edinfo" when there is one.
void edit_load_edinfo(const char* folder);
// The file text of the editor's gradients.
std::string edit_edinfo_text();
// Writes "@" + track folder + "/edinfo" on its own. 1, or 0 after
// "Can't open 'edinfo'" (the gradients stay in memory).
int edit_save_edinfo();
