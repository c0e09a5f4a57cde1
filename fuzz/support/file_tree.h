#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vantle::fuzz {

// A /proc or /sys tree made from one fuzz input, for readers that walk folders.
// The input is the contents of `paths` in order, each ended by a NUL byte; an
// empty content leaves its file out (its folder stays). Seeds come from a fixture tree
// (`seedFrom`), so the fuzzer starts from real machines.
class FileTree {
public:
    explicit FileTree(std::vector<std::string> paths);
    ~FileTree();
    FileTree(const FileTree&) = delete;
    FileTree& operator=(const FileTree&) = delete;

    // Replaces the tree with the one the input describes.
    void build(const std::uint8_t* data, std::size_t size);
    QString root() const { return QString::fromStdString(m_root); }

    // The input that describes the fixture tree under `fixtureRoot`.
    std::string seedFrom(const std::string& fixtureRoot) const;

private:
    std::vector<std::string> m_paths;
    std::string m_root;
};

// With VANTLE_FUZZ_SEED_FROM=<fixture root> in the environment, writes that
// tree's input to standard output and exits (scripts/fuzz makes the seed
// corpus so); called at the start of every target over a tree.
void writeSeedIfAsked(const FileTree& tree);

}  // namespace vantle::fuzz
