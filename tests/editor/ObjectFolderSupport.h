#pragma once

// A working folder as a user's: the factory books the start-up writes and an object file.

#include "TestSupport.h"
#include "core/UserInterface.h"
#include "editor/EditorTestSupport.h"
#include "editor/Startup.h"
#include "model/AppState.h"
#include "objects/ObjectFile.h"

#include <gtest/gtest.h>

namespace velkor::test {

// A folder with the factory books and an object file holding one calculated object
// (calculatedOneModuleObject), and the books as the start-up loaded them there, at the user level.
class CalculatedObjectFolder : public ::testing::Test {
protected:
    CalculatedObjectFolder() {
        CurrentDir here(dir.path());
        RecordingUi ui;
        EXPECT_TRUE(startUp(state, ui));
        state.accessLevel = kAccessUser;
        ObjectList list;
        list.push_back(calculatedOneModuleObject(state));
        saveObjects(dir / "objects.vlk", list);
    }

    TempDir dir;
    AppState state;
};

} // namespace velkor::test
