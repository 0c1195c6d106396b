// What the acquisition tests through a Source Manager share: a session opened on the manager for
// each test, closed with the source and its boxes taken at the end, and the boxes as one text.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "acquire_session.h"
#include "twain_app.h"

class ManagerSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(session.OpenManager());
        twainapp::TakeMessageBoxes();
    }
    void TearDown() override {
        session.DisableSource(TRUE);
        session.CloseSource();
        twainapp::PumpSource(session, 100);
        twainapp::TakeMessageBoxes();
    }
    twainapp::Session session;
};

// Each box as "[caption] text", one a line.
inline std::string BoxTexts(const std::vector<twainapp::MessageBoxRecord>& boxes) {
    std::string all;
    for (const auto& box : boxes) all += "[" + box.caption + "] " + box.text + "\n";
    return all;
}
