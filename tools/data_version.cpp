/*
 * Adds a short fixed text to the archive that states its data format.
 */
#include "tools/data_version.h"

void data_version_write(DataSet* set) {
    data_add_member(set, "skarvo_data.txt",
                    "Skarvo game data\n"
                    "format 1\n"
                    "Written by skarvo_databuild; the game checks the first MiB of this archive.\n");
}
