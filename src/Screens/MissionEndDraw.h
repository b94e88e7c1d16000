#pragma once
#include <cstdint>
#include <string>

class CMissionCounters;

constexpr int kStatisticsRows = 6;

// What the mission-end screen shows of a finished mission.
struct SMissionEndFacts {
    std::string title;
    int32_t score = 100;
    // Bit k shows statistics row k.
    int32_t mask = -1;
    int32_t budget = -1;
    int32_t money = -1;
    int32_t hours = 0, minutes = 0, seconds = 0;
    int32_t rows[kStatisticsRows] = {};
};

// The six statistics rows' values (never below 0).
void FillStatisticsRows(const CMissionCounters& counters, int32_t rows[kStatisticsRows]);

// Visible length of the score bar of the given width: its score's share, 0 for none.
int32_t ScoreBarLength(int32_t width, int32_t score);
// Visible length of the money bar: the share of the larger of budget and money that
// was spent; 0 when that is not above 0.
int32_t MoneyBarLength(int32_t width, int32_t budget, int32_t money);

// The result over whatever is drawn already: title and failure text after a loss,
// title, bars, scales, play time and statistics rows after a win, the continue line.
void DrawMissionEndResult(const SMissionEndFacts& facts, bool lost);
// The failure text alone (the screen draws it with the game screen current).
void DrawMissionEndFailure(const std::string& text);

// Where a click leads from the mission-end screen.
enum class EMissionEndNext { kMainMenu, kAward, kCredits, kNextMission };
EMissionEndNext ChooseMissionEndNext(bool lost, bool award, int32_t mission);
