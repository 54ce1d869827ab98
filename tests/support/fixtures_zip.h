#pragma once
#include <string>
#include <vector>

struct ZipMember {
    std::string name;     // a name ending in "/" is stored as a folder
    std::string content;
};

// A real ZIP archive (deflated members, in the given order) as bytes, built with libzip.
std::string zip_archive(const std::vector<ZipMember>& members);
