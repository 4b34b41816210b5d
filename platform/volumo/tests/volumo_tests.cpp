// The loudspeaker calls: without a mixer every call fails; with one, set values read back.

#include <gtest/gtest.h>

#include "volumo.h"

TEST(Volumo, WithoutInitialisationEveryCallFails) {
    rvaudio_free();
    EXPECT_EQ(rvaudio_get_volume(), -1);
    EXPECT_EQ(rvaudio_set_volume(40), -1);
    EXPECT_EQ(rvaudio_get_mute(), -1);
    EXPECT_EQ(rvaudio_set_mute(1), -1);
    EXPECT_EQ(rvaudio_free(), 0);
}

// On a machine without a sound card the initialisation fails and so does every call; with
// one, the values set are read back.
TEST(Volumo, TheMixerAnswersOrEveryCallFails) {
    if (rvaudio_init() != 0) {
        EXPECT_EQ(rvaudio_get_volume(), -1);
        EXPECT_EQ(rvaudio_set_mute(0), -1);
        EXPECT_EQ(rvaudio_get_mute(), -1);
        rvaudio_free();
        return;
    }
    const int32_t volume = rvaudio_get_volume(), mute = rvaudio_get_mute();
    ASSERT_EQ(rvaudio_set_volume(30), 0);
    EXPECT_NEAR(rvaudio_get_volume(), 30, 2);
    EXPECT_EQ(rvaudio_set_volume(250), 0);
    EXPECT_EQ(rvaudio_get_volume(), 100);
    if (mute >= 0) {
        ASSERT_EQ(rvaudio_set_mute(1), 0);
        EXPECT_EQ(rvaudio_get_mute(), 1);
        rvaudio_set_mute(mute);
    }
    rvaudio_set_volume(volume);
    EXPECT_EQ(rvaudio_free(), 0);
}
