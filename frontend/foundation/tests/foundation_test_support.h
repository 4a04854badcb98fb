// Shared by the foundation's Windows tests: the fixture message file as the root section.
#pragma once
#include <gtest/gtest.h>

#include "foundation/win/message_section.h"

inline CString FixturePath(const wchar_t* name) { return CString::FromUtf8(VK_TEST_SOURCE_DIR) + L"\\tests\\" + name; }

// Loads section "Velkora" of foundation_test.cmf into RootMessageSection.
inline void LoadTestRoot() {
  ASSERT_TRUE(RootMessageSection.LoadUtf8(FixturePath(L"foundation_test.cmf"), L"Velkora", 0));
}
