// Runs in a process of its own: values that other tests keep in static storage would otherwise
// hold the arena's texts for the whole process.
#include "relam/model/textarena.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "relam/model/data.h"

using relam::Data;
using relam::TextArena;

TEST(TextArenaTest, ReleasesItsTextsWithTheLastValueOnly) {
    ASSERT_EQ(TextArena::valueCount(), 0u);
    {
        std::vector<Data> values;
        // Texts too long to be held in the value itself.
        for (int i = 0; i < 1000; ++i)
            values.push_back(Data::fromText("text number " + std::to_string(i)));
        values.push_back(Data::fromText(std::string(1 << 20, 'x')));  // a block of its own
        Data survivor = values[7];
        values.clear();
        EXPECT_GT(TextArena::bytesHeld(), std::size_t{1} << 20);
        EXPECT_EQ(survivor.textValue(), "text number 7");
    }
    EXPECT_EQ(TextArena::valueCount(), 0u);
    EXPECT_EQ(TextArena::bytesHeld(), 0u);

    // The arena serves again after a release.
    Data again = Data::fromText("again");
    EXPECT_EQ(again.textValue(), "again");
}

TEST(TextArenaTest, KeepsAnAdoptedTextWithoutCopyingItUntilTheLastValueIsGone) {
    ASSERT_EQ(TextArena::valueCount(), 0u);
    auto text = std::make_shared<const std::string>("name,a much longer value than inline\n");
    std::weak_ptr<const std::string> watch = text;
    TextArena::adopt(text);
    std::string_view whole = *text;
    {
        Data value = Data::fromText(whole.substr(5, 31));
        EXPECT_EQ(TextArena::bytesHeld(), 0u);  // no copy was made
        EXPECT_EQ(value.textValue().data(), text->data() + 5);
        text.reset();
        EXPECT_FALSE(watch.expired());  // the arena holds it for the value
        EXPECT_EQ(value.textValue(), "a much longer value than inline");
    }
    EXPECT_TRUE(watch.expired());

    // Text outside every adopted text is copied as ever.
    std::string outside = "another rather long text";
    Data copied = Data::fromText(outside);
    EXPECT_NE(copied.textValue().data(), outside.data());
    EXPECT_GT(TextArena::bytesHeld(), 0u);
}

TEST(TextArenaTest, ForgetsOnlyTheAdoptedTextsThatNoValueUses) {
    ASSERT_EQ(TextArena::valueCount(), 0u);
    auto used = std::make_shared<const std::string>("a value longer than eight bytes");
    auto unused = std::make_shared<const std::string>("short,values,only");
    std::weak_ptr<const std::string> watchUsed = used;
    std::weak_ptr<const std::string> watchUnused = unused;
    TextArena::adopt(used);
    TextArena::adopt(unused);
    {
        Data value = Data::fromText(*used);
        Data inline1 = Data::fromText(std::string_view(*unused).substr(0, 5));
        TextArena::forgetUnused();
        used.reset();
        unused.reset();
        EXPECT_FALSE(watchUsed.expired());
        EXPECT_TRUE(watchUnused.expired());
        EXPECT_EQ(value.textValue(), "a value longer than eight bytes");
        EXPECT_EQ(inline1.textValue(), "short");
    }
    EXPECT_TRUE(watchUsed.expired());
}
