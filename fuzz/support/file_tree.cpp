/*
 * Turns one flat input into a folder tree on disk and back. The constructor makes a private root
 * and its folders once, each build then rewrites or removes the files in them, and the destructor
 * deletes the whole root. Building and seeding walk the same path list, which ties each content to
 * its file.
 */
#include "support/file_tree.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <fcntl.h>
#include <unistd.h>

namespace vantle::fuzz {

namespace fs = std::filesystem;

FileTree::FileTree(std::vector<std::string> paths) : m_paths(std::move(paths)) {
    // Memory-backed when there is one: the fuzzer writes the tree at every run.
    const fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    std::string pattern = (base / "vantle-fuzz-XXXXXX").string();
    // mkdtemp fills in the X's in place, so the pattern becomes the root's real path.
    if (!::mkdtemp(pattern.data())) std::abort();
    m_root = pattern;
    // The folders stay; a run only writes and removes files, which keeps it fast.
    for (const std::string& path : m_paths) fs::create_directories((fs::path(m_root) / path).parent_path());
}

FileTree::~FileTree() {
    // With an error code remove_all reports failure without throwing a filesystem error out of the
    // destructor.
    std::error_code ignored;
    fs::remove_all(m_root, ignored);
}

void FileTree::build(const std::uint8_t* data, std::size_t size) {
    std::size_t at = 0;
    for (const std::string& path : m_paths) {
        const std::string file = m_root + "/" + path;
        // For three paths, the bytes a, NUL, NUL, b write a to the first, remove the second and
        // write b to the third.
        std::size_t end = at;
        while (end < size && data[end] != 0) ++end;
        if (end > at) {
            const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            if (fd < 0 || ::write(fd, data + at, end - at) != static_cast<ssize_t>(end - at)) std::abort();
            ::close(fd);
        } else {
            ::unlink(file.c_str());
        }
        at = std::min(end + 1, size);
    }
}

std::string FileTree::seedFrom(const std::string& fixtureRoot) const {
    std::string seed;
    for (const std::string& path : m_paths) {
        std::ifstream file(fs::path(fixtureRoot) / path, std::ios::binary);
        if (file) seed.append(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        // Added for a missing file too, or later contents would shift to the wrong paths.
        seed.push_back('\0');
    }
    return seed;
}

void writeSeedIfAsked(const FileTree& tree) {
    const char* fixture = std::getenv("VANTLE_FUZZ_SEED_FROM");
    if (!fixture) return;
    const std::string seed = tree.seedFrom(fixture);
    std::fwrite(seed.data(), 1, seed.size(), stdout);
    std::exit(0);
}

}  // namespace vantle::fuzz
