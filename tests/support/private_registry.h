// Keeps a test from the user's settings, and the user's settings from the test.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

namespace talmic::test {

// While it exists, HKEY_CURRENT_USER is an empty key for this process.
class PrivateRegistry {
 public:
  PrivateRegistry() {
    HKEY user = nullptr;
    RegDeleteTreeA(HKEY_CURRENT_USER, kKey);
    EXPECT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, kKey, &user), ERROR_SUCCESS);
    EXPECT_EQ(RegOverridePredefKey(HKEY_CURRENT_USER, user), ERROR_SUCCESS);
    RegCloseKey(user);
  }
  PrivateRegistry(const PrivateRegistry&) = delete;

  ~PrivateRegistry() {
    RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
    RegDeleteTreeA(HKEY_CURRENT_USER, kKey);
  }

 private:
  static constexpr char kKey[] = "Software\\Talmic Tests";
};

}  // namespace talmic::test
