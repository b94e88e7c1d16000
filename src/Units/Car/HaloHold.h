#pragma once

// Keeps the cars' shared halo type while a reader makes and drops cars one after another,
// so that its file is read once and not again for every refused record; it goes with the
// last car or hold.
class CHaloHold {
public:
    CHaloHold();
    ~CHaloHold();
    CHaloHold(const CHaloHold&) = delete;
    CHaloHold& operator=(const CHaloHold&) = delete;
};
