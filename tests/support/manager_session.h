// What the acquisition tests through a Source Manager share: a session opened on the manager for
// each test, closed with the source and its boxes taken at the end, the boxes as one text, and the
// order in which the application sees an acquisition's events.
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

// The events of an acquisition of `pictures` pictures as the application sees them
// (AcquireReport::events): each picture announced only once the one before has been received and
// its transfer has ended, with the companion's fetch before each transfer where one is beside it.
inline std::vector<std::string> InTurnEvents(size_t pictures, bool companion = false) {
    std::vector<std::string> events;
    for (size_t k = 0; k < pictures; ++k) {
        events.push_back("ready");
        if (companion) events.push_back("companion");
        events.push_back("image");
        events.push_back("end");
    }
    return events;
}
