#include "base/scopedhandle.h"

#include <gtest/gtest.h>

#include <type_traits>
#include <utility>
#include <vector>

namespace {

// Handles are small numbers; -1 is "nothing" (as INVALID_HANDLE_VALUE is for files), so 0 is a
// handle like any other. Every close is recorded.
std::vector<int> gClosed;

struct FAKETRAITS {
    using HANDLETYPE = int;
    static HANDLETYPE NullHandle() { return -1; }
    static bool IsValid(HANDLETYPE handle) { return handle != -1; }
    static bool Close(HANDLETYPE handle)
    {
        gClosed.push_back(handle);
        return handle != 13;  // the system refuses to close 13
    }
};
using FAKEHANDLE = GENERICSCOPEDHANDLE<FAKETRAITS>;

class ScopedHandleTest : public testing::Test {
protected:
    void SetUp() override { gClosed.clear(); }
    using CLOSED = std::vector<int>;
};

TEST_F(ScopedHandleTest, EmptyHoldsTheTraitsNothingAndClosesNothing)
{
    {
        FAKEHANDLE empty;
        EXPECT_FALSE(empty.IsValid());
        EXPECT_EQ(empty.Get(), -1);
        EXPECT_TRUE(empty.Close());
        FAKEHANDLE given(-1);
        EXPECT_FALSE(given.IsValid());
    }
    EXPECT_EQ(gClosed, CLOSED{});
}

TEST_F(ScopedHandleTest, TheOwnerClosesOnceAtItsEndAndAfterAnExplicitClose)
{
    {
        FAKEHANDLE zero(0);
        EXPECT_TRUE(zero.IsValid());  // 0 is a handle: only the traits' nothing is not
        FAKEHANDLE five(5);
        EXPECT_TRUE(five.Close());
        EXPECT_FALSE(five.IsValid());
        EXPECT_EQ(five.Get(), -1);
        EXPECT_TRUE(five.Close());  // twice is safe
        EXPECT_EQ(gClosed, CLOSED{5});
    }
    EXPECT_EQ(gClosed, (CLOSED{5, 0}));
}

TEST_F(ScopedHandleTest, CloseTellsWhenTheSystemRefusedAndForgetsTheHandleAnyway)
{
    FAKEHANDLE refused(13);
    EXPECT_FALSE(refused.Close());
    EXPECT_FALSE(refused.IsValid());
    EXPECT_TRUE(refused.Close());
    EXPECT_EQ(gClosed, CLOSED{13});
}

TEST_F(ScopedHandleTest, TakeGivesOwnershipAway)
{
    int taken = -1;
    {
        FAKEHANDLE owner(7);
        taken = owner.Take();
        EXPECT_FALSE(owner.IsValid());
    }
    EXPECT_EQ(taken, 7);
    EXPECT_EQ(gClosed, CLOSED{});
}

TEST_F(ScopedHandleTest, MovingHandsTheHandleOnAndLeavesTheSourceEmpty)
{
    {
        FAKEHANDLE first(1);
        FAKEHANDLE second(std::move(first));
        EXPECT_FALSE(first.IsValid());
        EXPECT_EQ(second.Get(), 1);

        FAKEHANDLE third(3);
        third = std::move(second);  // 3 is closed, 1 is third's now
        EXPECT_EQ(gClosed, CLOSED{3});
        EXPECT_FALSE(second.IsValid());
        EXPECT_EQ(third.Get(), 1);

        FAKEHANDLE& same = third;
        third = std::move(same);
        EXPECT_EQ(third.Get(), 1);
        EXPECT_EQ(gClosed, CLOSED{3});
    }
    EXPECT_EQ(gClosed, (CLOSED{3, 1}));
    static_assert(!std::is_copy_constructible_v<FAKEHANDLE>);
    static_assert(!std::is_copy_assignable_v<FAKEHANDLE>);
}

TEST_F(ScopedHandleTest, SetAndReceiveCloseWhatWasHeldFirst)
{
    {
        FAKEHANDLE owner(1);
        owner.Set(2);
        EXPECT_EQ(gClosed, CLOSED{1});
        // The same value again is one more reference (a library loaded twice): both go.
        owner.Set(2);
        EXPECT_EQ(gClosed, (CLOSED{1, 2}));
        int* out = owner.Receive();
        EXPECT_EQ(gClosed, (CLOSED{1, 2, 2}));
        EXPECT_EQ(*out, -1);
        *out = 9;  // what the system call hands back
        EXPECT_EQ(owner.Get(), 9);
    }
    EXPECT_EQ(gClosed, (CLOSED{1, 2, 2, 9}));
}

}  // namespace
