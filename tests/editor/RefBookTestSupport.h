#pragma once

// Reference books in a temporary folder for the list-window and editor tests.

#include "TestSupport.h"
#include "editor/RefBookMembers.h"
#include "model/AppState.h"
#include "refdata/RefBooks.h"

#include <gtest/gtest.h>

namespace velkor::test {

// The books loaded from a fresh folder, as the start-up loads them: the factory files are written there.
inline AppState factoryBooksIn(const TempDir& dir, int accessLevel) {
    AppState s;
    s.workDir = dir.path();
    s.accessLevel = accessLevel;
    EXPECT_TRUE(loadGotv(s));
    EXPECT_TRUE(loadBalon(s));
    EXPECT_TRUE(loadRukav(s));
    EXPECT_TRUE(loadFiting(s));
    EXPECT_TRUE(loadDiametr(s));
    EXPECT_TRUE(loadSortament(s));
    return s;
}

inline constexpr RefBook kAllBooks[] = {RefBook::Agents, RefBook::Modules, RefBook::Hoses, RefBook::PipeSizes,
                                        RefBook::Fittings};

} // namespace velkor::test
