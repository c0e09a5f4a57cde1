#pragma once

// The entry points of a target over a file tree: the one file that includes
// this defines the tree's files and what reads the tree.
#include "support/file_tree.h"

#include <QString>

#include <string>
#include <vector>

namespace vantle::fuzz {

// The files the input fills, below the tree's root.
std::vector<std::string> treePaths();
// Reads the tree the input made.
void readTree(const QString& root);

inline FileTree& fuzzTree() {
    // Destroyed at exit, which removes the tree from /dev/shm.
    static FileTree tree(treePaths());
    return tree;
}

}  // namespace vantle::fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    vantle::fuzz::writeSeedIfAsked(vantle::fuzz::fuzzTree());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vantle::fuzz::FileTree& tree = vantle::fuzz::fuzzTree();
    tree.build(data, size);
    vantle::fuzz::readTree(tree.root());
    return 0;
}
