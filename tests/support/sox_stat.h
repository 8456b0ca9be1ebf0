#pragma once
// Recorded sound measured by sox: the figures of "sox ... -n stat" for a raw
// file of unsigned 8-bit samples.
#include <string>

struct SoxStat {
    bool ok = false;          // sox ran and read the file
    double seconds = -1;      // "Length (seconds)"
    double rms = -1;          // "RMS     amplitude", 0..1 of full scale
    double maximum = -1;      // "Maximum amplitude"
    std::string text;         // everything sox said
};

// 1 when sox can be run.
bool sox_installed();
SoxStat sox_stat_u8(const std::string& path, int rate, int channels);
