// The Wine tests fill the prefix's data folder per case. The folder that was there before (a
// ./run.sh's shooter and room, say) is set aside for the run and put back afterwards, so a run
// of the tests never leaves its cases' settings (windows beyond the screen's edge) to the next
// VK2 started in the prefix. A run that died keeps the folder set aside; the next run puts it
// back at its end.
#pragma once
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include "copy_tree.h"

#include <string>

class DataFolderAside : public ::testing::Environment {
 public:
  void SetUp() override {
    const std::wstring data = CommonDataFolder(L"Velkora"), aside = Aside();
    if (GetFileAttributesW(aside.c_str()) != INVALID_FILE_ATTRIBUTES) {
      RemoveTree(data);  // an earlier run's cases; the folder set aside is the one to keep
    } else if (GetFileAttributesW(data.c_str()) != INVALID_FILE_ATTRIBUTES) {
      ASSERT_TRUE(MoveFileW(data.c_str(), aside.c_str())) << "the data folder could not be set aside";
    }
  }
  void TearDown() override {
    const std::wstring data = CommonDataFolder(L"Velkora"), aside = Aside();
    RemoveTree(data);
    if (GetFileAttributesW(aside.c_str()) != INVALID_FILE_ATTRIBUTES) {
      EXPECT_TRUE(MoveFileW(aside.c_str(), data.c_str())) << "the data folder could not be put back";
    }
  }

 private:
  static std::wstring Aside() { return CommonDataFolder(L"Velkora.before-tests"); }
};

inline ::testing::Environment* const g_dataFolderAside = ::testing::AddGlobalTestEnvironment(new DataFolderAside);
