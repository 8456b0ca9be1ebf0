/*
 * Has sox measure a raw sound file through the shell, then picks the figures out of its text
 * report. The report passes through a temporary folder that is gone when the call returns.
 */
#include "support/sox_stat.h"

#include "support/temp_dir.h"

#include <cstdlib>

namespace {

// Takes the number after the first colon behind the name; -1 means the name or colon is missing.
double figure(const std::string& text, const char* name) {
    size_t at = text.find(name);
    if (at == std::string::npos) return -1;
    size_t colon = text.find(':', at);
    return colon == std::string::npos ? -1 : std::atof(text.c_str() + colon + 1);
}

}  // namespace

bool sox_installed() { return std::system("sox --version >/dev/null 2>&1") == 0; }

SoxStat sox_stat_u8(const std::string& path, int rate, int channels) {
    SoxStat s;
    TempDir dir;
    const std::string out = dir.path() + "stat.txt";
    // sox writes these figures to standard error, hence the 2> into the file.
    const std::string cmd = "sox -t raw -r " + std::to_string(rate) + " -e unsigned-integer -b 8 -c " +
                            std::to_string(channels) + " '" + path + "' -n stat 2>'" + out + "'";
    s.ok = std::system(cmd.c_str()) == 0;
    s.text = read_file(out);
    s.seconds = figure(s.text, "Length (seconds)");
    s.rms = figure(s.text, "RMS     amplitude");
    s.maximum = figure(s.text, "Maximum amplitude");
    return s;
}
