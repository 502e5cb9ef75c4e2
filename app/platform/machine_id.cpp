/*
 * Reads a machine identifier from the first line of a text file, with surrounding white space
 * removed.
 */
#include "machine_id.h"

#include <fstream>

namespace merdiva {

std::string machineIdFromFile(const std::string &path)
{
    std::ifstream file(path);
    std::string line;
    if (!file || !std::getline(file, line))
        return {};
    const auto first = line.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    // Cannot fail, since first already found a character to keep.
    const auto last = line.find_last_not_of(" \t\r\n");
    return line.substr(first, last - first + 1);
}

#ifndef _WIN32
std::string machineId()
{
    return machineIdFromFile("/etc/machine-id");
}
#endif

} // namespace merdiva
