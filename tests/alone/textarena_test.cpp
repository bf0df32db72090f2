// Runs in a process of its own: values that other tests keep in static storage would otherwise
// hold the arena's texts for the whole process.
#include "relam/textarena.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "relam/data.h"

using relam::Data;
using relam::TextArena;

TEST(TextArenaTest, ReleasesItsTextsWithTheLastValueOnly) {
    ASSERT_EQ(TextArena::valueCount(), 0u);
    {
        std::vector<Data> values;
        for (int i = 0; i < 1000; ++i) values.push_back(Data::fromText(std::to_string(i)));
        values.push_back(Data::fromText(std::string(1 << 20, 'x')));  // a block of its own
        Data survivor = values[7];
        values.clear();
        EXPECT_GT(TextArena::bytesHeld(), std::size_t{1} << 20);
        EXPECT_EQ(survivor.textValue(), "7");
    }
    EXPECT_EQ(TextArena::valueCount(), 0u);
    EXPECT_EQ(TextArena::bytesHeld(), 0u);

    // The arena serves again after a release.
    Data again = Data::fromText("again");
    EXPECT_EQ(again.textValue(), "again");
}
