#pragma once
// The generated source that tells the program which game data it belongs to.
#include <string>

// The C++ text that installs hex as the game-data digest at program start.
std::string digest_source_text(const std::string& hex, const std::string& shapes_hex);
// Digests the first MiB of the archive and writes the source, leaving an
// unchanged file untouched (so nothing relinks). 1, or 0 with error set.
struct DataSet;
// The digest (40 hex digits) of the stock collision shapes among the set's
// archive members, in their fixed order; a missing one adds nothing.
std::string stock_shapes_hex(const DataSet& set);
int digest_source_write(const std::string& archive, const std::string& shapes_hex, const std::string& source,
                        std::string* error);
