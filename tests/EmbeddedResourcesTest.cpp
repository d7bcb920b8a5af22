// The build links every file under resources/ into the program by its base name.
#include "platform/resources/EmbeddedResources.h"

#include <gtest/gtest.h>

TEST(EmbeddedResources, UnknownNameIsEmpty)
{
    EXPECT_TRUE(platform::FindEmbeddedResource(L"no such resource").empty());
}
