#include "support/file_tree.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace vantle::fuzz {

namespace fs = std::filesystem;

FileTree::FileTree(std::vector<std::string> paths) : m_paths(std::move(paths)) {
    // Memory-backed when there is one: the fuzzer writes the tree at every run.
    const fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    std::string pattern = (base / "vantle-fuzz-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    m_root = pattern;
}

FileTree::~FileTree() {
    std::error_code ignored;
    fs::remove_all(m_root, ignored);
}

void FileTree::clear() {
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(m_root, ignored)) fs::remove_all(entry.path(), ignored);
}

void FileTree::build(const std::uint8_t* data, std::size_t size) {
    clear();
    std::size_t at = 0;
    for (const std::string& path : m_paths) {
        if (at >= size) break;
        std::size_t end = at;
        while (end < size && data[end] != 0) ++end;
        if (end > at) {
            const fs::path file = fs::path(m_root) / path;
            std::error_code ignored;
            fs::create_directories(file.parent_path(), ignored);
            std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(data + at),
                                                       static_cast<std::streamsize>(end - at));
        }
        at = end + 1;
    }
}

std::string FileTree::seedFrom(const std::string& fixtureRoot) const {
    std::string seed;
    for (const std::string& path : m_paths) {
        std::ifstream file(fs::path(fixtureRoot) / path, std::ios::binary);
        if (file) seed.append(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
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
