#pragma once

#include <string>
#include <vector>

// The package download and extraction through the application's own path, measured in processes
// of their own (tavoro_bench_download) against a local HTTP server of this process, and the
// extraction against Python's zipfile on the same file.
namespace DownloadBench {

struct Options
{
    std::string helper;     // tavoro_bench_download
    std::string package;    // the 200 MB package
    std::string bigPackage; // the 1 GB package; empty: no growth figure
    std::string work;       // a folder for the rounds' documents folders
    std::string zipfileScript;
    int rounds = 7;
    int bigRounds = 7;
};

// Runs every round (printing each one) and returns the "ratio …" lines.
std::vector<std::string> run(const Options& options);

} // namespace DownloadBench
