#pragma once
#include <gtest/gtest.h>

#include <string>

#include "ai/StateFactory.h"

// Runs `make`, expecting a configuration error whose message holds `message`.
template <class F>
void ExpectConfigurationError(F&& make, const std::string& message, const std::string& what) {
    try {
        make();
        ADD_FAILURE() << what << ": no error";
    } catch (const AI::SFM::FSMConfigurationError& e) {
        EXPECT_NE(std::string(e.what()).find(message), std::string::npos)
            << what << ": " << e.what();
    }
}
