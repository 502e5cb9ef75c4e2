#pragma once

// What the offline tests compare a kept lesson with: a file's bytes, and a
// lesson's variant as the demo platform serves it.

#include "demo_platform.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace merdiva::test {

inline std::string fileBytes(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), {} };
}

// The variant's stream: the segments of its playlist, in order.
inline std::string variantStream(const std::string &lesson, const std::string &variant)
{
    const auto folder = demo::defaultMediaDir() / "hls" / lesson / variant;
    std::string stream;
    std::ifstream playlist(folder / "index.m3u8");
    for (std::string line; std::getline(playlist, line);) {
        if (!line.empty() && line[0] != '#')
            stream += fileBytes(folder / line);
    }
    return stream;
}

} // namespace merdiva::test
