#pragma once
#include <cstdint>

// Campaign places: the 25 missions in the order they are played.
constexpr int32_t kCampaignLength = 25;

// The one table of the campaign: the mission numbers by campaign place, then the 0
// that ends the list. The missions, the savegame rows and the awards count places in it.
constexpr int32_t kCampaignOrder[kCampaignLength + 1] = {1,  2,  18, 4,  5, 16, 21, 10, 14, 7, 13, 17, 24,
                                                         22, 20, 12, 23, 9, 8,  11, 19, 15, 3, 25, 26, 0};

// The campaign place 0 to 24 of a mission number, or -1.
int32_t GetCampaignIndex(int32_t missionNumber);
