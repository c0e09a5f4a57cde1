#pragma once

#include "platform/user_defaults.h"

#include <gtest/gtest.h>

namespace vantle::test {

// A test whose shared user defaults start empty and are emptied again after it.
class DefaultsSandbox : public ::testing::Test {
protected:
    void SetUp() override { clearDefaults(); }
    void TearDown() override { clearDefaults(); }
    static platform::UserDefaults& defaults() { return platform::UserDefaults::shared(); }
    static void clearDefaults() {
        auto& store = platform::UserDefaults::shared();
        for (const QString& key : store.keys()) store.remove(key);
    }
};

}  // namespace vantle::test
