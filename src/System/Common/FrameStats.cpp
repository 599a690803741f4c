// Running counts of the slow things a frame can do, and the time the last frame's update took.
#include "System/Common/FrameStats.h"

FrameStats g_FrameStats;
