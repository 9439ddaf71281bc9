// Every hook test starts with MinHook uninitialised and leaves it as it found
// it, initialised or not, also when the test stopped half-way.
#pragma once
#include <gtest/gtest.h>

#include "MinHook.h"

// Uninitialising undoes whatever hooks the one before left enabled.
class CleanSession {
 public:
  CleanSession() : wasInitialized_(MH_Initialize() == MH_ERROR_ALREADY_INITIALIZED) { MH_Uninitialize(); }
  ~CleanSession() {
    MH_Uninitialize();
    if (wasInitialized_) MH_Initialize();
  }
  CleanSession(const CleanSession&) = delete;
  CleanSession& operator=(const CleanSession&) = delete;

 private:
  bool wasInitialized_;
};

class MinHookTest : public ::testing::Test {
  CleanSession session_;
};
