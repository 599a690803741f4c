// The X server the tests share: a program that connects just after the server's last client
// left, as the next test of a run does, is not refused. Runs on an X display only
// (SDL_VIDEODRIVER=x11, as scripts/with-xvfb sets it); elsewhere it is skipped.
#include "Platform/Backend/Video.h"

#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>

// Alone on the server, each stop leaves it without a client, and the next start connects at once.
TEST(XServerTest, VideoStartsAgainRightAfterTheLastClientLeft)
{
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (!driver || std::strcmp(driver, "x11") != 0 || !std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs an X display (SDL_VIDEODRIVER=x11)";
    constexpr int kStarts = 100;
    int refused = 0;
    std::string reason;
    for (int i = 0; i < kStarts; ++i) {
        if (!BackendInitVideo()) {
            ++refused;
            reason = BackendVideoError();
        }
        BackendShutdownVideo();
    }
    EXPECT_EQ(refused, 0) << "starts refused out of " << kStarts << ": " << reason;
}
