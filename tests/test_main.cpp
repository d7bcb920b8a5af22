// Test entry: every test runs the real program headlessly.
#include "support/RecordedLog.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    // The failures the tests provoke are theirs to read, not the machine's system log.
    const RecordedLog keptFromTheSystemLog;
    return RUN_ALL_TESTS();
}
