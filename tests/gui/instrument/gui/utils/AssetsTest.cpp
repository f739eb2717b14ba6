#include <gui/utils/Assets.h>

#include <gtest/gtest.h>

namespace assets = torvane::utils::assets;

TEST (Assets, AnEmptyPathGivesANullImage)
{
    EXPECT_FALSE (assets::getImage ({}).isValid());
}
